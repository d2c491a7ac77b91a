/*
 * Routes every message box and Yes/No question through one replaceable Prompt. current() hands out
 * the prompt a test installed, or else a function-local MessageBoxPrompt that lives for the whole
 * program. showProblem shows a Problem through that prompt and only then moves the focus to the
 * field the Problem names.
 */
#include "Prompt.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QWidget>

namespace wdx {

namespace {
// Not owned: install only stores the pointer, so an installed prompt has to stay alive until
// install(nullptr) puts the message boxes back.
Prompt* g_installed = nullptr;

// Critical, and any value not listed in the switch, falls through to QMessageBox::Critical.
QMessageBox::Icon toIcon(Problem::Icon icon)
{
    switch (icon) {
    case Problem::Icon::Information:
        return QMessageBox::Information;
    case Problem::Icon::Warning:
        return QMessageBox::Warning;
    case Problem::Icon::Question:
        return QMessageBox::Question;
    case Problem::Icon::Critical:
        break;
    }
    return QMessageBox::Critical;
}
} // namespace

Prompt& Prompt::current()
{
    static MessageBoxPrompt boxes;
    return g_installed ? *g_installed : boxes;
}

void Prompt::install(Prompt* prompt)
{
    g_installed = prompt;
}

void MessageBoxPrompt::show(const Problem& message)
{
    // Parented to the active window so the box sits over the screen that raised it; exec blocks
    // until OK is pressed.
    QMessageBox box(toIcon(message.icon), message.title, message.text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

bool MessageBoxPrompt::ask(const QString& text, const QString& title, bool defaultNo)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setDefaultButton(defaultNo ? QMessageBox::No : QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void showProblem(QWidget* screen, const Problem& problem)
{
    Prompt::current().show(problem);
    // With no screen, or no field named, the message is all that happens.
    if (!screen || problem.field.isEmpty())
        return;
    // findChild searches the whole widget tree by objectName; a name that matches nothing moves no
    // focus.
    if (QWidget* field = screen->findChild<QWidget*>(problem.field)) {
        field->setFocus(Qt::OtherFocusReason);
        // Selecting the text lets the person type straight over the rejected value.
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->selectAll();
    }
}

} // namespace wdx
