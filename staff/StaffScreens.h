#pragma once

namespace wdx {
class ScreenRegistry;
// Registers the staff screens (registration, basics, payroll, attendance, security) with the
// frame.
void registerStaffScreens(ScreenRegistry& registry);
} // namespace wdx
