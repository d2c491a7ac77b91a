#pragma once

#include "HospitalMasters.h"

#include <QString>

namespace wdx {

class Report;
class Screen;
class ScreenRegistry;

// Registers the patients module's screens with the frame.
void registerPatientsScreens(ScreenRegistry& registry);

// Shows one of the master-list reports (heading and logo as the hospital information says) in
// a preview, then closes the screen; a failure is shown and the screen stays.
void showMasterListReport(Screen* screen, const QString& layout, const ListQuery& query);

} // namespace wdx
