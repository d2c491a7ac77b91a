#pragma once

namespace wdx {

class ScreenRegistry;

// Registers the pharmacy's screens with the frame.
void registerPharmacyScreens(ScreenRegistry& registry);

} // namespace wdx
