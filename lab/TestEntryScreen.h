/*
 * Declares the catalogue editing screen, a Screen that owns its TestCatalogue by value and builds
 * its five tabs through one build helper per tab. The public load, save, clear, delete, search and
 * move methods act on the widgets held below, and tabs() and catalogue() give outside code the tab
 * widget and that same catalogue instance.
 */
#pragma once

#include "TestCatalogue.h"
#include "UiHelpers.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace wdx {

// The test entry screen: the laboratory's test catalogue in five tabs (one-page and one-line
// tests, the test list, report headings, the print order).
class TestEntryScreen : public Screen {
    Q_OBJECT
public:
    // The screen is built against the database and the session given here, with an optional parent
    // widget.
    TestEntryScreen(Database& db, Session& session, QWidget* parent = nullptr);

    // Enter in either "Code:" (and double-click in "Test List").
    void loadTest(const QString& code);
    void saveSinglePage();
    void saveOneLine();
    void clear();
    void deleteTest();
    void searchList();
    void newHeading();
    void saveReportHeading();
    void deleteReportHeading();
    void moveTest(int direction);
    void moveHeading(int direction);
    void moveLine(int direction);

    QTabWidget* tabs() const { return m_tabs; }
    TestCatalogue& catalogue() { return m_catalogue; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Column indexes of the headings table, counted from zero in declaration order: HCode is 0 and
    // HPos is 3.
    enum HeadingColumn { HCode, HSno, HText, HPos };
    // Column indexes of the lines table, counted from zero in declaration order: LCode is 0 and
    // LPos is 7.
    enum LineColumn { LCode, LHeading, LSno, LDes, LUnit, LResult, LRange, LPos };

    void build();
    QWidget* buildSinglePage();
    QWidget* buildOneLine();
    QWidget* buildList();
    QWidget* buildHeadings();
    QWidget* buildPrintOrder();
    void fillChoices();
    void showHeadings(int currentHsno);
    // When no line number is passed, currentDsno is 0.
    void showLines(int hsno, int currentDsno = 0);
    void headingEdited(int row, int column);
    void lineEdited(int row, int column);
    void editRange(int row);
    void refreshHeadingTests();
    // An empty code is the default when no test is named.
    void refreshPrintOrder(const QString& currentCode = {});
    void showGroup(const QString& code);
    void applyRights();
    bool ask(const QString& text, const QString& title);
    TestRecord singlePageFields() const;
    TestRecord oneLineFields() const;

    TestCatalogue m_catalogue;
    // Starts false when the screen is constructed.
    bool m_filling = false;
    QTabWidget* m_tabs;
    // " Single Page Test"
    QLineEdit *m_sno, *m_code, *m_name, *m_price;
    QComboBox *m_heading, *m_kind, *m_account;
    QTableWidget *m_headings, *m_lines;
    QPushButton *m_save, *m_clear, *m_headUp, *m_headDown, *m_lineUp, *m_lineDown;
    // " Snigle Line Test"
    QLineEdit *m_sno1, *m_code1, *m_name1, *m_unit1, *m_result1, *m_price1, *m_range1;
    QComboBox *m_heading1, *m_kind1, *m_account1;
    QPushButton *m_save1, *m_clear1;
    // "Test List"
    QRadioButton *m_byCode, *m_byName;
    QLineEdit* m_search;
    QComboBox* m_listKind;
    QTableWidget *m_list, *m_group;
    QPushButton* m_delete;
    // "Test Headings"
    QLineEdit *m_headId, *m_headName, *m_searchOfHeading, *m_searchOthers;
    QListWidget *m_reportHeadings, *m_testsOfHeading, *m_otherTests;
    QComboBox* m_testHeading;
    QPushButton *m_newHead, *m_saveHead, *m_deleteHead;
    // Starts at 0 before any report heading is chosen.
    int m_chosenHeading = 0;
    // " Test Print Order"
    QLineEdit* m_orderSearch;
    QTableWidget* m_order;
    QPushButton *m_up, *m_down;
};

} // namespace wdx
