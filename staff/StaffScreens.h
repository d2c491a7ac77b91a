#pragma once

namespace wdx {
class ScreenRegistry;
// Registers "Employee Registration" and "Staff Basics" with the frame.
void registerStaffScreens(ScreenRegistry& registry);
} // namespace wdx
