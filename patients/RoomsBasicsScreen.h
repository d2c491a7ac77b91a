#pragma once

#include "HospitalMasters.h"
#include "UiHelpers.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace wdx {

// "Rooms Basics": wards (room types), their rooms with daily charges, and the beds of each room.
// The commands below the tabs act on the tab shown.
class RoomsBasicsScreen : public Screen {
    Q_OBJECT
public:
    enum Tab { TypesTab, RoomsTab, BedsTab };

    RoomsBasicsScreen(Database& db, Session& session, QWidget* parent = nullptr);
    bool opensMaximised() const override { return false; }

    QTabWidget* tabs() const { return m_tabs; }
    // Public for tests: what is loaded for editing on each tab.
    qint64 loadedType() const { return m_loadedType; }
    RoomKey loadedRoom() const { return m_loadedRoom; }
    qint64 loadedBed() const { return m_loadedBed; }

public slots:
    void ClearAll();
    void save();
    void remove();
    void report();
    void editRow(const QModelIndex& index);

private:
    void fillTypes();
    void fillRooms();
    void fillBeds();
    void fillBedRooms();
    void applyRights();
    void roomTypeChosen();
    void bedRoomChosen();
    QTableView* currentGrid() const;

    RoomsService m_service;
    bool m_loading = false;
    qint64 m_loadedType = 0;
    RoomKey m_loadedRoom;
    qint64 m_loadedBed = 0;

    QTabWidget* m_tabs;
    QLineEdit* m_typeId;
    QLineEdit* m_typeName;
    QTableView* m_typesGrid;
    QLineEdit* m_roomId;
    QLineEdit* m_roomName;
    QComboBox* m_roomType;
    QLineEdit* m_charges;
    QTableView* m_roomsGrid;
    QLineEdit* m_bedId;
    QLineEdit* m_bedName;
    QComboBox* m_bedType;
    QComboBox* m_bedRoom;
    QTableView* m_bedsGrid;
    QPushButton* m_report;
    QPushButton* m_save;
    QPushButton* m_clear;
    QPushButton* m_delete;
    QPushButton* m_close;
};

} // namespace wdx
