#pragma once

#include "Printers.h"
#include "UiHelpers.h"

#include <functional>

class QListWidget;
class QPushButton;
class QTableView;

namespace wdx {

// "Printer": the workstation's installed printers and the user's "Printer in Queue".
class PrinterScreen : public Screen {
    Q_OBJECT
public:
    PrinterScreen(Database& db, Session& session, PrinterPlatform& platform = PrinterPlatform::system(),
                  QWidget* parent = nullptr);
    // Called after the default printer changed, so the frame's title follows.
    void setDefaultChanged(std::function<void()> f) { m_defaultChanged = std::move(f); }
    void refresh();
    QListWidget* installed() const { return m_installed; }
    QTableView* queueGrid() const { return m_queue; }

private slots:
    void addPrinter();
    void removePrinter();
    void setSelectedDefault();

private:
    int selectedSno() const;

    Printers m_printers;
    PrinterPlatform& m_platform;
    QListWidget* m_installed;
    QTableView* m_queue;
    std::function<void()> m_defaultChanged;
};

} // namespace wdx
