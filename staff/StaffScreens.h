#pragma once

namespace wdx {
class ScreenRegistry;
// Registers "Employee Registration", "Staff Basics" and the payroll screens with the frame.
void registerStaffScreens(ScreenRegistry& registry);
} // namespace wdx
