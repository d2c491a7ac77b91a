#pragma once

#include "Consumption.h"
#include "UiHelpers.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace wdx {

class LinesGrid;
class SearchPanel;

// "Stock Consumption": stock used up at an issue point. Reads the note's fields, hands them to
// ConsumptionDesk and shows its Problems; the chosen point is read everywhere (batch proposal,
// search, status bar). Lines are kept per user and workstation after every line.
class ConsumptionScreen : public Screen {
    Q_OBJECT
public:
    ConsumptionScreen(Database& db, Session& session, QWidget* parent = nullptr);

    bool addLine();
    bool save();
    void ClearAll();
    void restoreUnsaved();
    void lookUpItem();
    int point() const;
    void setPoint(int point);
    LinesGrid* grid() const { return m_grid; }
    SearchPanel* itemSearch() const { return m_items; }
    QStatusBar* statusBar() const { return m_bar; }
    qint64 savedNote() const { return m_saved; }

private:
    ConsumptionNote note() const;
    void takeItem(const QVariantMap& row);
    void editLine(int sno);
    void removeLine(int sno, const QString& question);
    void showLines();
    void showBatches(const QString& code);
    bool canSave() const;

    ConsumptionDesk m_desk;
    int m_editing = 0;
    qint64 m_saved = 0;
    QComboBox* m_point;
    QLineEdit *m_number, *m_date, *m_sno, *m_code, *m_name, *m_batch, *m_qty, *m_units;
    QLabel *m_status, *m_count;
    QPushButton* m_save;
    LinesGrid* m_grid;
    SearchPanel* m_items;
    QStatusBar* m_bar;
};

} // namespace wdx
