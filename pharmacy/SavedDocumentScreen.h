#pragma once

#include "StockDocumentViews.h"
#include "UiHelpers.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace wdx {

// "Purchase View", "Purchase Return  View", "Stock Issue View" and the issue-return view: a saved
// card or note shown and printed, never written. Enter in the number loads it; Up and Down step
// to the next and previous saved number; F8 closes.
class SavedDocumentScreen : public Screen {
    Q_OBJECT
public:
    SavedDocumentScreen(Database& db, Session& session, SavedKind kind, QWidget* parent = nullptr);

    // Shows the document; false (and the screen unchanged) when it does not exist.
    bool showDocument(qint64 number);
    qint64 shown() const { return m_shown; }
    QTableWidget* grid() const { return m_grid; }
    void print();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool canPrint() const;

    SavedKind m_kind;
    qint64 m_shown = 0;
    QLineEdit *m_number, *m_party, *m_partyName, *m_balance, *m_date, *m_ref;
    QLabel *m_total, *m_count;
    QPushButton* m_print;
    QTableWidget* m_grid;
};

} // namespace wdx
