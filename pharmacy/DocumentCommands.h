#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace wdx {

class Database;
class LinesGrid;
class WorkingLines;

// The command row of a stock document screen: "&Save  (F5)", "&Pint    (F4)", "&Clear",
// "&Restore Unsaved", the screen's own buttons, then the exit. F5 saves, F4 saves then prints,
// F12 clears (each only while its button is enabled) and F8 prints the saved document.
struct DocumentCommands {
    QPushButton *save, *print, *clear, *restore, *exit;
    QHBoxLayout* row;
};
DocumentCommands documentCommands(QWidget* screen, const QList<QPushButton*>& own = {},
                                  const QString& exitCaption = QStringLiteral("&Exit"));
void bindDocumentKeys(QWidget* screen, const DocumentCommands& commands,
                      std::function<void()> printSaved);

// The issue points as a note's drop-down lists them ("id      name", the id as item data).
QComboBox* pointList(QWidget* screen, Database& db);
// Selects the point `point` in such a list; nothing changes for an unknown point.
void selectPoint(QComboBox* list, int point);

// Shows the working lines in the grid and their count.
void showWorkingLines(LinesGrid* grid, QLabel* count, const WorkingLines& working);
// Asks `question` (No preselected) and removes line `sno` from the working lines; false when
// nothing was removed.
bool removeWorkingLine(WorkingLines& working, int sno, const QString& question);
// Puts line `sno` of the grid back into the entry fields (each field with its line value's
// key) and focuses `focus`; false when there is no such line.
bool reopenLine(const LinesGrid* grid, int sno, QLineEdit* snoField,
                const QList<QPair<QLineEdit*, QString>>& fields, QLineEdit* focus);

// The status mark: "S" in green for a saved or empty document, "N" in red for a restored one.
void showSavedMark(QLabel* mark, bool unsaved);

} // namespace wdx
