/*
 * Builds the Qt screens of the equipment store and registers them. EquipmentStoreScreen edits
 * sections and equipment on two tabs and prints stock reports on a third. A double-clicked grid
 * row loads into the fields, EquipmentMasters checks and saves, and each change ends by re-reading
 * the lists. EquipmentVoucherScreen serves all four voucher kinds with one layout: lines found by
 * code gather in the entry grid until saved, a View tab browses saved vouchers, and a Reports tab
 * builds a filter. Its state runs New, then Unsaved once a line is added, then Saved, which blocks
 * further lines until Clear.
 */
#include "EquipmentScreens.h"

#include "Clock.h"
#include "Database.h"
#include "Prompt.h"
#include "ReportOutput.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "TableGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace wdx {

namespace {

// Writes the cells into columns 0 onward of a row that already exists; callers set the row count
// first.
void setRow(QTableWidget* g, int row, const QStringList& cells)
{
    for (int c = 0; c < cells.size(); ++c)
        g->setItem(row, c, new QTableWidgetItem(cells.at(c)));
}

// Accepts at most nine digits, so the text is empty or below one billion and toInt or toLongLong
// never overflows; empty text reads as 0.
QLineEdit* digits(const QString& name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), e));
    return e;
}

// Section lists show "id   name"; the id is the entry's leading number, whatever its length.
void fillSections(QComboBox* box, const QList<QPair<int, QString>>& sections, bool withAll)
{
    box->clear();
    // The All Sections entry carries -1 as its data, which a report filter then receives as the
    // section.
    if (withAll)
        box->addItem(QStringLiteral("-1   All Sections"), -1);
    for (const auto& [id, name] : sections)
        box->addItem(QStringLiteral("%1   %2").arg(id).arg(name), id);
    // With no sections and no All entry the box has nothing to select and stays at index -1, which
    // the store's Report button checks.
    box->setCurrentIndex(0);
}

// The button is parented to the page, which owns it, and is added to the given row layout.
QPushButton* button(const QString& caption, QLayout* row, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    row->addWidget(b);
    return b;
}

} // namespace

// ---- the store -------------------------------------------------------------------------------

EquipmentStoreScreen::EquipmentStoreScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_masters(db)
{
    setObjectName(QStringLiteral("EquipmentStore"));
    setWindowTitle(QStringLiteral("Equipment Store"));
    auto* root = new QVBoxLayout(this);
    // The tab order is fixed: 0 Sections, 1 Equipment Details, 2 Reports. showEvent picks tabs by
    // these indexes.
    m_pages = new QTabWidget(this);
    root->addWidget(m_pages);

    // Sections
    auto* sections = new QWidget(m_pages);
    auto* sv = new QVBoxLayout(sections);
    m_sections = tableGrid(QStringLiteral("grdSections"), {"ScID", "Sectionname"}, sections);
    sv->addWidget(m_sections, 1);
    auto* sf = new QGridLayout;
    // The id field takes digits only; clearAll fills it with the proposed next id.
    m_sectionId = digits(QStringLiteral("txtSectionID"), sections);
    m_sectionName = new QLineEdit(sections);
    m_sectionName->setObjectName(QStringLiteral("txtSectionName"));
    sf->addWidget(new QLabel(QStringLiteral("Section ID:"), sections), 0, 0);
    sf->addWidget(m_sectionId, 0, 1);
    sf->addWidget(new QLabel(QStringLiteral("Section Name:"), sections), 1, 0);
    sf->addWidget(m_sectionName, 1, 1);
    sv->addLayout(sf);
    auto* sb = new QHBoxLayout;
    sb->addStretch();
    connect(button(QStringLiteral("Save"), sb, sections), &QPushButton::clicked, this,
            [this] { saveSection(); });
    // Clear refills the proposed ids and reloads the lists, then puts the cursor on the name,
    // since the id is already proposed.
    connect(button(QStringLiteral("Clear"), sb, sections), &QPushButton::clicked, this, [this] {
        clearAll();
        m_sectionName->setFocus();
    });
    connect(button(QStringLiteral("Delete"), sb, sections), &QPushButton::clicked, this,
            &EquipmentStoreScreen::deleteSection);
    connect(button(QStringLiteral("Close"), sb, sections), &QPushButton::clicked, this,
            &Screen::closeScreen);
    sv->addLayout(sb);
    m_pages->addTab(sections, QStringLiteral("Sections"));

    // Equipment details
    auto* equipment = new QWidget(m_pages);
    auto* ev = new QVBoxLayout(equipment);
    m_equipment =
        tableGrid(QStringLiteral("grdEquipment"), {"FID", "FAName", "FDesc", "Qty"}, equipment);
    ev->addWidget(m_equipment, 1);
    auto* ef = new QGridLayout;
    m_equipmentId = digits(QStringLiteral("txtEquipmentID"), equipment);
    m_equipmentName = new QLineEdit(equipment);
    m_equipmentName->setObjectName(QStringLiteral("txtEquipmentName"));
    m_description = new QLineEdit(equipment);
    m_description->setObjectName(QStringLiteral("txtDescription"));
    ef->addWidget(new QLabel(QStringLiteral("Equipment ID:"), equipment), 0, 0);
    ef->addWidget(m_equipmentId, 0, 1);
    ef->addWidget(new QLabel(QStringLiteral("Equipment Name:"), equipment), 1, 0);
    ef->addWidget(m_equipmentName, 1, 1);
    ef->addWidget(new QLabel(QStringLiteral("Description:"), equipment), 2, 0);
    ef->addWidget(m_description, 2, 1);
    ev->addLayout(ef);
    auto* eb = new QHBoxLayout;
    eb->addStretch();
    connect(button(QStringLiteral("Report"), eb, equipment), &QPushButton::clicked, this, [this] {
        // PreviewReport receives a function that builds the report, not a finished report, so the
        // report is built only when PreviewReport calls it.
        PreviewReport(this, this->session(),
                      [this] { return m_masters.equipmentsReport(this->session()); });
    });
    connect(button(QStringLiteral("Save"), eb, equipment), &QPushButton::clicked, this,
            [this] { saveEquipment(); });
    connect(button(QStringLiteral("Clear"), eb, equipment), &QPushButton::clicked, this, [this] {
        clearAll();
        m_equipmentName->setFocus();
    });
    connect(button(QStringLiteral("Delete"), eb, equipment), &QPushButton::clicked, this,
            &EquipmentStoreScreen::deleteEquipment);
    connect(button(QStringLiteral("Close"), eb, equipment), &QPushButton::clicked, this,
            &Screen::closeScreen);
    ev->addLayout(eb);
    m_pages->addTab(equipment, QStringLiteral("Equipment Details"));

    // Reports
    auto* reports = new QWidget(m_pages);
    auto* rv = new QVBoxLayout(reports);
    auto* frame = new QGroupBox(QStringLiteral("Stock of Section"), reports);
    auto* rr = new QHBoxLayout(frame);
    rr->addWidget(new QLabel(QStringLiteral("Section:"), frame));
    m_reportSection = new QComboBox(reports);
    m_reportSection->setObjectName(QStringLiteral("cmbReportSection"));
    m_reportSection->setMinimumWidth(240);
    rr->addWidget(m_reportSection);
    connect(button(QStringLiteral("Report"), rr, reports), &QPushButton::clicked, this, [this] {
        // Index -1 means the box is empty, so no report is made without a section.
        if (m_reportSection->currentIndex() < 0)
            return;
        const qint64 id = m_reportSection->currentData().toLongLong();
        // The name is the text after the first three-space gap, e.g. 12   Ward A gives Ward A; the
        // id comes from the item data instead.
        const QString name = m_reportSection->currentText().section(QStringLiteral("   "), 1);
        PreviewReport(this, this->session(),
                      [&] { return m_masters.sectionReport(this->session(), id, name); });
    });
    rr->addStretch();
    rv->addWidget(frame);
    rv->addStretch();
    auto* rb = new QHBoxLayout;
    rb->addStretch();
    connect(button(QStringLiteral("Close"), rb, reports), &QPushButton::clicked, this,
            &Screen::closeScreen);
    rv->addLayout(rb);
    m_pages->addTab(reports, QStringLiteral("Reports"));

    // Ids are locked on leaving and unlocked by a double-click.
    for (QLineEdit* id : {m_sectionId, m_equipmentId})
        id->installEventFilter(this);
    connect(m_sections, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // Loading a row sets the loaded flag, which is passed to saveSection together with the
        // field values.
        m_sectionId->setText(m_sections->item(row, 0)->text());
        m_sectionName->setText(m_sections->item(row, 1)->text());
        m_sectionLoaded = true;
    });
    connect(m_equipment, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        m_equipmentId->setText(m_equipment->item(row, 0)->text());
        m_equipmentName->setText(m_equipment->item(row, 1)->text());
        m_description->setText(m_equipment->item(row, 2)->text());
        m_equipmentLoaded = true;
    });
    // Runs last because it touches fields on every tab and fills the grids.
    clearAll();
}

void EquipmentStoreScreen::showEvent(QShowEvent* event)
{
    // A caller may set the page property before showing the screen: Equipments selects tab 1,
    // Sections selects tab 0, and anything else keeps the current tab.
    const QString page = property("page").toString();
    if (page == QLatin1String("Equipments"))
        m_pages->setCurrentIndex(1);
    else if (page == QLatin1String("Sections"))
        m_pages->setCurrentIndex(0);
    // The property is cleared so that a later show without it keeps whatever tab was left open.
    setProperty("page", QVariant());
    Screen::showEvent(event);
}

bool EquipmentStoreScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Only the two id fields are installed on this filter here, so any line edit seen here is one
    // of them.
    auto* id = qobject_cast<QLineEdit*>(watched);
    if (id && event->type() == QEvent::FocusOut)
        id->setReadOnly(true);
    if (id && event->type() == QEvent::MouseButtonDblClick)
        id->setReadOnly(false);
    // Events are never consumed, so the field still handles the double-click itself.
    return Screen::eventFilter(watched, event);
}

void EquipmentStoreScreen::showLists()
{
    // The section grid is sized once from the list; equipment rows are appended one by one because
    // the query's row count is not known in advance.
    guarded([&] {
        const auto sections = m_masters.sections();
        m_sections->setRowCount(int(sections.size()));
        for (int r = 0; r < sections.size(); ++r)
            setRow(m_sections, r, {QString::number(sections.at(r).first), sections.at(r).second});
        fillSections(m_reportSection, sections, false);
        QSqlQuery q =
            db().exec(QStringLiteral("SELECT FID, FAName, FDesc, Qty FROM EQAssets ORDER BY FID"));
        // Emptying the grid first drops the rows left from the previous load.
        m_equipment->setRowCount(0);
        while (q.next()) {
            const int r = m_equipment->rowCount();
            m_equipment->insertRow(r);
            setRow(m_equipment, r,
                   {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toString()});
        }
    });
}

void EquipmentStoreScreen::clearAll()
{
    // Both tabs are cleared whichever Clear was pressed, and the loaded flags are reset so the
    // next save passes false.
    for (QLineEdit* e : {m_sectionId, m_sectionName, m_equipmentId, m_equipmentName, m_description})
        e->clear();
    m_sectionLoaded = m_equipmentLoaded = false;
    guarded([&] {
        // The proposed ids come from EquipmentMasters and replace the empty text set above.
        m_sectionId->setText(QString::number(m_masters.proposedSection()));
        m_equipmentId->setText(QString::number(m_masters.proposedEquipment()));
    });
    showLists();
}

bool EquipmentStoreScreen::saveSection()
{
    qint64 id = m_sectionId->text().toLongLong();
    bool ok = false;
    guarded([&] {
        // saveSection returns a problem to show, or nothing on success. ok is set only when the
        // lambda runs to its end, so a problem or an early exit leaves it false.
        if (const auto p = m_masters.saveSection(id, m_sectionName->text(), m_sectionLoaded)) {
            showProblem(this, *p);
            return;
        }
        ok = true;
    });
    if (ok) {
        // The id is written back as it stands after the call, and the record is marked loaded so a
        // second Save passes true.
        m_sectionId->setText(QString::number(id));
        m_sectionLoaded = true;
        showLists();
    }
    return ok;
}

bool EquipmentStoreScreen::saveEquipment()
{
    qint64 id = m_equipmentId->text().toLongLong();
    bool ok = false;
    guarded([&] {
        if (const auto p = m_masters.saveEquipment(id, m_equipmentName->text(),
                                                   m_description->text(), m_equipmentLoaded)) {
            showProblem(this, *p);
            return;
        }
        ok = true;
    });
    if (ok) {
        m_equipmentId->setText(QString::number(id));
        m_equipmentLoaded = true;
        showLists();
    }
    return ok;
}

void EquipmentStoreScreen::deleteSection()
{
    const qint64 id = m_sectionId->text().toLongLong();
    guarded([&] {
        // canDeleteSection is checked before the prompt, so the user is asked only about sections
        // it allows; a refusal returns without deleting.
        if (!m_masters.canDeleteSection(id) ||
            !Prompt::current().ask(QStringLiteral("Do you want to delete this record?"),
                                   QStringLiteral("Delete"), true))
            return;
        m_masters.deleteSection(id);
        // clearAll proposes new ids and reloads the lists without the deleted row.
        clearAll();
    });
}

void EquipmentStoreScreen::deleteEquipment()
{
    const qint64 id = m_equipmentId->text().toLongLong();
    guarded([&] {
        // Same order as for sections: permission check, confirmation, delete, then reload.
        if (!m_masters.canDeleteEquipment(id) ||
            !Prompt::current().ask(QStringLiteral("Do you want to delete this record?"),
                                   QStringLiteral("Delete"), true))
            return;
        m_masters.deleteEquipment(id);
        clearAll();
    });
}

// ---- vouchers --------------------------------------------------------------------------------

EquipmentVoucherScreen::EquipmentVoucherScreen(Database& db, Session& session, EqVoucher kind,
                                               QWidget* parent)
    : Screen(db, session, parent), m_desk(db, kind)
{
    const EquipmentVoucherKind& k = m_desk.kind();
    setObjectName(k.table + QStringLiteral("Screen"));
    setWindowTitle(k.title);
    auto* root = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    root->addWidget(m_pages);

    // Entry
    auto* entry = new QWidget(m_pages);
    auto* v = new QVBoxLayout(entry);
    auto* head = new QGridLayout;
    m_number = new QLabel(entry);
    m_number->setObjectName(QStringLiteral("lblID"));
    m_dateLabel = new QLabel(entry);
    head->addWidget(new QLabel(QStringLiteral("ID:"), entry), 0, 0);
    head->addWidget(m_number, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Date:"), entry), 0, 2);
    head->addWidget(m_dateLabel, 0, 3);
    // Kinds without a section never create the combo; the code treats a null m_section as no
    // section, and section() then gives 0.
    if (k.hasSection()) {
        m_section = new QComboBox(entry);
        m_section->setObjectName(QStringLiteral("cmbSection"));
        m_section->setMinimumWidth(240);
        head->addWidget(new QLabel(k.sectionCaption, entry), 1, 0);
        head->addWidget(m_section, 1, 1, 1, 3);
    }
    head->setColumnStretch(4, 1);
    v->addLayout(head);
    auto* line = new QGridLayout;
    // S.No is display only: it shows the next line number, or the number of the line being edited.
    m_sno = new QLineEdit(entry);
    m_sno->setReadOnly(true);
    m_sno->setMaximumWidth(50);
    m_code = new QLineEdit(entry);
    m_code->setObjectName(QStringLiteral("txtCode"));
    m_code->setMaximumWidth(120);
    m_name = new QLineEdit(entry);
    m_name->setObjectName(QStringLiteral("txtName"));
    // The name is filled only by a code lookup, and addLine refuses a line while it is empty, so
    // every line has a found equipment.
    m_name->setReadOnly(true);
    m_qty = digits(QStringLiteral("txtQty"), entry);
    m_qty->setMaximumWidth(90);
    const QStringList captions{"S.No", "Code", "Equipment Name", "Quantity"};
    const QList<QLineEdit*> fields{m_sno, m_code, m_name, m_qty};
    for (int i = 0; i < fields.size(); ++i) {
        line->addWidget(new QLabel(captions.at(i), entry), 0, i);
        line->addWidget(fields.at(i), 1, i);
    }
    v->addLayout(line);
    auto* middle = new QHBoxLayout;
    m_grid = tableGrid(QStringLiteral("grdLines"), {"SNo", "Code", "Item Name", "Qty"}, entry);
    // A hidden pick list beside the lines, shown when a code search matches several equipments.
    m_choice = tableGrid(QStringLiteral("grdChoice"), {"FID", "FAName", "FDesc", "Qty"}, entry);
    m_choice->hide();
    for (QTableWidget* g : {m_grid, m_choice}) {
        // The name column stretches instead of the last one, which keeps Qty narrow.
        g->horizontalHeader()->setStretchLastSection(false);
        g->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    }
    middle->addWidget(m_grid, 3);
    middle->addWidget(m_choice, 2);
    v->addLayout(middle, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    connect(button(QStringLiteral("Save"), buttons, entry), &QPushButton::clicked, this,
            [this] { save(); });
    connect(button(QStringLiteral("Clear"), buttons, entry), &QPushButton::clicked, this,
            [this] { clearAll(); });
    connect(button(QStringLiteral("Close"), buttons, entry), &QPushButton::clicked, this,
            &Screen::closeScreen);
    v->addLayout(buttons);
    m_pages->addTab(entry, k.page);

    // View
    auto* view = new QWidget(m_pages);
    auto* vv = new QVBoxLayout(view);
    auto* vh = new QHBoxLayout;
    m_viewNumber = digits(QStringLiteral("txtViewID"), view);
    m_viewNumber->setMaximumWidth(100);
    m_viewDate = new QLabel(view);
    m_viewSection = new QLabel(view);
    m_viewSection->setObjectName(QStringLiteral("lblViewSection"));
    vh->addWidget(new QLabel(QStringLiteral("ID:"), view));
    vh->addWidget(m_viewNumber);
    vh->addWidget(new QLabel(QStringLiteral("Date:"), view));
    vh->addWidget(m_viewDate);
    vh->addSpacing(20);
    vh->addWidget(m_viewSection);
    vh->addStretch();
    vv->addLayout(vh);
    m_viewGrid =
        tableGrid(QStringLiteral("grdView"), {"SNO", "FID", "Equipment Name", "Qty"}, view);
    m_viewGrid->horizontalHeader()->setStretchLastSection(false);
    m_viewGrid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    vv->addWidget(m_viewGrid, 1);
    auto* vb = new QHBoxLayout;
    vb->addStretch();
    connect(button(QStringLiteral("Close"), vb, view), &QPushButton::clicked, this,
            &Screen::closeScreen);
    vv->addLayout(vb);
    m_pages->addTab(view, k.page.trimmed() + QStringLiteral(" View"));

    // Reports
    auto* reports = new QWidget(m_pages);
    auto* rv = new QGridLayout(reports);
    // The date and item filters start disabled; the checkbox connections below enable them.
    m_useDate = new QCheckBox(QStringLiteral("Use Date"), reports);
    m_from = new QDateEdit(reports);
    m_to = new QDateEdit(reports);
    for (QDateEdit* d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
        d->setEnabled(false);
    }
    m_useItem = new QCheckBox(QStringLiteral("Item"), reports);
    m_itemCode = digits(QStringLiteral("txtItemCode"), reports);
    m_itemName = new QLineEdit(reports);
    m_itemName->setReadOnly(true);
    m_itemCode->setEnabled(false);
    m_itemName->setEnabled(false);
    rv->addWidget(m_useDate, 0, 0);
    rv->addWidget(new QLabel(QStringLiteral("From:"), reports), 0, 1);
    rv->addWidget(m_from, 0, 2);
    rv->addWidget(new QLabel(QStringLiteral("To:"), reports), 0, 3);
    rv->addWidget(m_to, 0, 4);
    rv->addWidget(m_useItem, 1, 0);
    rv->addWidget(m_itemCode, 1, 2);
    rv->addWidget(m_itemName, 1, 3, 1, 2);
    if (k.hasSection()) {
        m_reportSection = new QComboBox(reports);
        m_reportSection->setObjectName(QStringLiteral("cmbReportSection"));
        rv->addWidget(new QLabel(QStringLiteral("Section:"), reports), 2, 1);
        rv->addWidget(m_reportSection, 2, 2, 1, 3);
    }
    auto* report = new QPushButton(QStringLiteral("Report"), reports);
    rv->addWidget(report, 3, 4);
    rv->setRowStretch(4, 1);
    rv->setColumnStretch(5, 1);
    m_pages->addTab(reports, QStringLiteral("Reports"));

    connect(m_useDate, &QCheckBox::toggled, m_from, &QWidget::setEnabled);
    connect(m_useDate, &QCheckBox::toggled, m_to, &QWidget::setEnabled);
    connect(m_useItem, &QCheckBox::toggled, m_itemCode, &QWidget::setEnabled);
    connect(m_useItem, &QCheckBox::toggled, m_itemName, &QWidget::setEnabled);
    // The item name follows the code as it is typed and is looked up in EQAssets on each change.
    connect(m_itemCode, &QLineEdit::textChanged, this, [this](const QString& code) {
        guarded([&] {
            m_itemName->setText(this->db()
                                    .scalar(QStringLiteral("SELECT FAName FROM EQAssets"
                                                           " WHERE FID = ?"),
                                            {code.toLongLong()})
                                    .toString());
        });
    });
    connect(report, &QPushButton::clicked, this, &EquipmentVoucherScreen::print);
    // Return in the code field searches; Return in the quantity field adds or updates the line.
    connect(m_code, &QLineEdit::returnPressed, this, &EquipmentVoucherScreen::searchCode);
    connect(m_qty, &QLineEdit::returnPressed, this, [this] { addLine(); });
    connect(m_viewNumber, &QLineEdit::returnPressed, this,
            [this] { showVoucher(m_viewNumber->text().toLongLong()); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { editLine(row); });
    connect(m_choice, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { takeChoice(row); });
    // Opening the View tab shows the last saved voucher.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            guarded([&] { showVoucher(m_desk.last()); });
    });
    // These widgets send focus and key events to eventFilter, which handles select-all and the
    // Left, Return, Escape and arrow keys.
    for (QWidget* w : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_qty),
                       static_cast<QWidget*>(m_code), static_cast<QWidget*>(m_choice),
                       static_cast<QWidget*>(m_viewNumber)})
        w->installEventFilter(this);
    // Opening brings every equipment's store quantity up to date.
    guarded([&] { EquipmentMasters(db).refreshQuantities(); });
    // No prompt is needed, since nothing has been entered yet.
    clearAll(false);
}

qint64 EquipmentVoucherScreen::section() const
{
    // 0 stands for no section when the kind has none.
    return m_section ? m_section->currentData().toLongLong() : 0;
}

void EquipmentVoucherScreen::setSection(qint64 id)
{
    // findData compares with the int ids that fillSections stored; an id that is not listed leaves
    // no selection.
    if (m_section)
        m_section->setCurrentIndex(m_section->findData(int(id)));
}

QList<EquipmentLine> EquipmentVoucherScreen::lines() const
{
    QList<EquipmentLine> out;
    // Padding rows have no S.No and are skipped, so the result holds only entered lines, in grid
    // order.
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        const QTableWidgetItem* sno = m_grid->item(r, 0);
        if (!sno || sno->text().trimmed().isEmpty())
            continue;
        out.append({sno->text().toInt(), m_grid->item(r, 1)->text().toLongLong(),
                    m_grid->item(r, 2)->text(), m_grid->item(r, 3)->text().toLongLong()});
    }
    return out;
}

void EquipmentVoucherScreen::clearAll(bool ask)
{
    // Asks only when lines are entered but not saved; declining keeps everything as it is.
    if (ask && m_state == State::Unsaved &&
        !Prompt::current().ask(QStringLiteral("The record is not saved. Do tou want to refresh?"),
                               QStringLiteral("Refresh"), true))
        return;
    m_counter = 1;
    m_sno->setText(QStringLiteral("1"));
    m_date = Clock::today();
    m_dateLabel->setText(m_date.toString(QStringLiteral("dd-MMM-yyyy")));
    m_code->clear();
    m_name->clear();
    m_qty->setText(QStringLiteral("0"));
    m_itemCode->clear();
    m_itemName->clear();
    // The report dates default to the first of the current month through today.
    m_from->setDate(QDate(m_date.year(), m_date.month(), 1));
    m_to->setDate(m_date);
    guarded([&] {
        m_number->setText(QString::number(m_desk.proposedNumber()));
        if (m_section) {
            // The sections are loaded once and fill both combos; the report combo gets the All
            // Sections entry first.
            const auto sections = EquipmentMasters(db()).sections();
            fillSections(m_section, sections, false);
            fillSections(m_reportSection, sections, true);
        }
        showVoucher(m_desk.last());
    });
    m_viewSection->clear();
    // clearContents keeps the rows; setRowCount then trims any rows added past 20, or restores 20.
    m_grid->clearContents();
    m_grid->setRowCount(20);
    m_choice->hide();
    m_editing = -1;
    // New means there is nothing to save: save() refuses until addLine sets Unsaved.
    m_state = State::New;
    m_code->setFocus();
}

void EquipmentVoucherScreen::searchCode()
{
    guarded([&] {
        const QList<QVariantMap> found = m_desk.search(m_code->text(), section());
        // No match leaves the fields as they are.
        if (found.isEmpty())
            return;
        if (found.size() == 1) {
            const QVariantMap& row = found.first();
            EquipmentLine l{m_editing >= 0 ? m_grid->item(m_editing, 0)->text().toInt() : 0,
                            row.value(QStringLiteral("FID")).toLongLong(),
                            {},
                            1};
            // The duplicate check applies only to new lines, so an edited line may keep its own
            // equipment.
            if (m_editing < 0)
                for (const EquipmentLine& o : lines())
                    if (o.fid == l.fid) {
                        showProblem(this,
                                    Problem::critical(
                                        QStringLiteral("This item is already enteered."),
                                        QStringLiteral("Duplicate"), QStringLiteral("txtCode")));
                        return;
                    }
            m_code->setText(row.value(QStringLiteral("FID")).toString());
            m_name->setText(row.value(QStringLiteral("FAName")).toString());
            m_qty->setFocus();
            return;
        }
        // With several matches, the pick list is filled from a second search by name with the same
        // text and section.
        const QList<QVariantMap> byName = m_desk.searchByName(m_code->text(), section());
        m_choice->setRowCount(int(byName.size()));
        for (int r = 0; r < byName.size(); ++r)
            setRow(m_choice, r,
                   {byName.at(r).value(QStringLiteral("FID")).toString(),
                    byName.at(r).value(QStringLiteral("FAName")).toString(),
                    byName.at(r).value(QStringLiteral("FDesc")).toString(),
                    byName.at(r).value(QStringLiteral("Qty")).toString()});
        m_choice->show();
        m_choice->setFocus();
        // The first row is selected so that Return takes it at once.
        m_choice->selectRow(0);
    });
}

void EquipmentVoucherScreen::takeChoice(int row)
{
    // Return on the list passes currentRow, which is -1 when nothing is selected.
    if (row < 0 || row >= m_choice->rowCount())
        return;
    const qint64 fid = m_choice->item(row, 0)->text().toLongLong();
    if (m_editing < 0)
        for (const EquipmentLine& o : lines())
            if (o.fid == fid) {
                showProblem(this,
                            Problem::critical(QStringLiteral("This item is already enteered."),
                                              QStringLiteral("Duplicate")));
                return;
            }
    m_code->setText(QString::number(fid));
    m_name->setText(m_choice->item(row, 1)->text());
    // The list is emptied and hidden once a row is taken.
    m_choice->setRowCount(0);
    m_choice->hide();
    m_qty->setFocus();
}

bool EquipmentVoucherScreen::addLine()
{
    // A saved voucher is closed: a new one begins with "Clear".
    if (m_state == State::Saved)
        return false;
    // No name means no equipment was found for the code.
    if (m_name->text().isEmpty()) {
        m_code->setFocus();
        return false;
    }
    EquipmentLine l;
    // An edited line keeps its S.No; a new line takes the counter.
    l.sno = m_editing >= 0 ? m_grid->item(m_editing, 0)->text().toInt() : m_counter;
    l.fid = m_code->text().toLongLong();
    l.name = m_name->text();
    l.qty = m_qty->text().toLongLong();
    bool ok = false;
    guarded([&] {
        // checkLine sees the new line together with all entered lines, the section and whether
        // this is an edit, and returns a problem or nothing.
        if (const auto p = m_desk.checkLine(l, lines(), section(), m_editing >= 0)) {
            showProblem(this, *p);
            return;
        }
        ok = true;
    });
    if (!ok)
        return false;
    int row = m_editing;
    if (row < 0) {
        // The first line is the top row; the grid grows past its 20 rows.
        row = m_counter - 1;
        if (m_counter > m_grid->rowCount())
            m_grid->setRowCount(m_grid->rowCount() + 1);
        ++m_counter;
    }
    setRow(m_grid, row,
           {QString::number(l.sno), QString::number(l.fid), l.name, QString::number(l.qty)});
    // After an edit the counter is unchanged, so S.No goes back to the next free number.
    m_sno->setText(QString::number(m_counter));
    m_code->clear();
    m_name->clear();
    m_qty->setText(QStringLiteral("0"));
    m_code->setFocus();
    m_editing = -1;
    // Unsaved enables save() and makes Clear ask before discarding.
    m_state = State::Unsaved;
    return true;
}

void EquipmentVoucherScreen::editLine(int row)
{
    // Blank rows and saved vouchers cannot be edited.
    if (m_state == State::Saved || !m_grid->item(row, 1) || m_grid->item(row, 1)->text().isEmpty())
        return;
    // addLine then overwrites this row instead of appending a new one.
    m_editing = row;
    m_sno->setText(m_grid->item(row, 0)->text());
    m_code->setText(m_grid->item(row, 1)->text());
    m_name->setText(m_grid->item(row, 2)->text());
    m_qty->setText(m_grid->item(row, 3)->text());
    m_code->setFocus();
}

bool EquipmentVoucherScreen::save()
{
    const QList<EquipmentLine> entered = lines();
    // Only an unsaved voucher with at least one line is saved.
    if (m_state != State::Unsaved || entered.isEmpty())
        return false;
    if (!Prompt::current().ask(QStringLiteral("Do you want to save the record?"),
                               QStringLiteral("Save"), false))
        return false;
    // The desk returns either a problem or the number the voucher was saved under, which is shown
    // in place of the proposed number.
    const EquipmentVoucherDesk::Saved r = m_desk.save(entered, section(), m_date);
    if (r.problem) {
        showProblem(this, *r.problem);
        return false;
    }
    m_number->setText(QString::number(r.number));
    // Saved blocks further lines and edits, and Clear starts the next voucher without asking.
    m_state = State::Saved;
    Prompt::current().show(
        Problem::information(QStringLiteral("Record Saved."), QStringLiteral("Saved")));
    return true;
}

void EquipmentVoucherScreen::showVoucher(qint64 number)
{
    guarded([&] {
        const auto v = m_desk.view(number);
        // An unknown number changes nothing on the View tab, and m_shown keeps the previous
        // voucher.
        if (!v)
            return;
        // m_shown is the starting point for the Up and Down keys.
        m_shown = number;
        m_viewNumber->setText(QString::number(number));
        m_viewDate->setText(v->date.toString(QStringLiteral("dd-MMM-yyyy")));
        if (m_desk.kind().hasSection())
            m_viewSection->setText(v->sectionName);
        m_viewGrid->setRowCount(int(v->lines.size()));
        for (int r = 0; r < v->lines.size(); ++r) {
            const EquipmentLine& l = v->lines.at(r);
            setRow(
                m_viewGrid, r,
                {QString::number(l.sno), QString::number(l.fid), l.name, QString::number(l.qty)});
        }
    });
}

void EquipmentVoucherScreen::print()
{
    EquipmentReportFilter f;
    f.useDate = m_useDate->isChecked();
    f.from = m_from->date();
    f.to = m_to->date();
    // The item filter applies only when its box is ticked and a code is typed.
    if (m_useItem->isChecked() && !m_itemCode->text().isEmpty()) {
        f.item = m_itemCode->text().toLongLong();
        f.itemName = m_itemName->text();
    }
    if (m_reportSection)
        f.section = m_reportSection->currentData().toLongLong();
    PreviewReport(this, session(), [&] { return m_desk.report(session(), f); });
}

bool EquipmentVoucherScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Select-all is queued to run after the field has finished handling the focus change, so the
    // whole text ends up selected for overtyping.
    if (event->type() == QEvent::FocusIn && (watched == m_code || watched == m_qty))
        QTimer::singleShot(0, static_cast<QLineEdit*>(watched), &QLineEdit::selectAll);
    if (event->type() != QEvent::KeyPress)
        return Screen::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Left in the name or quantity field jumps back to the code and is consumed, so it does not
    // move the cursor within the field.
    if ((watched == m_name || watched == m_qty) && key == Qt::Key_Left) {
        m_code->setFocus();
        return true;
    }
    if (watched == m_choice) {
        // Return or Enter takes the highlighted match.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            takeChoice(m_choice->currentRow());
            return true;
        }
        // Escape empties and hides the pick list and returns to the code field.
        if (key == Qt::Key_Escape) {
            m_choice->setRowCount(0);
            m_choice->hide();
            m_code->setFocus();
            return true;
        }
    }
    if (watched == m_viewNumber && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        guarded([&] {
            // Up asks for the neighbour in direction 1 and Down in direction -1, counted from the
            // shown voucher; 0 means there is none, and the key is consumed either way.
            const qint64 next = m_desk.neighbour(m_shown, key == Qt::Key_Up ? 1 : -1);
            if (next)
                showVoucher(next);
        });
        return true;
    }
    return Screen::eventFilter(watched, event);
}

void registerEquipmentScreens(ScreenRegistry& registry)
{
    // One store screen and one voucher screen per kind, each created on demand by its factory.
    registry.add(ScreenId::Equipment, [](Database& db, Session& s) -> QWidget* {
        return new EquipmentStoreScreen(db, s);
    });
    const QList<QPair<QString, EqVoucher>> vouchers{
        {ScreenId::EquipmentPurchase, EqVoucher::Purchase},
        {ScreenId::EquipmentIssue, EqVoucher::Issue},
        {ScreenId::EquipmentWithdrawal, EqVoucher::Withdrawal},
        {ScreenId::EquipmentReturned, EqVoucher::Return}};
    for (const auto& [id, kind] : vouchers)
        registry.add(id, [kind](Database& db, Session& s) -> QWidget* {
            return new EquipmentVoucherScreen(db, s, kind);
        });
}

} // namespace wdx
