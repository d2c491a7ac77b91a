#pragma once

#include <QDate>
#include <QString>

class QDateEdit;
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
// Prepares the printout and opens its preview; throws like ShowReport.
void showPrintout(AccountsPrintout& printout, const Session& session, QWidget* parent);

} // namespace accountsui
} // namespace wdx
