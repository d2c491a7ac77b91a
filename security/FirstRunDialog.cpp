/*
 * A modal set-up dialog that collects the first administrator password, its confirmation and the
 * hospital name, and hands them to FirstRun::complete. When complete reports a problem, the dialog
 * shows it and stays open. ask builds and runs the dialog and, after a successful OK, returns the
 * chosen password once through takePassword, so the caller can log in with it.
 */
#include "FirstRunDialog.h"

#include "FirstRun.h"
#include "FormKeys.h"
#include "LoginScreen.h"
#include "Prompt.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace wdx {

FirstRunDialog::FirstRunDialog(Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FirstRunDialog"));
    setWindowTitle(QStringLiteral("First Start"));
    auto* v = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    auto* emblem = new QLabel(this);
    emblem->setPixmap(loginEmblem(48));
    head->addWidget(emblem);
    auto* intro =
        new QLabel(QStringLiteral("This database has no administrator password yet.\n"
                                  "Choose the password of user 0 \"admin\"; it also opens the "
                                  "Administrator screen."),
                   this);
    intro->setWordWrap(true);
    head->addWidget(intro, 1);
    v->addLayout(head);

    auto* form = new QFormLayout;
    m_password = new QLineEdit(this);
    // These object names equal the field names FirstRun puts into its Problems (txtNewPassword,
    // txtConfirm, txtHospital); keep them in step.
    m_password->setObjectName(QStringLiteral("txtNewPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_confirm = new QLineEdit(this);
    m_confirm->setObjectName(QStringLiteral("txtConfirm"));
    m_confirm->setEchoMode(QLineEdit::Password);
    m_hospital = new QLineEdit(this);
    m_hospital->setObjectName(QStringLiteral("txtHospital"));
    FormKeys::setEnterRunsCommand(m_hospital);
    connect(m_hospital, &QLineEdit::returnPressed, this, &FirstRunDialog::save);
    form->addRow(QStringLiteral("New Password:"), m_password);
    form->addRow(QStringLiteral("Confirm Password :"), m_confirm);
    form->addRow(QStringLiteral("Hospital Name:"), m_hospital);
    v->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Neither button is auto-default, so Return in the password boxes presses neither OK nor
    // Cancel. Only Return in the hospital box runs save.
    buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Cancel)->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &FirstRunDialog::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    v->addWidget(buttons);
    FormKeys::install(this);
    setMinimumWidth(420);
}

void FirstRunDialog::save()
{
    const FirstRunAnswers answers{m_password->text(), m_confirm->text(), m_hospital->text()};
    if (const auto p = FirstRun::complete(m_db, answers)) {
        showProblem(this, *p);
        return;
    }
    // The password is kept in memory for ask to return, and both password boxes are emptied before
    // the dialog closes.
    m_chosen = answers.password;
    m_password->clear();
    m_confirm->clear();
    accept();
}

QString FirstRunDialog::takePassword()
{
    QString p = m_chosen;
    // Cleared on reading, so a second call returns an empty string.
    m_chosen.clear();
    return p;
}

std::optional<QString> FirstRunDialog::ask(Database& db, QWidget* parent)
{
    FirstRunDialog d(db, parent);
    // Cancel, Escape or closing the window give no password, which LoginService reports as a
    // cancelled login.
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return d.takePassword();
}

} // namespace wdx
