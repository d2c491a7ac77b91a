#pragma once

#include "PartyMasters.h"
#include "UiHelpers.h"

class QLabel;
class QLineEdit;
class QTableView;

namespace wdx {

// The first page of the expenses and bank ledgers: the expense heads or the banks, added,
// changed (after a double-click on the list), deleted and printed.
class PartyMastersPage : public Screen {
    Q_OBJECT
public:
    PartyMastersPage(Database& db, Session& session, PartyKind kind, QWidget* parent = nullptr);

    // A new card: the next number proposed, the fields emptied, nothing loaded.
    void ClearAll();
    void refresh();
    qint64 loaded() const { return m_loaded; }

public slots:
    void save();
    void remove();
    void report();
    // Loads the list's row for a change.
    void loadRow(int row);

signals:
    // The heads or banks changed: the lists of the other pages are read again.
    void changed();

private:
    PartyMasters m_masters;
    qint64 m_loaded = 0;
    QLineEdit* m_number;
    QLineEdit* m_name;
    QLineEdit* m_accountNo = nullptr;
    QLineEdit* m_byName = nullptr;
    QLineEdit* m_contact = nullptr;
    QLabel* m_account;
    QTableView* m_grid;
};

} // namespace wdx
