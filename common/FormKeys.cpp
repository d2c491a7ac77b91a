/*
 * Gives the line edits of a form two keyboard habits: Enter moves focus like Tab, and a focused
 * box turns light yellow and selects its text. install creates one filter object per form and
 * hooks it into each QLineEdit not yet marked as watched. setEnterRunsCommand and
 * setOwnFocusColour only set dynamic properties. eventFilter reads those properties on every
 * event, so they can be set before or after install.
 */
#include "FormKeys.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

namespace wdx {

namespace {
const char* const EnterProperty = "wdxEnterRunsCommand";
const char* const OwnColourProperty = "wdxOwnFocusColour";
const char* const WatchedProperty = "wdxFormKeys";
} // namespace

void FormKeys::install(QWidget* form)
{
    // Reusing the filter already among the form's direct children means a second install adds no
    // second filter object. The filter is parented to the form, so it is deleted with the form.
    auto* filter = form->findChild<FormKeys*>(QString(), Qt::FindDirectChildrenOnly);
    if (!filter)
        filter = new FormKeys(form);
    for (QLineEdit* edit : form->findChildren<QLineEdit*>()) {
        // The property marks edits that already carry the filter, so a repeated install never
        // hooks the same edit twice.
        if (edit->property(WatchedProperty).toBool())
            continue;
        edit->setProperty(WatchedProperty, true);
        edit->installEventFilter(filter);
    }
}

void FormKeys::setEnterRunsCommand(QLineEdit* edit)
{
    edit->setProperty(EnterProperty, true);
}

void FormKeys::setOwnFocusColour(QLineEdit* edit)
{
    edit->setProperty(OwnColourProperty, true);
}

void FormKeys::setBackground(QLineEdit* edit, const QColor& colour)
{
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, colour);
    edit->setPalette(p);
}

bool FormKeys::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        // Boxes marked with setOwnFocusColour get neither the colour nor the select-all from the
        // filter.
        if (!edit->property(OwnColourProperty).toBool()) {
            setBackground(edit, FocusColour);
            // After the click that gave the focus has placed the cursor.
            QTimer::singleShot(0, edit, [edit] {
                if (edit->hasFocus())
                    edit->selectAll();
            });
        }
        break;
    case QEvent::FocusOut:
        if (!edit->property(OwnColourProperty).toBool())
            setBackground(edit, Qt::white);
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !edit->property(EnterProperty).toBool()) {
            // Enter does what Tab does: the next field in the tab order.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(edit, &tab);
            // Returning true consumes the Enter key, so the edit's own Enter handling never sees
            // it.
            return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}

} // namespace wdx
