#pragma once

#include "UiHelpers.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace wdx {

// "Employee Search": active employees by name, contact number, address, department, category
// and designation; "Insert" hands the chosen employee to the registration screen.
class EmployeeSearchScreen : public Screen {
    Q_OBJECT
public:
    EmployeeSearchScreen(Database& db, Session& session, QWidget* parent = nullptr);
    bool opensMaximised() const override { return false; }

    void runSearch();
    int resultCount() const;

signals:
    void inserted(qint64 eid);

private slots:
    void insert();

private:
    void fillDesignations();

    QLineEdit* m_name;
    QLineEdit* m_contact;
    QLineEdit* m_address;
    QComboBox* m_department;
    QComboBox* m_category;
    QComboBox* m_designation;
    QTableView* m_grid;
    QPushButton* m_insert;
    QPushButton* m_close;
};

} // namespace wdx
