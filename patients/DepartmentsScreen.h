#pragma once

#include "HospitalMasters.h"
#include "UiHelpers.h"

class QLineEdit;
class QPushButton;
class QTableView;

namespace wdx {

// "Departments": the OPD departments reception chooses from.
class DepartmentsScreen : public Screen {
    Q_OBJECT
public:
    DepartmentsScreen(Database& db, Session& session, QWidget* parent = nullptr);

    bool opensMaximised() const override { return false; }
    // Public for tests: the number of the department loaded for editing, 0 for a new one.
    qint64 loadedId() const { return m_loadedId; }

public slots:
    void ClearAll();
    void save();
    void remove();
    void editSelected();
    void print();

private:
    void fillList();
    void applyRights();

    DepartmentsService m_service;
    qint64 m_loadedId = 0;
    QLineEdit* m_id;
    QLineEdit* m_name;
    QTableView* m_grid;
    QPushButton* m_save;
    QPushButton* m_clear;
    QPushButton* m_print;
    QPushButton* m_delete;
    QPushButton* m_edit;
    QPushButton* m_close;
};

} // namespace wdx
