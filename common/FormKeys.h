#pragma once

#include <QColor>
#include <QObject>

class QWidget;
class QLineEdit;

namespace wdx {

// Light yellow (&H00C0FFFF) of a text box that has the focus.
inline const QColor FocusColour(255, 255, 192);

// The keyboard habits of every form: Enter in a text box moves to the next field, and a text
// box selects its whole text and turns light yellow while it has the focus. Boxes whose Enter
// runs a command (the password box runs "Login") are left to the screen: mark them with
// setEnterRunsCommand(). Boxes with a focus rule of their own: setOwnFocusColour().
class FormKeys : public QObject {
public:
    // Watches every QLineEdit inside form (existing ones; call again after adding more).
    static void install(QWidget* form);
    static void setEnterRunsCommand(QLineEdit* edit);
    static void setOwnFocusColour(QLineEdit* edit);
    static void setBackground(QLineEdit* edit, const QColor& colour);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace wdx
