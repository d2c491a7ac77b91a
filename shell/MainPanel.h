#pragma once

#include "Commands.h"

#include <QWidget>

namespace wdx {

// What a module may place on the main screen under its buttons (registered as
// ScreenId::MainPanel). The frame tells it who is logged in; it asks the frame to run a command,
// which the frame checks as it checks the menus.
class MainPanel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // A login: the user's rights, read again. Returns whether the panel shows anything for them.
    virtual bool loggedIn(const RightsTable& rights) = 0;
    // Log off: the panel stops its work until the next login.
    virtual void loggedOff() = 0;

Q_SIGNALS:
    void commandChosen(const wdx::Command& command);
};

} // namespace wdx
