/*
 * Runs the employee registration form: particulars, designation, departure status, department
 * attachments and two stored pictures, all saved through a StaffService. The state that drives the
 * screen is m_loadedEid, which is 0 for a new unsaved form and the employee number once a record
 * has been loaded or saved, together with m_active, which is false for a departed employee.
 * updateCommands turns those two values, the consultant box and the session rights for this
 * screen's section into the enabled state of every command. ClearAll proposes a fresh number and
 * refills the lists, and loadEmployee fills the form from the service. save reads the fields into
 * a StaffRecord, and afterwards the screen takes on the number the database assigned.
 */
#include "EmployeeRegistrationScreen.h"

#include "Clock.h"
#include "DoctorInfoDialog.h"
#include "EmployeeSearchScreen.h"
#include "GridModel.h"
#include "Prompt.h"
#include "ReportOutput.h"
#include "Routines.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "StaffReports.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace wdx {

namespace {

// The section number under which updateCommands and the action slots look up this screen's rights.
constexpr int Section = 9;
// The picture boxes: 1950 x 2040 and 4515 x 2625 twips.
const QSize PhotoBox(130, 136);
const QSize CardBox(301, 175);

// Every command button is non-auto-default, so pressing Enter in a field never clicks one.
QPushButton* button(const QString& caption, const QString& name)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QLineEdit* edit(const QString& name)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    return e;
}

// The minimum contents length keeps room for 14 characters, so short lists do not collapse the
// form.
QComboBox* list(const QString& name)
{
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->setMinimumContentsLength(14);
    return c;
}

QDateEdit* dateBox(const QString& name)
{
    auto* d = new QDateEdit;
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
    return d;
}

// The grids are read-only and select a single whole row, so currentIndex always gives the row that
// selectedRowValue reads.
QTableView* grid(const QString& name)
{
    auto* g = new QTableView;
    g->setObjectName(name);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setStretchLastSection(true);
    g->setMinimumHeight(110);
    return g;
}

// Shows the entry whose id is given, or nothing.
void selectId(QComboBox* list, qint64 id)
{
    // An id of 0 or less gives index -1, and so does an id that is not in the list, because
    // findData returns -1; both leave the box with no selection.
    list->setCurrentIndex(id > 0 ? list->findData(id) : -1);
}

// Reads the value from the GridModel's query column, not from a visible view column, and returns 0
// when the model is not a GridModel or no row is current; the callers treat 0 as "nothing
// selected".
qint64 selectedRowValue(QTableView* g, int queryColumn)
{
    auto* model = qobject_cast<GridModel*>(g->model());
    const QModelIndex current = g->currentIndex();
    if (!model || !current.isValid())
        return 0;
    return model->value(current.row(), queryColumn).toLongLong();
}

int rowsOf(QTableView* g)
{
    return g->model() ? g->model()->rowCount() : 0;
}

QString pictureFilter(PictureKind kind)
{
    QStringList patterns;
    for (const QByteArray& f : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(f);
    const QString all =
        QStringLiteral("Graphics Files (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
    Q_UNUSED(kind);
    return all;
}

} // namespace

// The constructor calls ClearAll only after every build step, because ClearAll touches widgets
// from each group box.
EmployeeRegistrationScreen::EmployeeRegistrationScreen(Database& db, Session& session,
                                                       ScreenOpener opener, QWidget* parent)
    : Screen(db, session, parent), m_service(db, session), m_opener(std::move(opener))
{
    setWindowTitle(QStringLiteral("Employee Registration"));
    setObjectName(QStringLiteral("EmployeeRegistration"));

    auto* panel = new QWidget;
    auto* rows = new QGridLayout(panel);
    rows->setHorizontalSpacing(14);
    rows->setVerticalSpacing(10);
    // The particulars span two rows in column 0, with designation above departure in column 1 and
    // the pictures in column 2; the attachment box and the command bar run across all three
    // columns.
    rows->addWidget(buildParticulars(), 0, 0, 2, 1);
    rows->addWidget(buildDesignation(), 0, 1);
    rows->addWidget(buildDeparture(), 1, 1);
    auto* pictures = new QVBoxLayout;
    pictures->addWidget(buildPicture(PictureKind::Photo));
    pictures->addWidget(buildPicture(PictureKind::IdCard));
    pictures->addStretch();
    rows->addLayout(pictures, 0, 2, 2, 1);
    rows->addWidget(buildAttachment(), 2, 0, 1, 3);
    rows->addWidget(buildCommands(), 3, 0, 1, 3);
    placeCentred(this, panel, 1280);
    applyFormBehaviour(this);
    ClearAll();
}

QWidget* EmployeeRegistrationScreen::buildParticulars()
{
    auto* box = new QGroupBox(QStringLiteral("Employee"));
    auto* form = new QFormLayout(box);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_id = edit(QStringLiteral("EmployeeID"));
    ApplyKeyFilter(m_id, KeyFilter::Digits);
    m_id->setMaximumWidth(110);
    // Pressing Enter in the ID box loads the typed number; an empty or non-numeric entry becomes
    // 0, which clears the form.
    connect(m_id, &QLineEdit::returnPressed, this,
            [this] { guarded([&] { loadEmployee(typedId()); }); });
    m_name = edit(QStringLiteral("EmpName"));
    m_fname = edit(QStringLiteral("Fname"));
    m_cnic = edit(QStringLiteral("CNIC"));
    m_gender = list(QStringLiteral("Gender"));
    m_dob = dateBox(QStringLiteral("DOB"));
    m_mobile = edit(QStringLiteral("Mobile"));
    m_contact = edit(QStringLiteral("Contact"));
    m_academic = edit(QStringLiteral("Academic"));
    m_prof = edit(QStringLiteral("Prof"));
    m_specs = edit(QStringLiteral("Specs"));
    m_address = edit(QStringLiteral("Address"));
    m_remarks = edit(QStringLiteral("Remarks"));
    m_department = list(QStringLiteral("Department"));
    m_bps = list(QStringLiteral("BPS"));
    m_doh = dateBox(QStringLiteral("DOH"));
    for (QLineEdit* e : {m_name, m_fname, m_cnic, m_mobile, m_contact, m_academic, m_prof, m_specs,
                         m_address, m_remarks}) {
        ApplyKeyFilter(e, KeyFilter::SafeTextSlash);
        e->setMinimumWidth(230);
    }
    form->addRow(QStringLiteral("Employee ID:"), m_id);
    form->addRow(QStringLiteral("Name:"), m_name);
    form->addRow(QStringLiteral("Father Name:"), m_fname);
    form->addRow(QStringLiteral("CNIC:"), m_cnic);
    form->addRow(QStringLiteral("Gender:"), m_gender);
    form->addRow(QStringLiteral("Date of Birth:"), m_dob);
    form->addRow(QStringLiteral("Mobile #"), m_mobile);
    form->addRow(QStringLiteral("Contact #"), m_contact);
    form->addRow(QStringLiteral("Acad: Qualification:"), m_academic);
    form->addRow(QStringLiteral("Prof: Qualification:"), m_prof);
    form->addRow(QStringLiteral("Specialization:"), m_specs);
    form->addRow(QStringLiteral("Address:"), m_address);
    form->addRow(QStringLiteral("Remarks:"), m_remarks);
    form->addRow(QStringLiteral("Department:"), m_department);
    form->addRow(QStringLiteral("Basic Pay Scale:"), m_bps);
    form->addRow(QStringLiteral("Date of Hiring:"), m_doh);
    return box;
}

QWidget* EmployeeRegistrationScreen::buildDesignation()
{
    auto* box = new QGroupBox(QStringLiteral("Designation"));
    auto* form = new QFormLayout(box);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_category = list(QStringLiteral("Category"));
    m_type = list(QStringLiteral("StaffType"));
    m_designation = list(QStringLiteral("Designation"));
    m_duty = list(QStringLiteral("DutyType"));
    m_dutyRemarks = edit(QStringLiteral("DutyRemarks"));
    ApplyKeyFilter(m_dutyRemarks, KeyFilter::SafeTextSlash);
    // The caption is replaced with "Yes" or "No" by setConsultantCaption whenever the box changes.
    m_consultant = new QCheckBox(QStringLiteral("No"));
    m_consultant->setObjectName(QStringLiteral("IsConsultant"));
    m_feeLabel = new QLabel(QStringLiteral("Cons. Fee:"));
    m_fee = edit(QStringLiteral("CFee"));
    ApplyKeyFilter(m_fee, KeyFilter::Numeric);
    form->addRow(QStringLiteral("Category:"), m_category);
    form->addRow(QStringLiteral("Staff Type:"), m_type);
    form->addRow(QStringLiteral("Designation:"), m_designation);
    form->addRow(QStringLiteral("Duty Type:"), m_duty);
    form->addRow(QStringLiteral("Duty Remarks:"), m_dutyRemarks);
    form->addRow(QStringLiteral("Is Consultant?"), m_consultant);
    form->addRow(m_feeLabel, m_fee);
    // These two connections form the cascade: a new category refills the staff types, and a new
    // type refills the designations.
    connect(m_category, &QComboBox::currentIndexChanged, this,
            [this] { guarded([&] { fillTypes(); }); });
    connect(m_type, &QComboBox::currentIndexChanged, this,
            [this] { guarded([&] { fillDesignations(); }); });
    // Commands are recomputed here too, because the attachment buttons and Add Details depend on
    // the consultant box.
    connect(m_consultant, &QCheckBox::toggled, this, [this] {
        setConsultantCaption();
        updateCommands();
    });
    return box;
}

QWidget* EmployeeRegistrationScreen::buildDeparture()
{
    auto* box = new QGroupBox(QStringLiteral("Departure"));
    auto* form = new QFormLayout(box);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_status = new QCheckBox(QStringLiteral("Employee is Active"));
    m_status->setObjectName(QStringLiteral("Status"));
    m_departure = dateBox(QStringLiteral("DepartureDate"));
    m_departureRemarks = edit(QStringLiteral("DepartureRemarks"));
    ApplyKeyFilter(m_departureRemarks, KeyFilter::SafeTextSlash);
    m_statusCommand = button(QStringLiteral("Update Status"), QStringLiteral("ChangeStatus"));
    form->addRow(QStringLiteral("Status:"), m_status);
    form->addRow(QStringLiteral("Date:"), m_departure);
    form->addRow(QStringLiteral("Remarks:"), m_departureRemarks);
    form->addRow(QString(), m_statusCommand);
    // Toggling the box only changes its caption and which departure fields can be edited; the
    // change reaches the database only through Update Status.
    connect(m_status, &QCheckBox::toggled, this, &EmployeeRegistrationScreen::setStatusCaption);
    connect(m_statusCommand, &QPushButton::clicked, this,
            &EmployeeRegistrationScreen::changeStatus);
    return box;
}

QWidget* EmployeeRegistrationScreen::buildAttachment()
{
    auto* box = new QGroupBox(QStringLiteral("OPD Attachement"));
    auto* row = new QHBoxLayout(box);
    m_departments = grid(QStringLiteral("Departments"));
    m_attached = grid(QStringLiteral("AttachedDepartments"));
    m_attach = button(QStringLiteral(">"), QStringLiteral("Attach"));
    m_attachAll = button(QStringLiteral(">>"), QStringLiteral("AttachAll"));
    m_detach = button(QStringLiteral("<"), QStringLiteral("Detach"));
    m_detachAll = button(QStringLiteral("<<"), QStringLiteral("DetachAll"));
    m_details = button(QStringLiteral("Add Details"), QStringLiteral("AddDetails"));
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Departments")));
    left->addWidget(m_departments);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    // The four arrow buttons share a fixed narrow width and sit between two stretches, so they
    // stay centred between the grids.
    for (QPushButton* b : {m_attach, m_attachAll, m_detach, m_detachAll}) {
        b->setFixedWidth(44);
        middle->addWidget(b);
    }
    middle->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Attached with Departments")));
    right->addWidget(m_attached);
    row->addLayout(left, 1);
    row->addLayout(middle);
    row->addLayout(right, 1);
    row->addWidget(m_details, 0, Qt::AlignBottom);
    connect(m_attach, &QPushButton::clicked, this, &EmployeeRegistrationScreen::attachSelected);
    connect(m_attachAll, &QPushButton::clicked, this, &EmployeeRegistrationScreen::attachAll);
    connect(m_detach, &QPushButton::clicked, this, &EmployeeRegistrationScreen::detachSelected);
    connect(m_detachAll, &QPushButton::clicked, this, &EmployeeRegistrationScreen::detachAll);
    connect(m_details, &QPushButton::clicked, this, &EmployeeRegistrationScreen::openDoctorInfo);
    return box;
}

// Builds either the photo box or the CNIC box; the kind decides the captions, the object names,
// the fixed size and which member pointers receive the new widgets.
QWidget* EmployeeRegistrationScreen::buildPicture(PictureKind kind)
{
    const bool photo = kind == PictureKind::Photo;
    auto* box = new QGroupBox(photo ? QStringLiteral("Image") : QStringLiteral("CNIC Image"));
    auto* layout = new QVBoxLayout(box);
    auto* picture = new QLabel;
    picture->setObjectName(photo ? QStringLiteral("Photo") : QStringLiteral("CardPicture"));
    picture->setFrameShape(QFrame::Box);
    picture->setAlignment(Qt::AlignCenter);
    picture->setFixedSize(photo ? PhotoBox : CardBox);
    picture->setStyleSheet(QStringLiteral("QLabel { background: white; color: #7a8896; }"));
    auto* holder = new QWidget;
    // The box keeps its place; a picture fitted taller or wider than it grows the frame.
    holder->setMinimumSize((photo ? PhotoBox : CardBox) + QSize(2, 2));
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(picture, 0, Qt::AlignCenter);
    auto* load = button(QStringLiteral("Browse..."),
                        photo ? QStringLiteral("PhotoLoad") : QStringLiteral("CardLoad"));
    auto* save = button(QStringLiteral("Save to desktop"),
                        photo ? QStringLiteral("PhotoSave") : QStringLiteral("CardSave"));
    auto* del = button(QStringLiteral("Delete"),
                       photo ? QStringLiteral("PhotoDelete") : QStringLiteral("CardDelete"));
    auto* commands = new QHBoxLayout;
    commands->addWidget(load);
    commands->addWidget(save);
    commands->addWidget(del);
    layout->addWidget(holder, 0, Qt::AlignHCenter);
    layout->addLayout(commands);
    connect(load, &QPushButton::clicked, this, [this, kind] { browsePicture(kind); });
    // The lambda reads m_loadedEid at click time, so it saves whichever employee is loaded when
    // the button is pressed.
    connect(save, &QPushButton::clicked, this,
            [this, kind] { savePictureToDesktop(m_loadedEid, kind); });
    connect(del, &QPushButton::clicked, this, [this, kind] { deletePicture(kind); });
    if (photo) {
        m_photo = picture;
        m_photoLoad = load;
        m_photoSave = save;
        m_photoDelete = del;
    } else {
        m_card = picture;
        m_cardLoad = load;
        m_cardSave = save;
        m_cardDelete = del;
    }
    return box;
}

QWidget* EmployeeRegistrationScreen::buildCommands()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 6, 0, 0);
    m_save = button(QStringLiteral("Save"), QStringLiteral("Save"));
    m_print = button(QStringLiteral("Print"), QStringLiteral("Print"));
    m_clear = button(QStringLiteral("Clear"), QStringLiteral("Clear"));
    m_delete = button(QStringLiteral("Delete"), QStringLiteral("Delete"));
    m_close = button(QStringLiteral("Close"), QStringLiteral("Close"));
    m_search = button(QStringLiteral("Search"), QStringLiteral("Search"));
    m_prev = button(QStringLiteral("Prev"), QStringLiteral("Prev"));
    m_next = button(QStringLiteral("Next"), QStringLiteral("Next"));
    for (QPushButton* b : {m_save, m_print, m_clear, m_delete, m_close}) {
        b->setMinimumWidth(84);
        row->addWidget(b);
    }
    row->addStretch();
    for (QPushButton* b : {m_search, m_prev, m_next}) {
        b->setMinimumWidth(84);
        row->addWidget(b);
    }
    connect(m_save, &QPushButton::clicked, this, &EmployeeRegistrationScreen::save);
    connect(m_print, &QPushButton::clicked, this, &EmployeeRegistrationScreen::print);
    connect(m_clear, &QPushButton::clicked, this, [this] { ClearAll(); });
    connect(m_delete, &QPushButton::clicked, this, &EmployeeRegistrationScreen::remove);
    // Close goes through Screen::closeScreen rather than closing the widget directly.
    connect(m_close, &QPushButton::clicked, this, &Screen::closeScreen);
    connect(m_search, &QPushButton::clicked, this, &EmployeeRegistrationScreen::search);
    connect(m_next, &QPushButton::clicked, this, &EmployeeRegistrationScreen::next);
    connect(m_prev, &QPushButton::clicked, this, &EmployeeRegistrationScreen::previous);
    return bar;
}

bool EmployeeRegistrationScreen::right(int flag) const
{
    // The int parameter lets callers pass the Flag values as plain ints; it is cast back to Flag
    // for the lookup.
    return session().Rights.has(Section, static_cast<Flag>(flag));
}

qint64 EmployeeRegistrationScreen::typedId() const
{
    // toLongLong returns 0 for empty or non-numeric text, so callers see 0 as "no number typed".
    return m_id->text().trimmed().toLongLong();
}

void EmployeeRegistrationScreen::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    // m_mastersChecked makes the master-data check run on the first show only, not each time the
    // screen is shown again.
    if (!m_mastersChecked) {
        m_mastersChecked = true;
        // Closing from inside the show would leave the frame half-built.
        QTimer::singleShot(0, this, [this] { checkMasters(); });
    }
}

// Returns false if the database call fails or a required master list is missing. In the missing
// case it shows the problem, opens the named screen and page through the opener when one was
// given, then closes this screen.
bool EmployeeRegistrationScreen::checkMasters()
{
    std::optional<MissingMaster> missing;
    if (!guarded([&] { missing = m_service.missingMasters(); }))
        return false;
    if (!missing)
        return true;
    showProblem(this, missing->problem);
    if (m_opener)
        m_opener(this, missing->screen, missing->page);
    closeScreen();
    return false;
}

// m_loadedEid is reset before refreshDepartments runs, so the grids are queried for a new
// employee. updateCommands runs outside guarded, so the buttons are brought up to date even if a
// database call inside failed.
void EmployeeRegistrationScreen::ClearAll()
{
    guarded([&] {
        m_loadedEid = 0;
        m_active = true;
        for (QLineEdit* e : {m_name, m_fname, m_cnic, m_mobile, m_contact, m_academic, m_prof,
                             m_specs, m_address, m_remarks, m_dutyRemarks, m_departureRemarks})
            e->clear();
        m_id->setText(QString::number(m_service.proposedId()));
        const QDate today = Clock::today();
        // The default date of birth is 300 months, that is 25 years, before today.
        m_dob->setDate(today.addMonths(-300));
        m_doh->setDate(today);
        m_departure->setDate(today);
        m_gender->clear();
        m_gender->addItems({QStringLiteral("Male"), QStringLiteral("Female")});
        m_gender->setCurrentIndex(0);
        m_bps->clear();
        // The pay-scale list always holds 1 to 22, with 10 chosen by default.
        for (int i = 1; i <= 22; ++i)
            m_bps->addItem(QString::number(i));
        m_bps->setCurrentText(QStringLiteral("10"));
        m_fee->setText(QStringLiteral("0"));
        m_photo->clear();
        m_photo->setFixedSize(PhotoBox);
        m_card->clear();
        m_card->setFixedSize(CardBox);
        // m_highest caps how far Next can step.
        m_highest = m_service.highestId();
        m_consultant->setChecked(false);
        setConsultantCaption();
        m_status->setChecked(true);
        setStatusCaption();
        fillLists();
        refreshDepartments();
    });
    updateCommands();
}

void EmployeeRegistrationScreen::fillLists()
{
    // Lists that do not depend on another selection are filled first; the category list, which
    // drives the cascade, comes last.
    FillList(db(), QStringLiteral("Select DepID, DepName from Departments order by DepID"), {},
             m_department, true, false);
    FillList(db(), QStringLiteral("Select DtyID, DutyName from DutyType order by DtyID"), {},
             m_duty, true, false);
    {
        // The cascade runs once the list is complete, not for every entry added.
        const QSignalBlocker quiet(m_category);
        FillList(db(), QStringLiteral("Select CID, CategName from StaffCateg order by CID"), {},
                 m_category, true, false);
    }
    fillTypes();
}

// Staff types are filtered by the selected category's id. Blocking the type box's signals and then
// calling fillDesignations once fills the designation list a single time, not once per type added.
void EmployeeRegistrationScreen::fillTypes()
{
    {
        const QSignalBlocker quiet(m_type);
        FillList(
            db(),
            QStringLiteral("Select TypID, TypeName from StaffType where CID = ? order by TypID"),
            {SelectedId(m_category)}, m_type, true, false);
    }
    fillDesignations();
}

void EmployeeRegistrationScreen::fillDesignations()
{
    FillList(
        db(),
        QStringLiteral("Select DgID, Designation from Designations where TypID = ? order by DgID"),
        {SelectedId(m_type)}, m_designation, true, false);
}

// Both grid queries take the employee number as their only parameter.
void EmployeeRegistrationScreen::refreshDepartments()
{
    // A new employee has no attachments yet: the proposed number may belong to nobody or,
    // after deletions, be taken by the database for somebody else.
    const qint64 eid = m_loadedEid > 0 ? m_loadedEid : -1;
    FillGrid(db(), StaffService::unattachedSql(), {eid}, m_departments);
    FillGrid(db(), StaffService::attachedSql(), {eid}, m_attached);
    updateCommands();
}

void EmployeeRegistrationScreen::setConsultantCaption()
{
    const bool yes = m_consultant->isChecked();
    m_consultant->setText(yes ? QStringLiteral("Yes") : QStringLiteral("No"));
    m_feeLabel->setVisible(yes);
    m_fee->setVisible(yes);
}

// The departure date and remarks can be edited only while the box is unchecked, so the user sets
// them before pressing Update Status to de-activate.
void EmployeeRegistrationScreen::setStatusCaption()
{
    const bool active = m_status->isChecked();
    m_status->setText(active ? QStringLiteral("Employee is Active")
                             : QStringLiteral("Employee is OFF"));
    m_departure->setEnabled(!active);
    m_departureRemarks->setEnabled(!active);
}

// Example: on a new form with the save right, Save is enabled while the status, attachment and
// picture commands are off. On a loaded departed record, m_active is false, so Save, Print, the
// attachment buttons and the picture buttons are off, but Update Status stays on so the employee
// can be re-activated.
void EmployeeRegistrationScreen::updateCommands()
{
    const bool saved = m_loadedEid > 0;
    const bool open = saved && m_active; // a departed employee is read-only until re-activated
    const bool canSave = right(int(Flag::RSav));
    m_save->setEnabled(canSave && (!saved || m_active));
    m_print->setEnabled(right(int(Flag::RRPt)) && (!saved || m_active));
    // Delete follows the delete right alone; remove itself returns when no record is loaded.
    m_delete->setEnabled(right(int(Flag::Rdlt)));
    m_statusCommand->setEnabled(saved && canSave && right(int(Flag::REDT)));
    const bool consultant = m_consultant->isChecked();
    const bool attachable = open && canSave && consultant;
    m_attach->setEnabled(attachable && rowsOf(m_departments) > 0);
    m_attachAll->setEnabled(attachable && rowsOf(m_departments) > 0);
    m_detach->setEnabled(attachable && rowsOf(m_attached) > 0);
    m_detachAll->setEnabled(attachable && rowsOf(m_attached) > 0);
    // Add Details is shown for any consultant but works only for a saved, active record.
    m_details->setVisible(consultant);
    m_details->setEnabled(open);
    for (QPushButton* b : {m_photoLoad, m_photoSave, m_cardLoad, m_cardSave})
        b->setEnabled(open && canSave);
    for (QPushButton* b : {m_photoDelete, m_cardDelete})
        b->setEnabled(open && right(int(Flag::Rdlt)));
    // Prev and Next are always enabled; next and previous enforce their own bounds.
    m_next->setEnabled(true);
    m_prev->setEnabled(true);
}

void EmployeeRegistrationScreen::loadEmployee(qint64 eid)
{
    // A number of 0 or less clears the form; a number with no record also clears it but keeps that
    // number in the ID box.
    if (eid <= 0) {
        ClearAll();
        return;
    }
    std::optional<StaffRecord> found;
    if (!guarded([&] { found = m_service.load(eid); }))
        return;
    if (!found) {
        ClearAll();
        m_id->setText(QString::number(eid));
        return;
    }
    const StaffRecord& r = *found;
    guarded([&] {
        m_loadedEid = r.eid;
        m_active = r.active;
        m_id->setText(QString::number(r.eid));
        m_name->setText(r.empName);
        m_fname->setText(r.fname);
        m_cnic->setText(r.cnic);
        m_gender->setCurrentText(r.gender);
        // Missing dates fall back to the same defaults ClearAll uses.
        m_dob->setDate(r.dob.isValid() ? r.dob : Clock::today().addMonths(-300));
        m_mobile->setText(r.contactNo1);
        m_contact->setText(r.contactNo2);
        m_academic->setText(r.academic);
        m_prof->setText(r.prof);
        m_specs->setText(r.specs);
        m_address->setText(r.address);
        m_remarks->setText(r.remarks);
        m_bps->setCurrentText(QString::number(r.bps));
        m_doh->setDate(r.doh.isValid() ? r.doh : Clock::today());
        selectId(m_department, r.depId);
        selectId(m_category, r.cid);
        // If selecting the category did not change the current index, no signal fires, so the
        // types are refilled explicitly before the stored type is selected; the same applies to
        // the designations below.
        fillTypes();
        selectId(m_type, r.typId);
        fillDesignations();
        selectId(m_designation, r.dgId);
        selectId(m_duty, r.dtyId);
        m_dutyRemarks->setText(r.dutyRemarks);
        m_consultant->setChecked(r.isConsultant);
        setConsultantCaption();
        // The fee shows no decimals when it is whole and two otherwise, so 1500.0 appears as
        // "1500" and 1500.5 as "1500.50".
        m_fee->setText(QString::number(r.cFee, 'f', r.cFee == qint64(r.cFee) ? 0 : 2));
        m_status->setChecked(r.active);
        setStatusCaption();
        m_departure->setDate(r.doDep.isValid() ? r.doDep : Clock::today());
        m_departureRemarks->setText(r.departureRem);
        m_highest = m_service.highestId();
        showPicture(PictureKind::Photo);
        showPicture(PictureKind::IdCard);
        // Pictures and attachments are read only after m_loadedEid has been set above, since both
        // use it.
        refreshDepartments();
    });
    updateCommands();
}

StaffRecord EmployeeRegistrationScreen::readFields() const
{
    StaffRecord r;
    r.eid = m_loadedEid;
    r.empName = m_name->text();
    r.fname = m_fname->text();
    r.cnic = m_cnic->text();
    r.gender = m_gender->currentText();
    r.dob = m_dob->date();
    r.contactNo1 = m_mobile->text();
    r.contactNo2 = m_contact->text();
    r.academic = m_academic->text();
    r.prof = m_prof->text();
    r.specs = m_specs->text();
    r.address = m_address->text();
    r.remarks = m_remarks->text();
    r.bps = m_bps->currentText().toInt();
    r.depId = SelectedId(m_department);
    r.doh = m_doh->date();
    r.cid = SelectedId(m_category);
    r.typId = SelectedId(m_type);
    r.dgId = SelectedId(m_designation);
    r.dtyId = SelectedId(m_duty);
    r.dutyRemarks = m_dutyRemarks->text();
    r.isConsultant = m_consultant->isChecked();
    r.cFee = m_fee->text().trimmed().toDouble();
    return r;
}

void EmployeeRegistrationScreen::save()
{
    // A departed employee cannot be saved until re-activated; only a form with no number loaded,
    // where m_loadedEid is 0, counts as new.
    if (!right(int(Flag::RSav)) || (m_loadedEid > 0 && !m_active))
        return;
    StaffRecord r = readFields();
    std::optional<Problem> problem;
    if (!guarded([&] { problem = m_service.save(r, m_loadedEid == 0); }))
        return;
    if (problem) {
        showProblem(this, *problem);
        return;
    }
    // The saved number is the one the database assigned.
    m_loadedEid = r.eid;
    m_active = true;
    m_id->setText(QString::number(r.eid));
    // The text boxes are rewritten from the record as it stands after the service's save call, so
    // the form shows the values that were stored.
    for (auto [box, text] : {std::pair{m_cnic, r.cnic},
                             {m_mobile, r.contactNo1},
                             {m_contact, r.contactNo2},
                             {m_academic, r.academic},
                             {m_prof, r.prof},
                             {m_specs, r.specs},
                             {m_address, r.address},
                             {m_remarks, r.remarks},
                             {m_dutyRemarks, r.dutyRemarks}})
        box->setText(text);
    if (!r.isConsultant)
        m_fee->setText(QStringLiteral("0"));
    guarded([&] {
        m_highest = m_service.highestId();
        refreshDepartments();
    });
    // A saved record counts as active; setting the box also fires setStatusCaption through the
    // toggled signal.
    m_status->setChecked(true);
    updateCommands();
    Prompt::current().show(
        Problem::information(QStringLiteral("Record Saved."), QStringLiteral("Save")));
}

void EmployeeRegistrationScreen::print()
{
    if (!right(int(Flag::RRPt)) || m_loadedEid <= 0)
        return;
    try {
        // The pages are held in a shared pointer because the preview keeps them beyond this call;
        // an empty report opens no preview.
        auto pages = std::make_shared<const ReportPages>(
            PrepareEmployeeInformation(db(), session(), m_loadedEid));
        if (pages->count() > 0)
            PreviewReport(pages, session().DefaultPrinterName, this)->open();
    } catch (const ReportError& e) {
        // Report failures and database failures reach the user through two different prompts.
        Prompt::current().show(Problem::critical(e.text(), QStringLiteral("Print")));
    } catch (const DbError& e) {
        showDatabaseError(e.text());
    }
}

void EmployeeRegistrationScreen::remove()
{
    if (!right(int(Flag::Rdlt)) || m_loadedEid <= 0)
        return;
    bool exists = false;
    // A record that no longer exists ends the call silently, before the user is asked to confirm.
    if (!guarded([&] { exists = m_service.exists(m_loadedEid); }) || !exists)
        return;
    if (!Prompt::current().ask(QStringLiteral("Do you want to delete this record?"),
                               QStringLiteral("Delete"), true))
        return;
    std::optional<Problem> problem;
    if (!guarded([&] { problem = m_service.remove(m_loadedEid); }))
        return;
    if (problem) {
        showProblem(this, *problem);
        return;
    }
    // After a successful delete, ClearAll proposes a fresh number and empties the form.
    ClearAll();
    Prompt::current().show(
        Problem::information(QStringLiteral("Record Deleted."), QStringLiteral("Delete")));
}

// Opens the search screen in the same MDI area when this screen is an MDI sub-window, and as its
// own top-level window otherwise. A number chosen there is loaded here, and this screen is brought
// to the front.
void EmployeeRegistrationScreen::search()
{
    auto* screen = new EmployeeSearchScreen(db(), session());
    connect(screen, &EmployeeSearchScreen::inserted, this, [this](qint64 eid) {
        m_id->setText(QString::number(eid));
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            sub->mdiArea()->setActiveSubWindow(sub);
        raise();
        loadEmployee(eid);
    });
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        QMdiSubWindow* child = sub->mdiArea()->addSubWindow(screen);
        child->setAttribute(Qt::WA_DeleteOnClose);
        child->setWindowTitle(screen->windowTitle());
        child->show();
        sub->mdiArea()->setActiveSubWindow(child);
    } else {
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->show();
    }
}

// Steps from the typed number, not the loaded one, and stops at m_highest. Example: typed 7 with
// highest 9 loads 8; if 8 has no record, the form clears but shows 8, so the next press goes on to
// 9.
void EmployeeRegistrationScreen::next()
{
    const qint64 id = typedId();
    if (id < m_highest)
        loadEmployee(id + 1);
}

void EmployeeRegistrationScreen::previous()
{
    // Stops at 1, so the previous number is never 0 or negative.
    const qint64 id = typedId();
    if (id > 1)
        loadEmployee(id - 1);
}

// The checkbox holds the state the user wants, so checked means re-activate. A blank remark is
// filled with a default word before the service call, and m_active changes only when that call
// succeeds.
void EmployeeRegistrationScreen::changeStatus()
{
    if (m_loadedEid <= 0 || !right(int(Flag::RSav)) || !right(int(Flag::REDT)))
        return;
    if (m_status->isChecked()) {
        if (!Prompt::current().ask(QStringLiteral("Do you want to re-activate this employee?"),
                                   QStringLiteral("Activate"), true))
            return;
        if (m_departureRemarks->text().trimmed().isEmpty())
            m_departureRemarks->setText(QStringLiteral("Activated"));
        if (!guarded([&] { m_service.reactivate(m_loadedEid); }))
            return;
        m_active = true;
    } else {
        if (!Prompt::current().ask(QStringLiteral("Do you want to de-activate this employee?"),
                                   QStringLiteral("De-Activate"), true))
            return;
        if (m_departureRemarks->text().trimmed().isEmpty())
            m_departureRemarks->setText(QStringLiteral("De-Activated"));
        if (!guarded([&] {
                m_service.deactivate(m_loadedEid, m_departure->date(),
                                     m_departureRemarks->text().trimmed());
            }))
            return;
        m_active = false;
    }
    updateCommands();
}

void EmployeeRegistrationScreen::attachSelected()
{
    // The enabled check repeats the rules from updateCommands, so a direct call to the slot cannot
    // attach when the button is off.
    if (!m_attach->isEnabled() || !right(int(Flag::RSav)))
        return;
    const qint64 dep = selectedRowValue(m_departments, 0);
    if (dep > 0)
        guarded([&] { m_service.attach(m_loadedEid, {dep}); });
    // The grids are refreshed even when the attach failed or nothing was selected, so they always
    // show the database's current state.
    guarded([&] { refreshDepartments(); });
}

void EmployeeRegistrationScreen::attachAll()
{
    if (!m_attachAll->isEnabled() || !right(int(Flag::RSav)))
        return;
    QList<qint64> deps;
    auto* model = qobject_cast<GridModel*>(m_departments->model());
    // Collects the department id from query column 0 of every row in the unattached grid.
    for (int row = 0; model && row < model->rowCount(); ++row)
        deps << model->value(row, 0).toLongLong();
    guarded([&] { m_service.attach(m_loadedEid, deps); });
    guarded([&] { refreshDepartments(); });
}

void EmployeeRegistrationScreen::detachSelected()
{
    if (!m_detach->isEnabled() || !right(int(Flag::RSav)))
        return;
    // In the attached grid, the department id sits in query column 1, not column 0.
    const qint64 dep = selectedRowValue(m_attached, 1);
    if (dep > 0)
        guarded([&] { m_service.detach(m_loadedEid, dep); });
    guarded([&] { refreshDepartments(); });
}

void EmployeeRegistrationScreen::detachAll()
{
    if (!m_detachAll->isEnabled() || !right(int(Flag::RSav)))
        return;
    guarded([&] { m_service.detachAll(m_loadedEid); });
    guarded([&] { refreshDepartments(); });
}

void EmployeeRegistrationScreen::openDoctorInfo()
{
    if (m_loadedEid <= 0 || !m_active)
        return;
    // The dialog runs modally on the stack and is destroyed when exec returns.
    DoctorInfoDialog dialog(db(), session(), this);
    dialog.LoadEmp(m_loadedEid);
    dialog.exec();
}

void EmployeeRegistrationScreen::showPicture(PictureKind kind)
{
    const bool photo = kind == PictureKind::Photo;
    QLabel* box = photo ? m_photo : m_card;
    const QSize area = photo ? PhotoBox : CardBox;
    // The box is reset to its empty default size first, so a missing record or unreadable image
    // data leaves a blank frame.
    box->clear();
    box->setFixedSize(area);
    if (m_loadedEid <= 0)
        return;
    const QImage image = QImage::fromData(m_service.picture(m_loadedEid, kind));
    if (image.isNull())
        return;
    // The frame follows the fitted picture.
    const QSize fitted = fittedPictureSize(image.size(), area);
    box->setFixedSize(fitted);
    box->setPixmap(
        QPixmap::fromImage(image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void EmployeeRegistrationScreen::usePictureFile(PictureKind kind, const QString& file)
{
    if (m_loadedEid <= 0 || !m_active || !right(int(Flag::RSav)))
        return;
    std::optional<Problem> problem;
    // The service stores the chosen file; afterwards the picture is read back from the database,
    // not from the file.
    if (!guarded([&] { problem = m_service.storePictureFile(m_loadedEid, kind, file); }))
        return;
    if (problem) {
        showProblem(this, *problem);
        return;
    }
    guarded([&] { showPicture(kind); });
}

void EmployeeRegistrationScreen::browsePicture(PictureKind kind)
{
    if (m_loadedEid <= 0)
        return;
    const QString file =
        QFileDialog::getOpenFileName(this, QString(), QString(), pictureFilter(kind));
    // A cancelled file dialog returns an empty name, and nothing is stored.
    if (!file.isEmpty())
        usePictureFile(kind, file);
}

void EmployeeRegistrationScreen::savePictureToDesktop(qint64 eid, PictureKind kind)
{
    if (eid <= 0)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString path;
    std::optional<Problem> problem;
    // The wait cursor is restored once guarded returns, and nothing is shown when neither a
    // problem nor a path comes back.
    guarded([&] { path = m_service.savePictureToFolder(eid, kind, DesktopFolder(), &problem); });
    QApplication::restoreOverrideCursor();
    if (problem)
        showProblem(this, *problem);
    else if (!path.isEmpty())
        Prompt::current().show(Problem::information(QStringLiteral("Downloaded to : ") + path,
                                                    QStringLiteral("Save to desktop")));
}

// Takes the employee number as an argument rather than using the loaded record; picRetrieve2 does
// the same for the CNIC picture.
void EmployeeRegistrationScreen::picRetrieve1(qint64 eid)
{
    savePictureToDesktop(eid, PictureKind::Photo);
}

void EmployeeRegistrationScreen::picRetrieve2(qint64 eid)
{
    savePictureToDesktop(eid, PictureKind::IdCard);
}

void EmployeeRegistrationScreen::deletePicture(PictureKind kind)
{
    if (m_loadedEid <= 0 || !right(int(Flag::Rdlt)))
        return;
    if (!Prompt::current().ask(QStringLiteral("Are you sure to delete this picture?"),
                               QStringLiteral("Delete"), true))
        return;
    // After the delete, showPicture reads the picture again, so the box returns to its empty
    // default size.
    guarded([&] {
        m_service.deletePicture(m_loadedEid, kind);
        showPicture(kind);
    });
}

} // namespace wdx
