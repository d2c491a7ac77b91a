/*
 * Shows a modal dialog for the particulars printed with a doctor's name, kept through a
 * StaffService bound to the database and session. LoadEmp fills the five fields and remembers the
 * staff number; save reads the fields back and hands them to the service under that number. The
 * dialog saves nothing until LoadEmp has found an employee, and until then m_number stays 0.
 * Database errors from either call appear as a critical prompt rather than escaping the dialog.
 */
#include "DoctorInfoDialog.h"

#include "Database.h"
#include "Prompt.h"
#include "Routines.h"
#include "UiHelpers.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace wdx {

DoctorInfoDialog::DoctorInfoDialog(Database& db, Session& session, QWidget* parent)
    : QDialog(parent), m_service(db, session)
{
    setWindowTitle(QStringLiteral("Doctor Info"));
    setObjectName(QStringLiteral("DoctorInfo"));
    setModal(true);
    // All five edits share the same minimum width and the same text key filter, so the fields
    // differ only in their object names.
    auto makeEdit = [](const char* name) {
        auto* e = new QLineEdit;
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(320);
        ApplyKeyFilter(e, KeyFilter::SafeTextSlash);
        return e;
    };
    m_name = makeEdit("Name");
    m_profTag = makeEdit("ProfTag");
    m_degree = makeEdit("Qualification");
    m_pmdc = makeEdit("PMDC");
    m_other = makeEdit("Other");
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(QStringLiteral("Name:"), m_name);
    form->addRow(QStringLiteral("Professional Tag:"), m_profTag);
    form->addRow(QStringLiteral("Qualification:"), m_degree);
    form->addRow(QStringLiteral("PMDC Reg #"), m_pmdc);
    form->addRow(QStringLiteral("Other:"), m_other);
    auto* save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("Save"));
    // Both buttons are non-auto-default, so pressing Enter in a field does not trigger Save or
    // Close.
    save->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("Close"));
    close->setAutoDefault(false);
    auto* commands = commandRow({}, {save, close});
    auto* rows = new QVBoxLayout(this);
    rows->addLayout(form);
    rows->addLayout(commands);
    connect(save, &QPushButton::clicked, this, &DoctorInfoDialog::save);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Applies the project's shared form behaviour once every child widget exists.
    applyFormBehaviour(this);
}

void DoctorInfoDialog::LoadEmp(qint64 number)
{
    try {
        const std::optional<DoctorParticulars> p = m_service.doctor(number);
        // An unknown number leaves the fields and m_number as they were, so the dialog keeps
        // showing whatever it held before.
        if (!p)
            return;
        m_number = number;
        m_profTag->setText(p->profTag);
        m_name->setText(p->empName);
        m_degree->setText(p->degree);
        m_pmdc->setText(p->pmdc);
        m_other->setText(p->dLoc);
    } catch (const DbError& e) {
        Prompt::current().show(Problem::critical(e.text(), QStringLiteral("Database Error")));
    }
}

void DoctorInfoDialog::save()
{
    // The brace order must follow DoctorParticulars' member order: name, professional tag, degree,
    // registration number, other.
    const DoctorParticulars p{m_name->text(), m_profTag->text(), m_degree->text(), m_pmdc->text(),
                              m_other->text()};
    try {
        // A returned Problem means the service refused the record; it is shown and nothing else
        // changes.
        if (const auto problem = m_service.saveDoctor(m_number, p)) {
            showProblem(this, *problem);
            return;
        }
    } catch (const DbError& e) {
        Prompt::current().show(Problem::critical(e.text(), QStringLiteral("Database Error")));
        return;
    }
    // The Name field is left out; after a successful save, each of the other four fields that is
    // blank or whitespace-only is shown as ".".
    for (QLineEdit* e : {m_profTag, m_degree, m_pmdc, m_other})
        if (e->text().trimmed().isEmpty())
            e->setText(QStringLiteral("."));
    Prompt::current().show(
        Problem::information(QStringLiteral("Record saved."), QStringLiteral("Saved")));
}

} // namespace wdx
