#pragma once

#include "AccountSessions.h"
#include "UiHelpers.h"

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;

namespace wdx {

// "Sessions": the cash collected by each of the four counters in its open session, and the
// hand-over that closes the session and starts the next one.
class SessionsScreen : public Screen {
    Q_OBJECT
public:
    SessionsScreen(Database& db, Session& session, QWidget* parent = nullptr);

    void refreshCash();       // the 10-second refresh of "Cash:"
    void loadSection(int section);
    void saveAndStartNew(int section);
    // "Report": the section's sessions, with the hospital heading and logo.
    void printReport(int section);
    QTabWidget* tabs() const { return m_tabs; }

private:
    struct Tab {
        QLineEdit* snid;
        QLineEdit* startDate;
        QLineEdit* startTime;
        QLineEdit* closingDate;
        QLineEdit* closingTime;
        QLineEdit* cash;
        QLineEdit* depositor;
        QLineEdit* receiver;
        QLineEdit* cashReceived;
        QLabel* warning;
        QTableView* grid;
        QPushButton* save;
        QPushButton* report;
        QPushButton* receipt;
        double cashValue = 0.0;
        int shownSession = 0;
    };
    QWidget* buildTab(int section);
    void colourReceived(int section);

    AccountSessions m_sessions;
    QTabWidget* m_tabs;
    std::array<Tab, 4> m_tab{};
    QTimer* m_timer;
};

} // namespace wdx
