/*
 * Declares the Staff Basics screen, with four tabs for staff categories, duty types, staff types
 * and designations. Each tab has its grid and id box, held in arrays indexed by page, and one
 * array entry per page records the id currently loaded.
 */
#pragma once

#include "StaffBasicsService.h"
#include "UiHelpers.h"

#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace wdx {

// "Staff Basics": staff categories, duty types, staff types and designations, one tab each.
class StaffBasicsScreen : public Screen {
    Q_OBJECT
public:
    StaffBasicsScreen(Database& db, Session& session, QWidget* parent = nullptr);
    // Matches the opensMaximised property that the constructor sets to false.
    bool opensMaximised() const override { return false; }

    void setPage(int page);
    int page() const;
    // Loads a grid row of the current page into its fields (double-click).
    void loadRow(int row);
    // The page is not range-checked, so callers must pass 0 to 3.
    QTableView* grid(int page) const { return m_grids[page]; }

public slots:
    void save();
    void clear();
    void remove();
    void print();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void fillTypeLists();
    bool allowed() const;
    StaffBasicsService::Page current() const;

    StaffBasicsService m_service;
    // Id of the record loaded on each page. 0 means the form holds a new record, so the next save
    // inserts it.
    std::array<qint64, 4> m_loaded{};
    QTabWidget* m_tabs;
    std::array<QTableView*, 4> m_grids{};
    std::array<QLineEdit*, 4> m_ids{};
    QLineEdit* m_categName;
    QLineEdit* m_dutyName;
    QComboBox* m_typeCategory;
    QLineEdit* m_typeName;
    QComboBox* m_desigCategory;
    QComboBox* m_desigType;
    QLineEdit* m_designation;
    QPushButton* m_save;
    QPushButton* m_clear;
    QPushButton* m_delete;
    QPushButton* m_close;
    QPushButton* m_print;
    // Set on the first show, so the "page" property is applied only once.
    bool m_pageApplied = false;
};

} // namespace wdx
