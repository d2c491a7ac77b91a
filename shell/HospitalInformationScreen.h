#pragma once

#include "HospitalInfo.h"
#include "UiHelpers.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace wdx {

// "Hospital Information": the hospital's name, address, contact number and logo, and the
// heading switches of printouts.
class HospitalInformationScreen : public Screen {
    Q_OBJECT
public:
    HospitalInformationScreen(Database& db, Session& session, QWidget* parent = nullptr);

    void load();
    // Public for tests: stores the picture file as the logo (the button asks for the file).
    void useLogoFile(const QString& file);

private slots:
    void save();
    void clear();
    void browseForLogo();

private:
    void showLogo(const QByteArray& bytes);

    HospitalInfoService m_service;
    QTabWidget* m_tabs;
    QLineEdit* m_name;
    QPlainTextEdit* m_address;
    QLineEdit* m_contact;
    QLabel* m_logo;
    QPushButton* m_browse;
    QCheckBox* m_doctorOnHeadings;
    QCheckBox* m_headingOnPrescription;
    QCheckBox* m_headingOnReports;
    QPushButton* m_save;
    QPushButton* m_clear;
    QPushButton* m_close;
};

} // namespace wdx
