#pragma once

#include <QDate>
#include <QString>

class QDateEdit;
class QHBoxLayout;
class QLabel;
class QWidget;

namespace wdx {

struct AccountsPrintout;
struct Session;

// Pieces the accounts screens share.
namespace accountsui {

// The centred heading of a page.
QLabel* heading(const QString& text);
// A date box showing "dd-MMM-yyyy" with a calendar.
QDateEdit* dateEdit(const QString& objectName, const QDate& date);
// "From Date:" and "To Date:" on one row (no stretch: the caller may add to the row).
QHBoxLayout* dateRange(QDateEdit* from, QDateEdit* to);
// A bold, right-aligned figure (a total, a balance, the next voucher number).
QLabel* valueLabel(const QString& objectName, const QString& text);
// Prepares the printout and opens its preview; throws like ShowReport.
void showPrintout(AccountsPrintout& printout, const Session& session, QWidget* parent);

} // namespace accountsui
} // namespace wdx
