#pragma once

#include "Rights.h"

#include <QKeySequence>
#include <QList>
#include <QString>

namespace wdx {

// What a command shows when the user lacks its right.
enum class Refusal {
    Permission,        // "Permission not granted." titled "User Rights"
    Restriction,       // "User rights restriction." titled "Rights"
    SectionPermission, // "Permission not granted to this section" titled "User Rights"
    Silent,            // nothing
};

struct RightNeeded {
    int section = 0; // 0: no right needed
    Flag flag = Flag::Rvw;
    int orSection = 0; // a second section whose same flag also allows it
    bool allows(const RightsTable& r) const
    {
        return section == 0 || r.has(section, flag) || (orSection && r.has(orSection, flag));
    }
};

// Frame actions that are not screens.
namespace Action {
inline const QString MainScreen = QStringLiteral("@main");
inline const QString LogOff = QStringLiteral("@logoff");
inline const QString NextPrinter = QStringLiteral("@nextPrinter");
inline const QString Exit = QStringLiteral("@exit");
inline const QString Posting = QStringLiteral("@posting");
inline const QString About = QStringLiteral("@about");
inline const QString WebSite = QStringLiteral("@website");
inline const QString Download = QStringLiteral("@download");
inline const QString None = QStringLiteral("@none");
} // namespace Action

// One menu item, toolbar button or main-screen button.
struct Command {
    QString caption;
    QString target; // a screen id, or an Action
    RightNeeded right;
    Refusal refusal = Refusal::Permission;
    QKeySequence key;
    bool alwaysDisabled = false;
    bool hidden = false;
    QString page; // the page a screen opens on, for screens shared by several items
};

struct MenuEntry {
    QString menu;    // top menu caption
    QString submenu; // empty for an item directly under the menu
    Command command;
    bool separatorBefore = false;
};

struct ToolEntry {
    QString key; // the button's key, "M1", ...
    Command command;
    bool separator = false;
};

// Top menus in their order; the caption of the product maker's menu is "Help" here.
QStringList topMenus();
QList<MenuEntry> menuTable();
QList<ToolEntry> toolbarTable();
QList<ToolEntry> pharmacyDropDown();
QList<Command> mainScreenButtons(); // four rows of three, in order

// Which toolbar positions (1-based, separators counted) are visible for these rights.
bool toolbarPositionVisible(int position, const RightsTable& r);
// Enabled state of a main-screen button (its view flag, which may differ from its run right).
bool mainButtonEnabled(const QString& caption, const RightsTable& r);

} // namespace wdx
