#pragma once

namespace wdx {
class ScreenRegistry;
// The screens of the frame itself: hospital information, options, sessions, printers, password.
void registerShellScreens(ScreenRegistry& screens);
} // namespace wdx
