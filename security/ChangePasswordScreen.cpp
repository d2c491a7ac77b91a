/*
 * Lets the logged-in user change their own password. The window shows the session's user id and
 * name, and takes the previous password, the new one and its confirmation.
 * UserService::changePassword checks them and returns any refusal as a Problem.
 */
#include "ChangePasswordScreen.h"

#include "Database.h"
#include "FormKeys.h"
#include "Prompt.h"
#include "Session.h"
#include "UserService.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace wdx {

// The labels copy the user id and name once, so a later change in the session does not update
// them.
ChangePasswordScreen::ChangePasswordScreen(Session& session, QWidget* parent)
    : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("ChangePasswordScreen"));
    setWindowTitle(QStringLiteral("Change Password"));
    auto* v = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* uid = new QLabel(QString::number(session.CurrentUserId), this);
    uid->setObjectName(QStringLiteral("lblUserId"));
    auto* name = new QLabel(session.CurrentUserName, this);
    name->setObjectName(QStringLiteral("lblUserName"));
    auto box = [this](const char* objectName) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(objectName));
        e->setEchoMode(QLineEdit::Password);
        return e;
    };
    m_previous = box("txtPrevious");
    m_new = box("txtNew");
    m_confirm = box("txtConfirm");
    form->addRow(QStringLiteral("User ID:"), uid);
    form->addRow(QStringLiteral("User Name:"), name);
    form->addRow(QStringLiteral("Enter Previous Password"), m_previous);
    form->addRow(QStringLiteral("Enter New Password"), m_new);
    form->addRow(QStringLiteral("Confirm New Password"), m_confirm);
    v->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* save = new QPushButton(QStringLiteral("Save"), this);
    save->setObjectName(QStringLiteral("cmdSave"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    connect(save, &QPushButton::clicked, this, &ChangePasswordScreen::save);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(save);
    buttons->addWidget(close);
    v->addLayout(buttons);
    FormKeys::install(this);
}

void ChangePasswordScreen::save()
{
    // With no main connection, Save does nothing and shows nothing.
    if (!m_session.MainConnection)
        return;
    try {
        // A Problem returned here is a refusal, such as a wrong previous password; it is shown and
        // every field keeps its text.
        if (const auto p = UserService::changePassword(
                m_session.db(), m_session, m_previous->text(), m_new->text(), m_confirm->text())) {
            showProblem(this, *p);
            return;
        }
    } catch (const DbError& e) {
        // Only DbError is caught; the fields keep their text so the user can try again.
        Prompt::current().show(Problem::critical(e.text(), QStringLiteral("Password")));
        return;
    }
    // The three boxes are cleared only after the change succeeded.
    m_previous->clear();
    m_new->clear();
    m_confirm->clear();
    Prompt::current().show(Problem::information(QStringLiteral("Password changed successfully."),
                                                QStringLiteral("Password")));
}

} // namespace wdx
