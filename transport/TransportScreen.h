/*
 * Declares the Transport Module screen, a Screen built over its own TransportDesk, with tabbed
 * pages of forms and grids for vehicle types, vehicles, the day's routes and the emergencies on
 * them. Each save method returns a bool, and each load method fills a form from one grid row. The
 * vehicle and route grids and the tab widget are exposed so tests can drive the screen.
 */
#pragma once

#include "Rights.h"
#include "TransportDesk.h"
#include "UiHelpers.h"

#include <QHash>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace wdx {

class ScreenRegistry;

// "Transport Module": vehicle types and the driver category, vehicles, the day's active routes
// and the emergencies handled on them.
class TransportScreen : public Screen {
    Q_OBJECT
public:
    TransportScreen(Database& db, Session& session, QWidget* parent = nullptr);

    void clearAll();
    bool saveType();
    bool saveVehicle();
    bool saveRoute();
    bool saveEmergency();
    void loadVehicle(int row);
    void loadRoute(int row);
    void loadEmergency(int row);
    QTableWidget* vehiclesGrid() const { return m_vehicles; }
    QTableWidget* routesGrid() const { return m_routes; }
    QTabWidget* pages() const { return m_pages; }

protected:
    // Works with m_enterMovesTo; the tests expect a key typed into a list to leave its choice
    // unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool can(Flag flag) const;
    void showLists();
    void showTypes();
    void showVehicles();
    void showRoutes();
    void showEmergencies();
    bool run(const std::optional<Problem>& problem);

    TransportDesk m_desk;
    // Ids of the rows last loaded into each form; they start at 0, the id the desk's records carry
    // before their first save.
    qint64 m_loadedType = 0, m_loadedVehicle = 0, m_loadedRoute = 0, m_loadedEmergency = 0;
    QTabWidget* m_pages;
    QLineEdit *m_typeId, *m_typeName, *m_vid, *m_regNo, *m_vname, *m_rid, *m_rname, *m_emid,
        *m_emName;
    QPlainTextEdit* m_details;
    QComboBox *m_category, *m_type, *m_driver, *m_routeVehicle, *m_emVehicle, *m_route;
    QDateEdit *m_routeDate, *m_routeDay, *m_emDate, *m_emDay;
    QTableWidget *m_types, *m_vehicles, *m_routes, *m_emergencies;
    QList<QPushButton*> m_saves, m_loads, m_deletes, m_reports;
    QHash<QObject*, QWidget*> m_enterMovesTo; // Enter in a list moves on to this field
};

void registerTransportScreens(ScreenRegistry& registry);

} // namespace wdx
