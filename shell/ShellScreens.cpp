/*
 * Registers a factory for each of the frame's own screens with the ScreenRegistry. Each factory
 * builds its screen from the database and session it is given.
 */
#include "ShellScreens.h"

#include "ChangePasswordScreen.h"
#include "HospitalInformationScreen.h"
#include "OptionsScreen.h"
#include "PrinterScreen.h"
#include "ScreenRegistry.h"
#include "SessionsScreen.h"

namespace wdx {

void registerShellScreens(ScreenRegistry& screens)
{
    screens.add(ScreenId::HospitalInformation, [](Database& db, Session& s) -> QWidget* {
        return new HospitalInformationScreen(db, s);
    });
    screens.add(ScreenId::Options,
                [](Database& db, Session& s) -> QWidget* { return new OptionsScreen(db, s); });
    screens.add(ScreenId::Sessions,
                [](Database& db, Session& s) -> QWidget* { return new SessionsScreen(db, s); });
    // PrinterScreen is built with its default platform, PrinterPlatform::system().
    screens.add(ScreenId::Printer,
                [](Database& db, Session& s) -> QWidget* { return new PrinterScreen(db, s); });
    // The password screen is built from the session alone and is marked not to open maximised.
    screens.add(ScreenId::ChangePassword, [](Database&, Session& s) -> QWidget* {
        auto* w = new ChangePasswordScreen(s);
        w->setProperty("opensMaximised", false);
        return w;
    });
}

} // namespace wdx
