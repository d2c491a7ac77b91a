#pragma once

#include <QList>
#include <QString>
#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace wdx {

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

// The status mark: "S" in green for a saved or empty document, "N" in red for a restored one.
void showSavedMark(QLabel* mark, bool unsaved);

} // namespace wdx
