/*
 * Maintains room types, rooms and beds, one tab each, with the fields in a fixed frame and the
 * list beside them. Save, Delete and Report act on the current tab through m_service.
 * m_loadedType, m_loadedRoom and m_loadedBed hold the key of the row being edited, where 0 or an
 * empty key means a new row. A double-click or a successful save sets the key; Clear, a number
 * typed by hand or a new type or room choice resets it. m_loading mutes the combo handlers while
 * lists are refilled in code, so a refill cannot overwrite the number being edited.
 */
#include "RoomsBasicsScreen.h"

#include "GridModel.h"
#include "PatientsScreens.h"
#include "Prompt.h"
#include "Routines.h"
#include "Session.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace wdx {

namespace {

// A maxWidth of 0 leaves the width unlimited.
QLineEdit* edit(const QString& name, int maxWidth = 0)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    if (maxWidth > 0)
        e->setMaximumWidth(maxWidth);
    return e;
}

QComboBox* choice(const QString& name)
{
    // A closed list: typing into it is refused.
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->setEditable(false);
    c->setMinimumWidth(200);
    return c;
}

// A list grid given a minimum size so each tab's list stays readable.
QTableView* grid(const QString& name)
{
    QTableView* g = listGrid(name);
    g->setMinimumSize(460, 340);
    return g;
}

// One tab: the fields in a frame on the left, the list on the right.
QWidget* page(const QList<QPair<QString, QWidget*>>& fields, QTableView* list)
{
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(10);
    for (const auto& [caption, field] : fields)
        form->addRow(caption, field);
    auto* frame = new QGroupBox;
    auto* frameRows = new QVBoxLayout(frame);
    frameRows->addLayout(form);
    // The stretch keeps the rows at the top of the frame.
    frameRows->addStretch();
    frame->setFixedWidth(330);
    auto* w = new QWidget;
    auto* columns = new QHBoxLayout(w);
    columns->addWidget(frame);
    // The list takes all the width the fixed 330-pixel frame leaves.
    columns->addWidget(list, 1);
    return w;
}


// Items are matched on their data; an id not in the list gives findData -1, which leaves the combo
// with no current item.
void choose(QComboBox* list, qint64 id)
{
    list->setCurrentIndex(list->findData(id));
}

} // namespace

RoomsBasicsScreen::RoomsBasicsScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_service(db, session)
{
    setWindowTitle(QStringLiteral("Rooms Basics"));
    setObjectName(QStringLiteral("RoomsBasics"));
    setProperty("opensMaximised", false);

    m_typeId = edit(QStringLiteral("typeId"), 90);
    // The id and charge fields accept digits only.
    ApplyKeyFilter(m_typeId, KeyFilter::Digits);
    m_typeName = edit(QStringLiteral("typeName"));
    m_typesGrid = grid(QStringLiteral("typesGrid"));

    m_roomId = edit(QStringLiteral("roomId"), 90);
    ApplyKeyFilter(m_roomId, KeyFilter::Digits);
    m_roomName = edit(QStringLiteral("roomName"));
    m_roomType = choice(QStringLiteral("roomType"));
    m_charges = edit(QStringLiteral("charges"), 120);
    ApplyKeyFilter(m_charges, KeyFilter::Digits);
    m_roomsGrid = grid(QStringLiteral("roomsGrid"));

    m_bedId = edit(QStringLiteral("bedId"), 90);
    ApplyKeyFilter(m_bedId, KeyFilter::Digits);
    m_bedName = edit(QStringLiteral("bedName"));
    m_bedType = choice(QStringLiteral("bedRoomType"));
    m_bedRoom = choice(QStringLiteral("bedRoom"));
    m_bedsGrid = grid(QStringLiteral("bedsGrid"));

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->addTab(page({{QStringLiteral("Type ID:"), m_typeId},
                         {QStringLiteral("Room Type Name:"), m_typeName}},
                        m_typesGrid),
                   QStringLiteral("Room Types"));
    m_tabs->addTab(page({{QStringLiteral("Room Type:"), m_roomType},
                         {QStringLiteral("Room ID:"), m_roomId},
                         {QStringLiteral("Room Name:"), m_roomName},
                         {QStringLiteral("Daily Charges:"), m_charges}},
                        m_roomsGrid),
                   QStringLiteral("Rooms"));
    m_tabs->addTab(page({{QStringLiteral("Room Type:"), m_bedType},
                         {QStringLiteral("Room Name:"), m_bedRoom},
                         {QStringLiteral("Bed ID:"), m_bedId},
                         {QStringLiteral("Bed Name:"), m_bedName}},
                        m_bedsGrid),
                   QStringLiteral("Beds"));

    m_report = commandButton(QStringLiteral("&Report"), QStringLiteral("report"));
    m_save = commandButton(QStringLiteral("Save"), QStringLiteral("save"));
    m_clear = commandButton(QStringLiteral("Clear"), QStringLiteral("clear"));
    m_delete = commandButton(QStringLiteral("Delete"), QStringLiteral("delete"));
    m_close = commandButton(QStringLiteral("Close"), QStringLiteral("close"));
    auto* commands = commandRow({m_report}, {m_save, m_clear, m_delete, m_close});

    auto* panel = new QWidget;
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(m_tabs);
    rows->addLayout(commands);
    placeCentred(this, panel, 960);

    for (QLineEdit* e : {m_typeName, m_roomName, m_charges, m_bedName})
        e->setProperty("enterCommand", QStringLiteral("save"));
    connect(m_save, &QPushButton::clicked, this, &RoomsBasicsScreen::save);
    connect(m_clear, &QPushButton::clicked, this, &RoomsBasicsScreen::ClearAll);
    connect(m_delete, &QPushButton::clicked, this, &RoomsBasicsScreen::remove);
    connect(m_report, &QPushButton::clicked, this, &RoomsBasicsScreen::report);
    connect(m_close, &QPushButton::clicked, this, &Screen::closeScreen);
    for (QTableView* g : {m_typesGrid, m_roomsGrid, m_bedsGrid})
        connect(g, &QTableView::doubleClicked, this, &RoomsBasicsScreen::editRow);
    // Choosing a room type proposes that type's next room number and forgets any loaded room.
    connect(m_roomType, &QComboBox::currentIndexChanged, this, &RoomsBasicsScreen::roomTypeChosen);
    // A new bed type refills the bed tab's rooms, which in turn proposes a fresh bed number.
    connect(m_bedType, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading)
            guarded([&] { fillBedRooms(); });
    });
    connect(m_bedRoom, &QComboBox::currentIndexChanged, this, &RoomsBasicsScreen::bedRoomChosen);
    // A number typed by hand starts a new row under that number.
    connect(m_typeId, &QLineEdit::textEdited, this, [this] { m_loadedType = 0; });
    // An empty RoomKey marks the room as new.
    connect(m_roomId, &QLineEdit::textEdited, this, [this] { m_loadedRoom = {}; });
    connect(m_bedId, &QLineEdit::textEdited, this, [this] { m_loadedBed = 0; });
    applyFormBehaviour(this);

    // Types load first because they fill the type combos that the beds' room list and the proposed
    // room number read. ClearAll then proposes every number.
    guarded([&] {
        fillTypes();
        fillRooms();
        fillBeds();
    });
    ClearAll();
    m_tabs->setCurrentIndex(TypesTab);
}

// Re-applied by each ClearAll. The edit right is checked in editRow instead.
void RoomsBasicsScreen::applyRights()
{
    const RightsTable& r = session().Rights;
    m_save->setEnabled(r.has(MasterRights::Section, Flag::RSav));
    m_delete->setEnabled(r.has(MasterRights::Section, Flag::Rdlt));
    m_report->setEnabled(r.has(MasterRights::Section, Flag::RRPt));
}

void RoomsBasicsScreen::fillTypes()
{
    const ListQuery q = RoomsService::typesQuery();
    FillGrid(db(), q.sql, q.params, m_typesGrid);
    setColumnTwips(m_typesGrid, {1000, 4000});
    // The combo selections are saved before the refill and restored after it; an id of 0 or less
    // is not restored. The index changes this causes are muted.
    m_loading = true;
    const qint64 roomType = SelectedId(m_roomType), bedType = SelectedId(m_bedType);
    FillList(db(), q.sql, q.params, m_roomType, true, false);
    FillList(db(), q.sql, q.params, m_bedType, true, false);
    if (roomType > 0)
        choose(m_roomType, roomType);
    if (bedType > 0)
        choose(m_bedType, bedType);
    m_loading = false;
    // Called after m_loading is cleared, so the bed tab's room list follows the restored bed type
    // and bedRoomChosen proposes a new bed number, which also drops any loaded bed.
    fillBedRooms();
}

void RoomsBasicsScreen::fillRooms()
{
    const ListQuery q = RoomsService::roomsQuery();
    FillGrid(db(), q.sql, q.params, m_roomsGrid);
    // editRow and remove read the type from column 0, the room id from column 2, the name from 3
    // and the charges from 4.
    setColumnTwips(m_roomsGrid, {0, 2270, 960, 2200, 900});
}

void RoomsBasicsScreen::fillBeds()
{
    const ListQuery q = RoomsService::bedsQuery();
    FillGrid(db(), q.sql, q.params, m_bedsGrid);
    // editRow and remove read the type from column 0, the room from 2, the bed id from 4 and the
    // name from 5.
    setColumnTwips(m_bedsGrid, {0, 1785, 0, 1620, 540, 2150});
}

void RoomsBasicsScreen::fillBedRooms()
{
    const ListQuery q = RoomsService::roomsOfTypeQuery(SelectedId(m_bedType));
    m_loading = true;
    FillList(db(), q.sql, q.params, m_bedRoom, true, false);
    m_loading = false;
    // Called by hand because the index changes during the refill were muted.
    bedRoomChosen();
}

void RoomsBasicsScreen::roomTypeChosen()
{
    if (m_loading)
        return;
    guarded([&] {
        m_loadedRoom = {};
        // The proposed number depends on the chosen room type.
        m_roomId->setText(QString::number(m_service.nextRoomNumber(SelectedId(m_roomType))));
    });
}

void RoomsBasicsScreen::bedRoomChosen()
{
    if (m_loading)
        return;
    guarded([&] {
        m_loadedBed = 0;
        // The bed number does not depend on the chosen room.
        m_bedId->setText(QString::number(m_service.nextBedNumber()));
    });
}

void RoomsBasicsScreen::ClearAll()
{
    guarded([&] {
        // With all three keys cleared, the next save on any tab adds a row.
        m_loadedType = 0;
        m_loadedRoom = {};
        m_loadedBed = 0;
        for (QLineEdit* e : {m_typeName, m_roomName, m_charges, m_bedName})
            e->clear();
        m_typeId->setText(QString::number(m_service.nextTypeNumber()));
        m_roomId->setText(QString::number(m_service.nextRoomNumber(SelectedId(m_roomType))));
        m_bedId->setText(QString::number(m_service.nextBedNumber()));
        applyRights();
    });
}

QTableView* RoomsBasicsScreen::currentGrid() const
{
    switch (m_tabs->currentIndex()) {
    case RoomsTab:
        return m_roomsGrid;
    case BedsTab:
        return m_bedsGrid;
    default:
        return m_typesGrid;
    }
}

void RoomsBasicsScreen::save()
{
    guarded([&] {
        switch (m_tabs->currentIndex()) {
        case TypesTab: {
            // An empty id field gives 0.
            RoomType t{m_typeId->text().toLongLong(), m_typeName->text()};
            // On success the form takes t.id as the loaded key, so pressing Save again updates
            // that row instead of adding one.
            if (auto problem = m_service.saveType(t, m_loadedType)) {
                showProblem(this, *problem);
                return;
            }
            m_loadedType = t.id;
            m_typeId->setText(QString::number(t.id));
            // Also refills the type combos on the other two tabs.
            fillTypes();
            return;
        }
        case RoomsTab: {
            Room r{SelectedId(m_roomType), m_roomId->text().toLongLong(), m_roomName->text(),
                   m_charges->text()};
            if (auto problem = m_service.saveRoom(r, m_loadedRoom)) {
                showProblem(this, *problem);
                return;
            }
            m_loadedRoom = {r.typeId, r.id};
            m_roomId->setText(QString::number(r.id));
            // A blank charge is shown as "0" after the save.
            if (m_charges->text().trimmed().isEmpty())
                m_charges->setText(QStringLiteral("0"));
            // The beds grid and the bed tab's room list are refilled too, because both show rooms.
            fillRooms();
            fillBeds();
            fillBedRooms();
            return;
        }
        case BedsTab: {
            Bed b{SelectedId(m_bedType), SelectedId(m_bedRoom), m_bedId->text().toLongLong(),
                  m_bedName->text()};
            if (auto problem = m_service.saveBed(b, m_loadedBed)) {
                showProblem(this, *problem);
                return;
            }
            m_loadedBed = b.id;
            m_bedId->setText(QString::number(b.id));
            fillBeds();
            return;
        }
        }
    });
}

void RoomsBasicsScreen::editRow(const QModelIndex& index)
{
    // Without the edit right, a double-click does nothing.
    if (!session().Rights.has(MasterRights::Section, Flag::REDT) || !index.isValid())
        return;
    // Only a GridModel can be read by column; any other model is ignored.
    auto* model = qobject_cast<const GridModel*>(index.model());
    if (!model)
        return;
    const int row = index.row();
    // Kept set for the whole fill so that the combo changes do not propose new numbers over the
    // loaded row. It is cleared once guarded returns.
    m_loading = true;
    guarded([&] {
        if (model == m_typesGrid->model()) {
            m_loadedType = model->value(row, 0).toLongLong();
            m_typeId->setText(QString::number(m_loadedType));
            m_typeName->setText(model->value(row, 1).toString());
        } else if (model == m_roomsGrid->model()) {
            m_loadedRoom = {model->value(row, 0).toLongLong(), model->value(row, 2).toLongLong()};
            choose(m_roomType, m_loadedRoom.typeId);
            m_roomId->setText(QString::number(m_loadedRoom.id));
            m_roomName->setText(model->value(row, 3).toString());
            // Shown without decimals; 1500.75 appears as "1501".
            m_charges->setText(QString::number(model->value(row, 4).toDouble(), 'f', 0));
        } else if (model == m_bedsGrid->model()) {
            choose(m_bedType, model->value(row, 0).toLongLong());
            // Filled directly for the row's type because the bed-type handler is muted while
            // loading.
            const ListQuery q = RoomsService::roomsOfTypeQuery(model->value(row, 0).toLongLong());
            FillList(db(), q.sql, q.params, m_bedRoom, true, false);
            choose(m_bedRoom, model->value(row, 2).toLongLong());
            m_loadedBed = model->value(row, 4).toLongLong();
            m_bedId->setText(QString::number(m_loadedBed));
            m_bedName->setText(model->value(row, 5).toString());
        }
    });
    m_loading = false;
}

void RoomsBasicsScreen::remove()
{
    QTableView* g = currentGrid();
    const int row = selectedRow(g);
    auto* model = qobject_cast<GridModel*>(g->model());
    // With nothing selected, Delete does nothing.
    if (row < 0 || !model)
        return;
    const int tab = m_tabs->currentIndex();
    const qint64 type = model->value(row, 0).toLongLong();
    // On the types tab the room part is 0, and the bed is read only on the beds tab.
    const RoomKey room{type, tab == TypesTab ? 0 : model->value(row, 2).toLongLong()};
    const qint64 bed = tab == BedsTab ? model->value(row, 4).toLongLong() : 0;
    guarded([&] {
        // Refusals are checked before the question, so the user is asked only when the delete may
        // go ahead. removeType, removeRoom and removeBed can still refuse afterwards.
        std::optional<Problem> refusal = tab == TypesTab  ? m_service.checkRemoveType(type)
                                         : tab == RoomsTab ? m_service.checkRemoveRoom(room)
                                                           : m_service.checkRemoveBed(type, room.id, bed);
        if (refusal) {
            showProblem(this, *refusal);
            return;
        }
        if (!Prompt::current().ask(QStringLiteral("Do you want to delete this record?"),
                                   QStringLiteral("Delete")))
            return;
        refusal = tab == TypesTab  ? m_service.removeType(type)
                  : tab == RoomsTab ? m_service.removeRoom(room)
                                    : m_service.removeBed(type, room.id, bed);
        if (refusal) {
            showProblem(this, *refusal);
            return;
        }
        if (tab == TypesTab)
            fillTypes();
        else if (tab == RoomsTab)
            fillRooms();
        else
            fillBeds();
        // Refilled after every delete, since the removed row may have been a type or room that the
        // bed tab lists.
        fillBedRooms();
    });
}

void RoomsBasicsScreen::report()
{
    switch (m_tabs->currentIndex()) {
    case TypesTab:
        // Room types reuse the grid's query; rooms and beds have their own report queries.
        showMasterListReport(this, QStringLiteral("rptRoomTypes"), RoomsService::typesQuery());
        break;
    case RoomsTab:
        showMasterListReport(this, QStringLiteral("rptRooms"), RoomsService::roomsReportQuery());
        break;
    default:
        showMasterListReport(this, QStringLiteral("rptBeds"), RoomsService::bedsReportQuery());
        break;
    }
}

} // namespace wdx
