#pragma once

namespace wdx {

class ScreenRegistry;

// Registers the accounts module's screens with the frame.
void registerAccountsScreens(ScreenRegistry& registry);

} // namespace wdx
