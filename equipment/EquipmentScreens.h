/*
 * Declares the two Qt screens of the equipment store, both built on Screen with a Database and a
 * Session. EquipmentStoreScreen edits sections and equipment through an EquipmentMasters member
 * and keeps a section chooser for the stock reports. EquipmentVoucherScreen serves all four
 * voucher kinds, with the EqVoucher passed to its constructor choosing which, and holds an
 * EquipmentVoucherDesk whose search, checkLine and save work on the same EquipmentLine rows that
 * lines() returns. The grid and tab accessors expose widgets to outside code, and
 * registerEquipmentScreens takes a ScreenRegistry.
 */
#pragma once

#include "EquipmentStore.h"
#include "UiHelpers.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableWidget;
class QTabWidget;

namespace wdx {

class ScreenRegistry;

// "Equipment Store": sections, equipment details and the store's stock reports.
class EquipmentStoreScreen : public Screen {
    Q_OBJECT
public:
    EquipmentStoreScreen(Database& db, Session& session, QWidget* parent = nullptr);

    void clearAll();
    bool saveSection();
    bool saveEquipment();
    void deleteSection();
    void deleteEquipment();
    QTableWidget* sectionsGrid() const { return m_sections; }
    QTableWidget* equipmentGrid() const { return m_equipment; }
    QTabWidget* pages() const { return m_pages; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLists();

    EquipmentMasters m_masters;
    // The store's saveSection and saveEquipment take a matching loaded flag: true updates the row
    // under the current id, false inserts a row under a new number.
    bool m_sectionLoaded = false, m_equipmentLoaded = false;
    QTabWidget* m_pages;
    QLineEdit *m_sectionId, *m_sectionName, *m_equipmentId, *m_equipmentName, *m_description;
    QTableWidget *m_sections, *m_equipment;
    QComboBox* m_reportSection;
};

// "Equipment Purchase", "Equipment Issue", "Equipment Withdrawal" and "Equipment Returned":
// one screen, told its kind of voucher.
class EquipmentVoucherScreen : public Screen {
    Q_OBJECT
public:
    EquipmentVoucherScreen(Database& db, Session& session, EqVoucher kind,
                           QWidget* parent = nullptr);

    enum class State { New, Unsaved, Saved };
    State state() const { return m_state; }
    void clearAll(bool ask = true);
    void searchCode();
    bool addLine();
    bool save();
    void showVoucher(qint64 number);
    // Starts at 0; EquipmentVoucherDesk::last also reports 0 when its voucher table is empty.
    qint64 shownVoucher() const { return m_shown; }
    void print();
    void setSection(qint64 section);
    QList<EquipmentLine> lines() const;
    QTableWidget* grid() const { return m_grid; }
    QTableWidget* choiceGrid() const { return m_choice; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qint64 section() const;
    void takeChoice(int row);
    void editLine(int row);

    EquipmentVoucherDesk m_desk;
    State m_state = State::New;
    int m_counter = 1;
    int m_editing = -1; // grid row being edited
    qint64 m_shown = 0;
    QDate m_date;
    QTabWidget* m_pages;
    QLabel *m_number, *m_dateLabel, *m_viewDate, *m_viewSection;
    QComboBox *m_section = nullptr, *m_reportSection = nullptr;
    QLineEdit *m_sno, *m_code, *m_name, *m_qty, *m_viewNumber, *m_itemCode, *m_itemName;
    QTableWidget *m_grid, *m_choice, *m_viewGrid;
    QCheckBox *m_useDate, *m_useItem;
    QDateEdit *m_from, *m_to;
};

void registerEquipmentScreens(ScreenRegistry& registry);

} // namespace wdx
