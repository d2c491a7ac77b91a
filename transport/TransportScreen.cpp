/*
 * Provides a four-tab transport screen over TransportDesk: vehicle types and the driver category,
 * vehicles, daily routes, and emergencies. Each tab has read-only id fields, entry widgets, a row
 * of commands and a grid filled by SQL. Loading a grid row copies its cells into the fields and
 * records that row's id. A later save passes loaded=true only while the shown id still equals the
 * recorded one; otherwise the desk inserts a new row. After a successful save, the id field and
 * the recorded id take the number the desk actually used, and the affected lists are refreshed.
 * Command buttons are collected into four lists whose enabled state clearAll sets from the
 * session's rights, and an event filter on every combo box makes Enter move focus and swallows
 * typed characters.
 */
#include "TransportScreen.h"

#include "Clock.h"
#include "GridLook.h"

#include "Database.h"
#include "Prompt.h"
#include "ReportOutput.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "TableGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace wdx {

namespace {

// The rights section under which can() looks up every flag, so all command enablement and row
// loading on this screen depend on it.
constexpr int kTransportSection = 10;

// Fills a grid from a query; the `hidden` columns are kept for loading, not shown.
void fill(QTableWidget* g, QSqlQuery q, const QList<int>& hidden)
{
    // Grid column c takes query column c, so each query must select exactly the grid's columns in
    // grid order. Dates are written as dd-MMM-yyyy, which loadRoute and loadEmergency parse back
    // using the same format.
    g->setRowCount(0);
    while (q.next()) {
        const int r = g->rowCount();
        g->insertRow(r);
        for (int c = 0; c < g->columnCount(); ++c) {
            const QVariant v = q.value(c);
            g->setItem(r, c,
                       new QTableWidgetItem(v.typeId() == QMetaType::QDate
                                                ? v.toDate().toString(QStringLiteral("dd-MMM-yyyy"))
                                                : v.toString()));
        }
    }
    // Hidden columns keep their text so the load and delete handlers can read ids from them. Every
    // column not named in `hidden` is made visible again on each fill.
    for (int c = 0; c < g->columnCount(); ++c)
        g->setColumnHidden(c, hidden.contains(c));
}

// Lists hold "id      name"; the id travels as the entry's data.
void fillList(QComboBox* box, QSqlQuery q)
{
    // Clearing first means each call replaces the list. Item data holds the numeric id, which idOf
    // and choose rely on rather than the displayed text.
    box->clear();
    while (q.next())
        box->addItem(QStringLiteral("%1      %2").arg(q.value(0).toString(), q.value(1).toString()),
                     q.value(0).toLongLong());
}

// Shows an entry that is not in the list (an older route) as the only way to keep it.
void choose(QComboBox* box, qint64 id, const QString& name)
{
    // The lookup is by item data. When the id is absent, for example a route from another day, an
    // entry built from the id and the given name is appended so that this id stays selected and is
    // saved. An empty name leaves only the id and the spaces as the entry's text.
    int i = box->findData(id);
    if (i < 0) {
        box->addItem(QStringLiteral("%1      %2").arg(id).arg(name), id);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

qint64 idOf(const QComboBox* box)
{
    // With no selection (an empty list), 0 is returned and passed to the desk as the id.
    return box->currentIndex() < 0 ? 0 : box->currentData().toLongLong();
}

QDateEdit* dateBox(QWidget* parent)
{
    // Starts on Clock::today(); clearAll sets every date box back to today.
    auto* d = new QDateEdit(Clock::today(), parent);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
    return d;
}

QLineEdit* field(const QString& name, QWidget* parent, bool readOnly = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

} // namespace

TransportScreen::TransportScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_desk(db)
{
    setObjectName(QStringLiteral("TransportModule"));
    setWindowTitle(QStringLiteral("Transport Module"));
    auto* root = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    root->addWidget(m_pages);
    // Builds the command row shared by the vehicle, route and emergency tabs: a picture load
    // button, then Save, Delete, Report, Clear and Close. Each button is appended to its rights
    // list, so the order of calls fixes each button's index in m_saves, m_loads, m_deletes and
    // m_reports.
    const auto commands = [this](QWidget* page, QBoxLayout* into, const std::function<void()>& load,
                                 const std::function<bool()>& save,
                                 const std::function<void()>& remove,
                                 const std::function<void()>& report) {
        auto* row = new QHBoxLayout;
        // The picture command loads the grid's current row, as a double-click does.
        auto* l = new QPushButton(commandIcon(QStringLiteral("document-open")), QString(), page);
        l->setToolTip(QStringLiteral("Load the selected row"));
        connect(l, &QPushButton::clicked, this, load);
        m_loads << l;
        row->addWidget(l);
        row->addStretch();
        auto* s = new QPushButton(QStringLiteral("Save"), page);
        auto* d = new QPushButton(QStringLiteral("Delete"), page);
        auto* r = new QPushButton(QStringLiteral("Report"), page);
        auto* c = new QPushButton(QStringLiteral("Clear"), page);
        auto* x = new QPushButton(QStringLiteral("Close"), page);
        for (QPushButton* b : {s, d, r, c, x})
            row->addWidget(b);
        // save returns whether it succeeded; the wrapper drops that result because the clicked
        // slot has no use for it.
        connect(s, &QPushButton::clicked, this, [save] { save(); });
        connect(d, &QPushButton::clicked, this, remove);
        connect(r, &QPushButton::clicked, this, report);
        connect(c, &QPushButton::clicked, this, &TransportScreen::clearAll);
        connect(x, &QPushButton::clicked, this, &Screen::closeScreen);
        m_saves << s;
        m_deletes << d;
        m_reports << r;
        into->addLayout(row);
    };
    // Returns the user's answer. The delete handlers stop when it is false.
    const auto confirmDelete = [] {
        return Prompt::current().ask(QStringLiteral("Do you want to delete this record?"),
                                     QStringLiteral("Delete"), true);
    };

    // Basics
    auto* basics = new QWidget(m_pages);
    auto* bv = new QVBoxLayout(basics);
    auto* bf = new QGridLayout;
    m_typeId = field(QStringLiteral("txtTypeID"), basics, true);
    m_typeName = field(QStringLiteral("txtTypeName"), basics);
    bf->addWidget(new QLabel(QStringLiteral("Type ID:"), basics), 0, 0);
    bf->addWidget(m_typeId, 0, 1);
    bf->addWidget(new QLabel(QStringLiteral("Type Name:"), basics), 1, 0);
    bf->addWidget(m_typeName, 1, 1);
    bv->addLayout(bf);
    m_types = tableGrid(QStringLiteral("grdTypes"), {"VTID", "VTname"}, basics);
    bv->addWidget(m_types, 1);
    auto* pictures = new QHBoxLayout;
    const QList<QPair<QString, QString>> icons{{"document-save", "Save the type"},
                                               {"document-open", "Load the selected type"},
                                               {"edit-delete", "Delete the selected type"},
                                               {"edit-clear", "Clear"}};
    QList<QPushButton*> typeCommands;
    // Buttons are created in the order of `icons`, so typeCommands indexes 0 to 3 are Save, Load,
    // Delete and Clear, as connected below.
    for (const auto& [icon, tip] : icons) {
        auto* b = new QPushButton(commandIcon(icon), QString(), basics);
        b->setToolTip(tip);
        pictures->addWidget(b);
        typeCommands << b;
    }
    pictures->addStretch();
    auto* closeBasics = new QPushButton(QStringLiteral("Close"), basics);
    pictures->addWidget(closeBasics);
    bv->addLayout(pictures);
    auto* cat = new QHBoxLayout;
    m_category = new QComboBox(basics);
    m_category->setObjectName(QStringLiteral("cmbCategory"));
    auto* saveCategory = new QPushButton(QStringLiteral("Save"), basics);
    cat->addWidget(new QLabel(QStringLiteral("Set Driver Category:"), basics));
    cat->addWidget(m_category, 1);
    cat->addWidget(saveCategory);
    bv->addLayout(cat);
    m_pages->addTab(basics, QStringLiteral("Basics"));
    // Here m_saves gets index 0 (type Save) and index 1 (category Save), so the vehicle tab's Save
    // added next by commands is index 2. m_enterMovesTo depends on that index, so building the
    // tabs in a different order would send Enter to the wrong button.
    m_saves << typeCommands.at(0) << saveCategory;
    m_loads << typeCommands.at(1);
    m_deletes << typeCommands.at(2);
    connect(typeCommands.at(0), &QPushButton::clicked, this, [this] { saveType(); });
    connect(typeCommands.at(1), &QPushButton::clicked, this, [this] {
        // Loading a type sets m_loadedType, so saveType updates that row for as long as the id
        // field still shows it.
        const int row = m_types->currentRow();
        if (row < 0)
            return;
        m_typeId->setText(m_types->item(row, 0)->text());
        m_typeName->setText(m_types->item(row, 1)->text());
        m_loadedType = m_typeId->text().toLongLong();
    });
    connect(typeCommands.at(2), &QPushButton::clicked, this, [this] {
        const int row = m_types->currentRow();
        if (row < 0)
            return;
        // The lists are refreshed whenever guarded returns true, whatever run reports; run only
        // displays any problem.
        if (guarded([&] { run(m_desk.deleteType(m_types->item(row, 0)->text().toLongLong())); }))
            showLists();
    });
    connect(typeCommands.at(3), &QPushButton::clicked, this, &TransportScreen::clearAll);
    connect(closeBasics, &QPushButton::clicked, this, &Screen::closeScreen);
    connect(saveCategory, &QPushButton::clicked, this,
            [this] { guarded([&] { m_desk.setDriverCategory(m_category->currentText()); }); });

    // Vehicles
    auto* vehicles = new QWidget(m_pages);
    auto* vv = new QVBoxLayout(vehicles);
    auto* vbox = new QGroupBox(QStringLiteral("Vehicle Entry"), vehicles);
    auto* vf = new QGridLayout(vbox);
    // The id fields are read-only: each number comes from proposed(), from a loaded row, or from
    // the number the desk used on save.
    m_vid = field(QStringLiteral("txtVID"), vbox, true);
    m_type = new QComboBox(vbox);
    m_type->setObjectName(QStringLiteral("cmbType"));
    m_regNo = field(QStringLiteral("txtRegNo"), vbox);
    m_vname = field(QStringLiteral("txtVName"), vbox);
    m_driver = new QComboBox(vbox);
    m_driver->setObjectName(QStringLiteral("cmbDriver"));
    const QList<QPair<QString, QWidget*>> vfields{{"V.ID:", m_vid},
                                                  {"Type:", m_type},
                                                  {"Registration #", m_regNo},
                                                  {"Vehicle Name:", m_vname},
                                                  {"Driver Name:", m_driver}};
    for (int i = 0; i < vfields.size(); ++i) {
        vf->addWidget(new QLabel(vfields.at(i).first, vbox), i, 0);
        vf->addWidget(vfields.at(i).second, i, 1);
    }
    vv->addWidget(vbox);
    commands(
        vehicles, vv, [this] { loadVehicle(m_vehicles->currentRow()); },
        [this] { return saveVehicle(); },
        [this, confirmDelete] {
            const int row = m_vehicles->currentRow();
            if (row < 0)
                return;
            // Column 2 of the vehicle grid is VID; columns 0 and 6 hold the hidden type and driver
            // ids.
            const qint64 vid = m_vehicles->item(row, 2)->text().toLongLong();
            guarded([&] {
                // canDeleteVehicle runs before the prompt, so a refused delete shows its problem
                // without asking for confirmation. showLists refreshes every tab because the
                // schema deletes a vehicle's routes and emergencies along with it.
                if (!run(m_desk.canDeleteVehicle(vid)) || !confirmDelete())
                    return;
                m_desk.deleteVehicle(vid);
                showLists();
            });
        },
        [this] {
            PreviewReport(this, this->session(),
                          [this] { return m_desk.vehiclesReport(this->session()); });
        });
    m_vehicles = tableGrid(QStringLiteral("grdVehicles"),
                           {"VTID", "VTname", "VID", "RegNo", "VName", "EmpName", "EID"}, vehicles);
    vv->addWidget(m_vehicles, 1);
    m_pages->addTab(vehicles, QStringLiteral("Vehicles"));
    // A double-click takes the same path as the load button, including its rights check.
    connect(m_vehicles, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { loadVehicle(row); });

    // Active routes
    auto* routes = new QWidget(m_pages);
    auto* rv = new QVBoxLayout(routes);
    auto* rbox = new QGroupBox(QStringLiteral("Active Routs"), routes);
    auto* rf = new QGridLayout(rbox);
    m_rid = field(QStringLiteral("txtRID"), rbox, true);
    m_routeDate = dateBox(rbox);
    m_routeDate->setObjectName(QStringLiteral("dtRouteDate"));
    m_routeVehicle = new QComboBox(rbox);
    m_routeVehicle->setObjectName(QStringLiteral("cmbRouteVehicle"));
    m_rname = field(QStringLiteral("txtRouteName"), rbox);
    const QList<QPair<QString, QWidget*>> rfields{{"S.No:", m_rid},
                                                  {"Date:", m_routeDate},
                                                  {"Vehicle:", m_routeVehicle},
                                                  {"Rout Name:", m_rname}};
    for (int i = 0; i < rfields.size(); ++i) {
        rf->addWidget(new QLabel(rfields.at(i).first, rbox), i, 0);
        rf->addWidget(rfields.at(i).second, i, 1);
    }
    rv->addWidget(rbox);
    commands(
        routes, rv, [this] { loadRoute(m_routes->currentRow()); }, [this] { return saveRoute(); },
        [this, confirmDelete] {
            const int row = m_routes->currentRow();
            if (row < 0)
                return;
            // Column 0 of the route grid is RID, which is hidden but still readable.
            const qint64 rid = m_routes->item(row, 0)->text().toLongLong();
            guarded([&] {
                // This mirrors the vehicle delete. All lists are refreshed because emergencies on
                // the route are deleted with it and the "Rout :" list changes.
                if (!run(m_desk.canDeleteRoute(rid)) || !confirmDelete())
                    return;
                m_desk.deleteRoute(rid);
                showLists();
            });
        },
        [this] {
            PreviewReport(this, this->session(), [this] {
                // The report uses the day chosen above the grid (m_routeDay), not the date in the
                // entry box.
                return m_desk.routesReport(this->session(), m_routeDay->date());
            });
        });
    auto* rday = new QHBoxLayout;
    m_routeDay = dateBox(routes);
    m_routeDay->setObjectName(QStringLiteral("dtRouteDay"));
    rday->addWidget(new QLabel(QStringLiteral("Date:"), routes));
    rday->addWidget(m_routeDay);
    rday->addStretch();
    rv->addLayout(rday);
    m_routes = tableGrid(QStringLiteral("grdRoutes"),
                         {"RID", "Dat", "RName", "VTname", "VName", "RegNo", "EmpName",
                          "ContactNo1", "ContactNo2", "VID"},
                         routes);
    rv->addWidget(m_routes, 1);
    m_pages->addTab(routes, QStringLiteral("Active Routs"));
    connect(m_routes, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { loadRoute(row); });
    // Changing the day reruns showRoutes, which refills both the grid and the "Rout :" list.
    connect(m_routeDay, &QDateEdit::dateChanged, this, &TransportScreen::showRoutes);

    // Emergencies
    auto* ems = new QWidget(m_pages);
    auto* ev = new QVBoxLayout(ems);
    auto* ebox = new QGroupBox(QStringLiteral("Record Emergency"), ems);
    auto* ef = new QGridLayout(ebox);
    m_emid = field(QStringLiteral("txtEmID"), ebox, true);
    m_emDate = dateBox(ebox);
    m_emDate->setObjectName(QStringLiteral("dtEmDate"));
    m_emVehicle = new QComboBox(ebox);
    m_emVehicle->setObjectName(QStringLiteral("cmbEmVehicle"));
    m_route = new QComboBox(ebox);
    m_route->setObjectName(QStringLiteral("cmbRoute"));
    m_emName = field(QStringLiteral("txtEmName"), ebox);
    m_details = new QPlainTextEdit(ebox);
    m_details->setObjectName(QStringLiteral("txtDetails"));
    m_details->setMaximumHeight(70);
    const QList<QPair<QString, QWidget*>> efields{
        {"S.No:", m_emid},   {"Date:", m_emDate}, {"Vehicle:", m_emVehicle},
        {"Rout :", m_route}, {"Name:", m_emName}, {"Details:", m_details}};
    for (int i = 0; i < efields.size(); ++i) {
        ef->addWidget(new QLabel(efields.at(i).first, ebox), i, 0);
        ef->addWidget(efields.at(i).second, i, 1);
    }
    ev->addWidget(ebox);
    commands(
        ems, ev, [this] { loadEmergency(m_emergencies->currentRow()); },
        [this] { return saveEmergency(); },
        [this, confirmDelete] {
            const int row = m_emergencies->currentRow();
            // Emergencies have no delete check, so the prompt comes first. Only the emergency grid
            // is refreshed, because no table in the schema refers to an emergency.
            if (row < 0 || !confirmDelete())
                return;
            guarded([&] {
                // Column 0 of the emergency grid is EmID.
                m_desk.deleteEmergency(m_emergencies->item(row, 0)->text().toLongLong());
                showEmergencies();
            });
        },
        [this] {
            PreviewReport(this, this->session(), [this] {
                return m_desk.emergenciesReport(this->session(), m_emDay->date());
            });
        });
    auto* eday = new QHBoxLayout;
    m_emDay = dateBox(ems);
    m_emDay->setObjectName(QStringLiteral("dtEmDay"));
    eday->addWidget(new QLabel(QStringLiteral("Date:"), ems));
    eday->addWidget(m_emDay);
    eday->addStretch();
    ev->addLayout(eday);
    m_emergencies = tableGrid(QStringLiteral("grdEmergencies"),
                              {"EmID", "Dat", "RID", "RName", "EmName", "VID", "VName", "EmpName",
                               "ContactNo1", "Details"},
                              ems);
    ev->addWidget(m_emergencies, 1);
    m_pages->addTab(ems, QStringLiteral("Emergency Entertained"));
    connect(m_emergencies, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { loadEmergency(row); });
    // Changing the day refills the emergency grid for that day only.
    connect(m_emDay, &QDateEdit::dateChanged, this, &TransportScreen::showEmergencies);

    // Selects the stored category in the list filled from StaffType; choose adds a bare-id entry
    // when that category is not in the list. Drivers are read only here, so saving a different
    // category changes the driver list only when a new screen is built.
    guarded([&] {
        fillList(m_category, db.exec(QStringLiteral("SELECT TypID, TypeName FROM StaffType"
                                                    " ORDER BY TypID")));
        choose(m_category, m_desk.driverCategory(), QString());
        m_driver->clear();
        for (const auto& [eid, name] : m_desk.drivers())
            m_driver->addItem(QStringLiteral("%1      %2").arg(eid).arg(name), eid);
    });
    // Lists take no typing; Enter moves on.
    m_enterMovesTo = {{m_type, m_regNo},
                      {m_driver, m_saves.at(2)},
                      {m_routeVehicle, m_rname},
                      {m_emVehicle, m_route},
                      {m_route, m_emName}};
    // The filter is installed on every combo box, including m_category and any box without an
    // m_enterMovesTo entry; for those, Enter is swallowed and focus stays where it is.
    for (QComboBox* box : findChildren<QComboBox*>())
        box->installEventFilter(this);
    // clearAll proposes the ids and sets button rights before showLists fills the grids and lists.
    clearAll();
    showLists();
}

bool TransportScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QComboBox*>(watched)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true stops the combo box from receiving the key at all.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (QWidget* next = m_enterMovesTo.value(watched))
                next->setFocus();
            return true;
        }
        // Arrows still choose; printable keys are swallowed.
        return !static_cast<QKeyEvent*>(event)->text().isEmpty() && key != Qt::Key_Tab &&
               key != Qt::Key_Backtab;
    }
    // Other events, and keys on widgets other than combo boxes, go to Screen's own filter.
    return Screen::eventFilter(watched, event);
}

bool TransportScreen::can(Flag flag) const
{
    return session().Rights.has(kTransportSection, flag);
}

// Shows the problem, if any, and returns true only when there is none. Callers chain the result
// with || or use it as a flag, so a problem stops the following step.
bool TransportScreen::run(const std::optional<Problem>& problem)
{
    if (problem)
        showProblem(this, *problem);
    return !problem;
}

void TransportScreen::clearAll()
{
    // A QDateEdit keeps its text in an internal QLineEdit child, and clearing that child would
    // blank the date. Line edits whose parent is a date edit or a combo box are therefore skipped;
    // the dates are reset to today further down.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (!qobject_cast<QDateEdit*>(e->parentWidget()) &&
            !qobject_cast<QComboBox*>(e->parentWidget()))
            e->clear();
    m_details->clear();
    // With every loaded id at 0, a save passes loaded=false for any nonzero shown id, so the next
    // save on each tab inserts.
    m_loadedType = m_loadedVehicle = m_loadedRoute = m_loadedEmergency = 0;
    guarded([&] {
        // Each proposed number can change at save time if the number is taken by then; the save
        // handlers then show the number the desk used.
        m_typeId->setText(QString::number(m_desk.proposed("VehType", "VTID")));
        m_vid->setText(QString::number(m_desk.proposed("Vehicles", "VID")));
        m_rid->setText(QString::number(m_desk.proposed("ActRouts", "RID")));
        m_emid->setText(QString::number(m_desk.proposed("Emergency", "EmID")));
    });
    for (QDateEdit* d : {m_routeDate, m_routeDay, m_emDate, m_emDay})
        d->setDate(Clock::today());
    // The rights are reapplied on every clear, so each button's enabled state always reflects the
    // current session's flags.
    for (QPushButton* b : m_saves)
        b->setEnabled(can(Flag::RSav));
    for (QPushButton* b : m_loads)
        b->setEnabled(can(Flag::REDT));
    for (QPushButton* b : m_deletes)
        b->setEnabled(can(Flag::Rdlt));
    for (QPushButton* b : m_reports)
        b->setEnabled(can(Flag::RRPt));
}

void TransportScreen::showLists()
{
    // showTypes refills the type list, showVehicles refills both vehicle lists, and showRoutes
    // refills "Rout :". Each step runs its own queries, so their order does not matter.
    showTypes();
    showVehicles();
    showRoutes();
    showEmergencies();
}

void TransportScreen::showTypes()
{
    guarded([&] {
        // The same query feeds both the grid and the vehicle-type list, and no grid column is
        // hidden.
        fill(m_types, db().exec(QStringLiteral("SELECT VTID, VTname FROM VehType ORDER BY VTID")),
             {});
        fillList(m_type,
                 db().exec(QStringLiteral("SELECT VTID, VTname FROM VehType ORDER BY VTID")));
    });
}

void TransportScreen::showVehicles()
{
    guarded([&] {
        // Inner joins omit any vehicle whose type or driver has no matching row, so such a vehicle
        // does not appear in the grid. Hidden columns 0 and 6 carry the type and driver ids that
        // loadVehicle passes to choose.
        fill(m_vehicles,
             db().exec(
                 QStringLiteral("SELECT t.VTID, t.VTname, v.VID, v.RegNo, v.VName, s.EmpName, s.EID"
                                " FROM Vehicles v JOIN VehType t ON t.VTID = v.VTID"
                                " JOIN Staff s ON s.EID = v.DrID ORDER BY t.VTID, v.VName")),
             {0, 6});
        // Both vehicle lists are sorted by name, while the grid is sorted by type and then by
        // name.
        for (QComboBox* box : {m_routeVehicle, m_emVehicle})
            fillList(box,
                     db().exec(QStringLiteral("SELECT VID, VName FROM Vehicles ORDER BY VName")));
    });
}

void TransportScreen::showRoutes()
{
    guarded([&] {
        // Only routes dated m_routeDay are shown, newest RID first. Hidden column 0 (RID) is read
        // by the load and delete handlers, and hidden column 9 (VID) is read by loadRoute.
        fill(m_routes,
             db().exec(QStringLiteral(
                           "SELECT r.RID, r.Dat, r.RName, t.VTname, v.VName, v.RegNo, s.EmpName,"
                           " s.ContactNo1, s.ContactNo2, v.VID FROM Vehicles v"
                           " JOIN VehType t ON t.VTID = v.VTID JOIN Staff s ON s.EID = v.DrID"
                           " JOIN ActRouts r ON r.VID = v.VID WHERE r.Dat = ? ORDER BY r.RID DESC"),
                       {m_routeDay->date()}),
             {0, 9});
        // "Rout :" lists today's routes.
        m_route->clear();
        // routesOf is given Clock::today(), not m_routeDay, so moving the grid's day leaves this
        // list unchanged.
        for (const auto& [rid, name] : m_desk.routesOf(Clock::today()))
            m_route->addItem(QStringLiteral("%1      %2").arg(rid).arg(name), rid);
    });
}

void TransportScreen::showEmergencies()
{
    guarded([&] {
        // The inner join to ActRouts omits emergencies whose RID is empty. Hidden columns 2 (RID)
        // and 5 (VID) give loadEmergency the ids for its two lists.
        fill(m_emergencies,
             db().exec(QStringLiteral(
                           "SELECT e.EmID, e.Dat, r.RID, r.RName, e.EmName, v.VID, v.VName,"
                           " s.EmpName, s.ContactNo1, e.Details FROM Emergency e"
                           " JOIN ActRouts r ON r.RID = e.RID JOIN Vehicles v ON v.VID = e.VID"
                           " JOIN Staff s ON s.EID = v.DrID WHERE e.Dat = ? ORDER BY e.EmID DESC"),
                       {m_emDay->date()}),
             {2, 5});
    });
}

bool TransportScreen::saveType()
{
    // For example, suppose the field shows a proposed 7 that another workstation has just taken.
    // loaded is false (m_loadedType is 0), the desk stores the row as 8 and writes 8 back into id,
    // and both the field and m_loadedType become 8. A second Save then passes loaded=true and
    // updates row 8.
    qint64 id = m_typeId->text().toLongLong();
    bool ok = false;
    guarded([&] { ok = run(m_desk.saveType(id, m_typeName->text(), m_loadedType == id)); });
    if (ok) {
        m_typeId->setText(QString::number(id));
        m_loadedType = id;
        showTypes();
    }
    return ok;
}

bool TransportScreen::saveVehicle()
{
    // The fields follow Vehicle's member order: id, type, regNo, name, driver. An empty list gives
    // 0 through idOf.
    TransportDesk::Vehicle v{m_vid->text().toLongLong(), idOf(m_type), m_regNo->text(),
                             m_vname->text(), idOf(m_driver)};
    bool ok = false;
    // loaded is true only while the shown VID equals the one last loaded or saved; the desk may
    // change v.id when it inserts.
    guarded([&] { ok = run(m_desk.saveVehicle(v, m_loadedVehicle == v.id)); });
    if (ok) {
        m_vid->setText(QString::number(v.id));
        m_loadedVehicle = v.id;
        showVehicles();
    }
    return ok;
}

bool TransportScreen::saveRoute()
{
    // The route's vehicle comes from the entry list, and its date from the entry box rather than
    // the grid's day.
    TransportDesk::Route r{m_rid->text().toLongLong(), m_routeDate->date(), idOf(m_routeVehicle),
                           m_rname->text()};
    bool ok = false;
    // Same pattern as saveVehicle. After the save, the grid shows m_routeDay, which may differ
    // from the date just saved.
    guarded([&] { ok = run(m_desk.saveRoute(r, m_loadedRoute == r.id)); });
    if (ok) {
        m_rid->setText(QString::number(r.id));
        m_loadedRoute = r.id;
        showRoutes();
    }
    return ok;
}

bool TransportScreen::saveEmergency()
{
    // The route id comes from "Rout :", which holds today's routes plus any older route that
    // loadEmergency added through choose.
    TransportDesk::Emergency e{m_emid->text().toLongLong(),
                               m_emDate->date(),
                               idOf(m_emVehicle),
                               idOf(m_route),
                               m_emName->text(),
                               m_details->toPlainText()};
    bool ok = false;
    // Same pattern as saveVehicle; only the emergency grid is refreshed.
    guarded([&] { ok = run(m_desk.saveEmergency(e, m_loadedEmergency == e.id)); });
    if (ok) {
        m_emid->setText(QString::number(e.id));
        m_loadedEmergency = e.id;
        showEmergencies();
    }
    return ok;
}

void TransportScreen::loadVehicle(int row)
{
    // Loading needs the edit right, the same flag that enables the load buttons, so double-clicks
    // are blocked without it as well.
    if (!can(Flag::REDT) || row < 0)
        return;
    // Columns are read from the hidden ones too: VID in 2, type id and name in 0 and 1, driver id
    // and name in 6 and 5.
    const auto cell = [&](int c) { return m_vehicles->item(row, c)->text(); };
    m_vid->setText(cell(2));
    choose(m_type, cell(0).toLongLong(), cell(1));
    m_regNo->setText(cell(3));
    m_vname->setText(cell(4));
    choose(m_driver, cell(6).toLongLong(), cell(5));
    // Recording the id here is what turns the next Save into an update.
    m_loadedVehicle = cell(2).toLongLong();
}

void TransportScreen::loadRoute(int row)
{
    if (!can(Flag::REDT) || row < 0)
        return;
    const auto cell = [&](int c) { return m_routes->item(row, c)->text(); };
    m_rid->setText(cell(0));
    // The grid text is parsed with the same format fill wrote it in.
    m_routeDate->setDate(QDate::fromString(cell(1), QStringLiteral("dd-MMM-yyyy")));
    choose(m_routeVehicle, cell(9).toLongLong(), cell(4));
    m_rname->setText(cell(2));
    m_loadedRoute = cell(0).toLongLong();
}

void TransportScreen::loadEmergency(int row)
{
    if (!can(Flag::REDT) || row < 0)
        return;
    const auto cell = [&](int c) { return m_emergencies->item(row, c)->text(); };
    m_emid->setText(cell(0));
    m_emDate->setDate(QDate::fromString(cell(1), QStringLiteral("dd-MMM-yyyy")));
    // The vehicle id comes from hidden column 5 and its name from column 6.
    choose(m_emVehicle, cell(5).toLongLong(), cell(6));
    // An older emergency keeps its own route, though "Rout :" lists today's.
    choose(m_route, cell(2).toLongLong(), cell(3));
    m_emName->setText(cell(4));
    m_details->setPlainText(cell(9));
    // The next Save updates this emergency while its id stays shown.
    m_loadedEmergency = cell(0).toLongLong();
}

void registerTransportScreens(ScreenRegistry& registry)
{
    // Each call to the factory creates a new screen with no parent.
    registry.add(ScreenId::Transport,
                 [](Database& db, Session& s) -> QWidget* { return new TransportScreen(db, s); });
}

} // namespace wdx
