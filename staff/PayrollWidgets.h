#pragma once

// Pieces the payroll screens share.
#include <QImage>
#include <QString>

class QComboBox;
class QWidget;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace wdx {

class Database;
struct ReportPages;
struct Session;

// A money or days box: digits, backspace and Enter only, right-aligned.
QLineEdit* payrollAmountBox(const QString& name);
// A box the user reads but does not type in.
QLineEdit* payrollReadOnlyBox(const QString& name);
// A frame with a caption.
QGroupBox* payrollFrame(const QString& caption);
// Shows the picture fitted to the box, or nothing.
void showPayrollPhoto(QLabel* box, const QImage& image);
// An amount as the screens show it: a whole number.
QString wholeAmount(double value);
// The value of a grid cell of a FillGrid list (column counted from the query's first column).
QVariant gridValue(const QTableView* grid, int row, int column);
// The banks ("Select BSNO,Name from Bank order by Name") and a bank's "Balance Rs. : " text.
void fillBankList(Database& db, QComboBox* list);
QString bankBalanceText(double balance);
// Opens the print preview of the pages on the session's printer; nothing for no pages.
void previewPayrollReport(QWidget* owner, const Session& session, const ReportPages& pages);

} // namespace wdx
