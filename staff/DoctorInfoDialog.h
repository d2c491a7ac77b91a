#pragma once

#include "StaffService.h"

#include <QDialog>

class QLineEdit;

namespace wdx {

// "Doctor Info": the particulars printed with a consultant's name on prescriptions.
class DoctorInfoDialog : public QDialog {
    Q_OBJECT
public:
    DoctorInfoDialog(Database& db, Session& session, QWidget* parent = nullptr);
    // Shows the particulars of the staff number; nothing when there is no such employee.
    void LoadEmp(qint64 number);

public slots:
    void save();

private:
    StaffService m_service;
    qint64 m_number = 0;
    QLineEdit* m_name;
    QLineEdit* m_profTag;
    QLineEdit* m_degree;
    QLineEdit* m_pmdc;
    QLineEdit* m_other;
};

} // namespace wdx
