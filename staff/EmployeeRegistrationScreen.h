#pragma once

#include "StaffService.h"
#include "UiHelpers.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace wdx {

// Opens another registered screen (optionally on a page) beside the one asking.
using ScreenOpener = std::function<void(QWidget* from, const QString& id, int page)>;

// "Employee Registration": one employee's particulars, departure, OPD departments and pictures.
class EmployeeRegistrationScreen : public Screen {
    Q_OBJECT
public:
    EmployeeRegistrationScreen(Database& db, Session& session, ScreenOpener opener = {},
                               QWidget* parent = nullptr);

    // Resets the screen to a new employee with the proposed number.
    void ClearAll();
    // Loads the employee whose number is in the id field (Enter, "Next", "Prev", "Insert").
    void loadEmployee(qint64 eid);
    // The first missing master list: shows its message, opens its screen and closes this one.
    // False when one was missing.
    bool checkMasters();
    // Save the photograph or identity card of an employee into the desktop folder.
    void picRetrieve1(qint64 eid);
    void picRetrieve2(qint64 eid);
    // The picture file commands without their file dialog (tests and drag-and-drop).
    void usePictureFile(PictureKind kind, const QString& file);
    qint64 loadedId() const { return m_loadedEid; }

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void save();
    void print();
    void remove();
    void search();
    void next();
    void previous();
    void changeStatus();
    void attachSelected();
    void attachAll();
    void detachSelected();
    void detachAll();
    void openDoctorInfo();

private:
    QWidget* buildParticulars();
    QWidget* buildDesignation();
    QWidget* buildDeparture();
    QWidget* buildAttachment();
    QWidget* buildPicture(PictureKind kind);
    QWidget* buildCommands();
    void fillLists();
    void fillTypes();
    void fillDesignations();
    void refreshDepartments();
    void showPicture(PictureKind kind);
    void browsePicture(PictureKind kind);
    void savePictureToDesktop(qint64 eid, PictureKind kind);
    void deletePicture(PictureKind kind);
    void setConsultantCaption();
    void setStatusCaption();
    void updateCommands();
    StaffRecord readFields() const;
    qint64 typedId() const;
    bool right(int flag) const;

    StaffService m_service;
    ScreenOpener m_opener;
    qint64 m_loadedEid = 0; // the employee on the screen, 0 for a new one
    qint64 m_highest = 0;
    bool m_active = true;
    bool m_mastersChecked = false;

    QLineEdit* m_id;
    QLineEdit* m_name;
    QLineEdit* m_fname;
    QLineEdit* m_cnic;
    QComboBox* m_gender;
    QDateEdit* m_dob;
    QLineEdit* m_mobile;
    QLineEdit* m_contact;
    QLineEdit* m_academic;
    QLineEdit* m_prof;
    QLineEdit* m_specs;
    QLineEdit* m_address;
    QLineEdit* m_remarks;
    QComboBox* m_department;
    QComboBox* m_bps;
    QDateEdit* m_doh;
    QComboBox* m_category;
    QComboBox* m_type;
    QComboBox* m_designation;
    QComboBox* m_duty;
    QLineEdit* m_dutyRemarks;
    QCheckBox* m_consultant;
    QLabel* m_feeLabel;
    QLineEdit* m_fee;
    QCheckBox* m_status;
    QDateEdit* m_departure;
    QLineEdit* m_departureRemarks;
    QPushButton* m_statusCommand;
    QTableView* m_departments;
    QTableView* m_attached;
    QPushButton* m_attach;
    QPushButton* m_attachAll;
    QPushButton* m_detach;
    QPushButton* m_detachAll;
    QPushButton* m_details;
    QLabel* m_photo;
    QLabel* m_card;
    QPushButton* m_photoLoad;
    QPushButton* m_photoSave;
    QPushButton* m_photoDelete;
    QPushButton* m_cardLoad;
    QPushButton* m_cardSave;
    QPushButton* m_cardDelete;
    QPushButton* m_save;
    QPushButton* m_print;
    QPushButton* m_clear;
    QPushButton* m_delete;
    QPushButton* m_close;
    QPushButton* m_search;
    QPushButton* m_next;
    QPushButton* m_prev;
};

} // namespace wdx
