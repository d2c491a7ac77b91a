/*
 * Small factories for the widgets and layouts the accounts screens share. Each returns a new
 * object with no parent, so the caller takes ownership by adding it to a layout or parent widget.
 * showPrintout only forwards a printout's fields to ShowReport.
 */
#include "AccountsWidgets.h"

#include "AccountStatements.h"
#include "ReportOutput.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>

namespace wdx::accountsui {

QLabel* heading(const QString& text)
{
    auto* l = new QLabel(text);
    l->setObjectName(QStringLiteral("heading"));
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    // Scales the inherited size, so a 10 pt default becomes 15 pt.
    f.setPointSizeF(f.pointSizeF() * 1.5);
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("QLabel { color: #1f3a5f; padding: 6px; }"));
    return l;
}

QDateEdit* dateEdit(const QString& objectName, const QDate& date)
{
    auto* e = new QDateEdit(date);
    e->setObjectName(objectName);
    // The C locale keeps the "MMM" month abbreviations in English whatever the system language is.
    e->setLocale(QLocale::c());
    e->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
    e->setCalendarPopup(true);
    e->setMinimumWidth(120);
    return e;
}

QHBoxLayout* dateRange(QDateEdit* from, QDateEdit* to)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("From Date:")));
    row->addWidget(from);
    row->addSpacing(18);
    row->addWidget(new QLabel(QStringLiteral("To Date:")));
    row->addWidget(to);
    return row;
}

QLabel* valueLabel(const QString& objectName, const QString& text)
{
    auto* l = new QLabel(text);
    l->setObjectName(objectName);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(110);
    l->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: #1f3a5f; }"));
    return l;
}

// Passes the four printout fields to ShowReport unchanged; any exception it throws reaches the
// caller.
void showPrintout(AccountsPrintout& printout, const Session& session, QWidget* parent)
{
    ShowReport(printout.report, printout.data, printout.withHeading, printout.withLogo, session,
               parent);
}

} // namespace wdx::accountsui
