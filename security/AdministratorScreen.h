/*
 * Declares the administrator window and the state its handlers share. The handlers pass the edited
 * user's number between them, and they keep one SectionBoxes entry per rights section.
 */
#pragma once

#include "RightsService.h"

#include <QList>
#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace wdx {

class Database;
class SettingsFiles;
struct Session;

// "Administrator": users, the administrator password and the users' rights. Only the password
// box is open until the administrator password is given.
class AdministratorScreen : public QWidget {
    Q_OBJECT
public:
    AdministratorScreen(Session& session, const SettingsFiles& files, QWidget* parent = nullptr);

    // Public operations of the screen.
    void ADDRights(int uid);
    void USRLoad(int uid);
    void CLRCheck() {}

public Q_SLOTS:
    void login();
    void clearUser();
    void saveUser();
    void deleteUser();
    void loadUserRow(int row);
    void changeAdministratorPassword();
    void clearAdministratorPassword();
    void fillRightsUsers();
    void saveRights();

private:
    // One rights section's widgets: the view box, the frame it shows and hides, and the detail
    // boxes inside that frame.
    struct SectionBoxes {
        int sect = 0;
        QCheckBox* view = nullptr;
        QGroupBox* frame = nullptr;
        QList<QCheckBox*> boxes; // in the order of rightsSection(sect).boxes
    };

    Database* db() const;
    void build();
    QWidget* buildUsersTab();
    QWidget* buildAdminTab();
    QWidget* buildRightsTab();
    QWidget* buildSection(int sect);
    void refreshGrid();
    void printUsers();
    void setFilter(int filter);
    void fillSeePatient();
    void setActiveCaption();
    void userChosen();
    void selectSeePat(const QString& text);
    // Runs one database step, shows a critical prompt on failure and returns whether the step
    // finished.
    bool run(const std::function<void()>& action, const QString& title);

    Session& m_session;
    const SettingsFiles& m_files;
    // Empty while the form holds a new user; set by loadUserRow and by a successful saveUser.
    std::optional<int> m_loadedUid;

    QLineEdit* m_adminPassword = nullptr;
    QTabWidget* m_tabs = nullptr;
    // Users
    QLineEdit* m_sno = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_showChars = nullptr;
    QCheckBox* m_active = nullptr;
    // The Active Only, Non Active Only and Show All buttons, in that order, with button-group ids
    // 1 to 3.
    QRadioButton* m_filters[3] = {};
    QTableView* m_grid = nullptr;
    // Administrator Login
    QLineEdit* m_old = nullptr;
    QLineEdit* m_new = nullptr;
    QLineEdit* m_confirm = nullptr;
    // User Rights
    QComboBox* m_rightsUser = nullptr;
    QLabel* m_rightsUid = nullptr;
    QTabWidget* m_sectionTabs = nullptr;
    // Exists only after section 4 has been built.
    QComboBox* m_seePatient = nullptr;
    // One entry per section page, in tab order.
    QList<SectionBoxes> m_sections;
};

} // namespace wdx
