#pragma once

namespace wdx {

class ScreenRegistry;

// Registers the laboratory's screens with the frame.
void registerLabScreens(ScreenRegistry& registry);

} // namespace wdx
