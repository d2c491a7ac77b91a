#pragma once

#include "StockDocuments.h"
#include "UiHelpers.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace wdx {

class LinesGrid;
class SearchPanel;

// "STOCK ISSUE" and "ISSUE RETURNED": the twin note screens. They read the note's fields, hand
// them to IssueDesk and show its Problems; lines are kept per user and workstation after every
// line, so an interrupted note can be restored.
class IssueScreen : public Screen {
    Q_OBJECT
public:
    IssueScreen(Database& db, Session& session, IssueKind kind, QWidget* parent = nullptr);

    bool addLine();
    bool save();
    void ClearAll();
    void restoreUnsaved();
    // A saved purchase card's lines on a new, unsaved issue note for the first point.
    void LoadPurchForIssue(qint64 card);
    void lookUpItem();
    // A scanned barcode: its item fills the line entry and the quantity is next.
    void scanned(const QString& barcode);
    LinesGrid* grid() const { return m_grid; }
    SearchPanel* itemSearch() const { return m_items; }
    int point() const;
    void setPoint(int point);
    QStatusBar* statusBar() const { return m_bar; }
    qint64 savedNote() const { return m_saved; }

private:
    IssueNote note() const;
    void takeItem(const QVariantMap& row);
    void editLine(int sno);
    void removeLine(int sno, const QString& question);
    void showLines();
    void markUnsaved(bool unsaved);
    void print();
    bool canSave() const;
    bool canPrint() const;

    IssueKind m_kind;
    IssueDesk m_desk;
    int m_editing = 0;
    qint64 m_saved = 0;
    QComboBox* m_point;
    QLineEdit *m_number, *m_date, *m_sno, *m_code, *m_name, *m_batch, *m_qty;
    QLabel *m_status, *m_count, *m_retailInfo, *m_qtyInfo;
    QPushButton *m_save, *m_print;
    LinesGrid* m_grid;
    SearchPanel* m_items;
    QStatusBar* m_bar;
};

} // namespace wdx
