/*
 * Builds the "Laboratory Extra" window around a LabExtraDesk: a PR number field, five report tabs
 * and a Test Images tab. A registration loads when the PR field reaches LabExtraDesk::PrNoLength
 * characters or when the search frame reports a choice. loadTyped then refills the reports, the
 * description, the image grid and the proposed serial from the desk. Buttons forward to the desk
 * and show any returned Problem. applyRights enables controls from the desk's rights checks and
 * from m_readOnly, which openReadOnly sets to block every change while still allowing viewing and
 * printing.
 */
#include "LabExtraScreen.h"

#include "LabSearchFrame.h"
#include "LabWidgets.h"
#include "Prompt.h"
#include "ReportOutput.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace wdx {

namespace {

// The order is the tab order: the five report tabs as built, then Test Images. tabOfPage relies on
// it.
const QStringList kPages{QStringLiteral("Ultra Sound"), QStringLiteral("X-Ray"),
                         QStringLiteral("ECG"),         QStringLiteral("CT Scan"),
                         QStringLiteral("MRI"),         QStringLiteral("Test Images")};

} // namespace

LabExtraScreen::LabExtraScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_desk(db, session)
{
    setWindowTitle(QStringLiteral("Laboratory Extra"));
    setObjectName(QStringLiteral("LabExtra"));
    build();
    applyRights();
}

// Returns -1 for an unknown page name, and the caller then leaves the current tab alone.
int LabExtraScreen::tabOfPage(const QString& page)
{
    return int(kPages.indexOf(page));
}

void LabExtraScreen::build()
{
    m_prNo = lab::edit("PRNo");
    // The length cap lets the textChanged handler load exactly when a complete PR number has been
    // typed.
    m_prNo->setMaxLength(LabExtraDesk::PrNoLength);
    m_prNo->setMaximumWidth(180);
    m_description = lab::value("Description");
    m_search = lab::button(QStringLiteral("Search"), "Search");
    auto* head = new QHBoxLayout;
    head->addWidget(lab::caption(QStringLiteral("PR No:")));
    head->addWidget(m_prNo);
    head->addWidget(m_search);
    head->addWidget(m_description, 1);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("Tabs"));
    const QStringList captions{QStringLiteral("Ultrasound Report"), QStringLiteral("X-Ray Report"),
                               QStringLiteral("ECG Details"), QStringLiteral("CT Scan Impression"),
                               QStringLiteral("MRI Impression")};
    const QStringList tabNames{QStringLiteral("Ultrasound"), QStringLiteral("X-Ray"),
                               QStringLiteral("ECG"), QStringLiteral("CT Scan"),
                               QStringLiteral("MRI")};
    // Tabs are built in Diagnostic order, so m_reports[i] lines up with the desk's report index
    // and its per-report right.
    for (int i = 0; i < DiagnosticCount; ++i) {
        auto* page = new QWidget;
        auto* v = new QVBoxLayout(page);
        v->addWidget(new QLabel(captions[i]));
        m_reports[i] = new QPlainTextEdit;
        m_reports[i]->setObjectName(QStringLiteral("Report%1").arg(i));
        m_reports[i]->setTabChangesFocus(true);
        v->addWidget(m_reports[i], 1);
        m_tabs->addTab(page, tabNames[i]);
    }

    auto* imagesPage = new QWidget;
    m_imageSno = lab::edit("ImageSNO", true);
    m_imageSno->setMaximumWidth(80);
    m_details = lab::edit("Details");
    m_picture = new QLabel;
    m_picture->setObjectName(QStringLiteral("Picture"));
    m_picture->setAlignment(Qt::AlignCenter);
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::Box);
    auto* fv = new QVBoxLayout(frame);
    fv->addWidget(m_picture, 1);
    m_images = lab::grid("Images", {QStringLiteral("SNO"), QStringLiteral("PID"),
                                    QStringLiteral("PRNo"), QStringLiteral("Description")});
    m_images->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_images->setSelectionMode(QAbstractItemView::SingleSelection);
    m_showAll = new QCheckBox(QStringLiteral("Show all"));
    m_showAll->setObjectName(QStringLiteral("ShowAll"));
    m_add = lab::button(QStringLiteral("Add Test Image"), "AddImage");
    m_delete = lab::button(QStringLiteral("Delete selected Test Image"), "DeleteImage");
    m_print = lab::button(QStringLiteral("Print"), "PrintImage");
    auto* fields = new QGridLayout;
    fields->addWidget(lab::caption(QStringLiteral("SNO:")), 0, 0);
    fields->addWidget(m_imageSno, 0, 1);
    fields->addWidget(lab::caption(QStringLiteral("Details:")), 1, 0);
    fields->addWidget(m_details, 1, 1);
    auto* side = new QVBoxLayout;
    side->addLayout(fields);
    side->addWidget(m_showAll);
    side->addWidget(m_images, 1);
    side->addLayout(commandRow({m_add, m_delete, m_print}, {}));
    auto* imagesLayout = new QHBoxLayout(imagesPage);
    imagesLayout->addLayout(side, 1);
    imagesLayout->addWidget(frame, 1);
    m_tabs->addTab(imagesPage, QStringLiteral("Test Images"));

    m_save = lab::button(QStringLiteral("Save"), "Save");
    m_clear = lab::button(QStringLiteral("Clear"), "Clear");
    m_close = lab::button(QStringLiteral("Close"), "Close");
    auto* v = new QVBoxLayout(this);
    v->addLayout(head);
    v->addWidget(m_tabs, 1);
    v->addLayout(commandRow({m_save, m_clear}, {m_close}));

    // The search frame is a child of this screen placed over its contents; loadTyped hides it
    // again.
    m_searchFrame = new LabSearchFrame(db(), this);
    m_searchFrame->setGeometry(40, 60, 720, 360);

    // A load fires only at exactly PrNoLength characters; shorter text leaves the previous
    // registration and its fields on screen.
    connect(m_prNo, &QLineEdit::textChanged, this, [this] {
        if (m_prNo->text().size() == LabExtraDesk::PrNoLength)
            loadTyped();
    });
    connect(m_search, &QPushButton::clicked, this, [this] {
        if (!m_readOnly)
            guarded([&] { m_searchFrame->showFrame(); });
    });
    connect(m_searchFrame, &LabSearchFrame::registrationChosen, this, [this](const QString& pr) {
        if (m_readOnly)
            return;
        m_prNo->setText(pr);
        loadTyped();
    });
    connect(m_save, &QPushButton::clicked, this, &LabExtraScreen::save);
    connect(m_clear, &QPushButton::clicked, this, &LabExtraScreen::clear);
    connect(m_close, &QPushButton::clicked, this, &Screen::closeScreen);
    connect(m_showAll, &QCheckBox::toggled, this, &LabExtraScreen::reloadImages);
    connect(m_images, &QTableWidget::cellClicked, this, [this](int row, int) { showImage(row); });
    connect(m_add, &QPushButton::clicked, this, &LabExtraScreen::chooseImageFile);
    connect(m_delete, &QPushButton::clicked, this, &LabExtraScreen::deleteImage);
    connect(m_print, &QPushButton::clicked, this, &LabExtraScreen::printImage);
    applyFormBehaviour(this);
}

void LabExtraScreen::showEvent(QShowEvent* event)
{
    // The "page" property is applied only on the first show, so later re-shows keep the user's
    // tab. openReadOnly sets m_pageApplied so its own tab wins.
    Screen::showEvent(event);
    // The menu item opens the screen on its own tab.
    if (!m_pageApplied) {
        m_pageApplied = true;
        const int tab = tabOfPage(property("page").toString());
        if (tab >= 0)
            m_tabs->setCurrentIndex(tab);
    }
}

void LabExtraScreen::openReadOnly(const QString& prNo, int tab)
{
    m_readOnly = true;
    m_prNo->setReadOnly(true);
    // setText fires textChanged, which already loads a full-length number. Only other lengths need
    // the explicit load, so the registration is never loaded twice.
    m_prNo->setText(prNo);
    if (m_prNo->text().size() != LabExtraDesk::PrNoLength)
        loadTyped();
    m_tabs->setCurrentIndex(tab);
    m_pageApplied = true;
    applyRights();
}

void LabExtraScreen::loadTyped()
{
    m_searchFrame->hide();
    guarded([&] {
        // A failed load makes the desk forget its registration. The fields then fill with empty
        // reports and " ", instead of keeping data from the previous PR number.
        m_desk.load(m_prNo->text());
        for (int i = 0; i < DiagnosticCount; ++i)
            m_reports[i]->setPlainText(m_desk.reports()[i]);
        m_description->setText(m_desk.description());
        // The shown picture belonged to the previous registration, so it is cleared before the
        // image list is rebuilt.
        m_picture->clear();
        reloadImages();
    });
}

void LabExtraScreen::applyRights()
{
    const bool open = !m_readOnly;
    for (int i = 0; i < DiagnosticCount; ++i)
        m_reports[i]->setReadOnly(!open || !m_desk.canEdit(static_cast<Diagnostic>(i)));
    m_search->setEnabled(open);
    m_save->setEnabled(open && m_desk.canSave());
    m_add->setEnabled(open && m_desk.canSave());
    m_clear->setEnabled(open);
    m_delete->setEnabled(open && m_desk.canDelete());
    // Print and "Show all" depend on the print right alone, so they stay usable in read-only mode.
    m_print->setEnabled(m_desk.canPrint());
    m_showAll->setEnabled(m_desk.canPrint());
}

DiagnosticReports LabExtraScreen::typedReports() const
{
    DiagnosticReports r;
    for (int i = 0; i < DiagnosticCount; ++i)
        r[i] = m_reports[i]->toPlainText();
    return r;
}

void LabExtraScreen::save()
{
    if (m_readOnly)
        return;
    guarded([&] {
        // The desk writes to the loaded registration. The typed text only decides whether anything
        // happens at all, since an empty field is ignored.
        if (const auto p = m_desk.save(m_prNo->text(), typedReports())) {
            showProblem(this, *p);
            // Only the success message is Information. After it the reports are redisplayed as
            // stored, blanks showing as "."; on a failure the typed text stays for correction.
            if (p->icon == Problem::Icon::Information) {
                for (int i = 0; i < DiagnosticCount; ++i)
                    m_reports[i]->setPlainText(m_desk.reports()[i]);
            }
        }
    });
}

void LabExtraScreen::clear()
{
    if (m_readOnly)
        return;
    // Clear empties the inputs but keeps the loaded registration, the PR field and the image list.
    for (QPlainTextEdit* r : m_reports)
        r->clear();
    m_imageSno->clear();
    m_details->clear();
    applyRights();
}

void LabExtraScreen::reloadImages()
{
    guarded([&] {
        const QList<TestImageRow> rows = m_desk.images(m_showAll->isChecked());
        m_images->setRowCount(int(rows.size()));
        for (int i = 0; i < rows.size(); ++i) {
            const TestImageRow& r = rows.at(i);
            lab::setRow(m_images, i,
                        {QString::number(r.SNO), QString::number(r.PID), r.PRNO, r.Description});
        }
        // Column widths are given in twips for SNO, PID, PRNo and Description.
        setColumnTwips(m_images, 0, {405, 480, 1155, 2010});
        // The SNO field shows the desk's proposal; the stored serial is fixed later inside
        // addImage's transaction.
        m_imageSno->setText(QString::number(m_desk.nextImageSerial()));
    });
}

void LabExtraScreen::chooseImageFile()
{
    if (m_readOnly || !m_desk.isLoaded())
        return;
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      QStringLiteral("Graphics Files (*.jpg)"));
    if (!path.isEmpty())
        addImageFile(path);
}

// The whole file is read into memory and stored as one image; nothing is read when the desk has no
// registration loaded.
void LabExtraScreen::addImageFile(const QString& path)
{
    if (m_readOnly || !m_desk.isLoaded())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showProblem(this, Problem::critical(QStringLiteral("Error selecting file.\r\n") +
                                                file.errorString(),
                                            QStringLiteral("Add Test Image")));
        return;
    }
    const QByteArray bytes = file.readAll();
    // serial starts at 0 and addImage only sets it after committing, so 0 here means nothing was
    // stored, for example with empty bytes or a missing patient row.
    qint64 serial = 0;
    guarded([&] {
        if (const auto p = m_desk.addImage(bytes, m_details->text(), &serial))
            return showProblem(this, *p);
        if (serial == 0)
            return;
        reloadImages();
        // Both SNO and PRNo are compared because under "Show all" other registrations of the same
        // patient can list the same serial.
        for (int r = 0; r < m_images->rowCount(); ++r) {
            if (lab::cell(m_images, r, 0).toLongLong() == serial &&
                lab::cell(m_images, r, 2) == m_desk.prNo()) {
                m_images->selectRow(r);
                showImage(r);
            }
        }
    });
}

void LabExtraScreen::showImage(int row)
{
    // The old picture is cleared first, so an out-of-range row or undecodable data leaves the
    // frame empty.
    m_picture->clear();
    if (row < 0 || row >= m_images->rowCount())
        return;
    guarded([&] {
        const QImage image = QImage::fromData(
            m_desk.image(lab::cell(m_images, row, 0).toInt(), lab::cell(m_images, row, 2)));
        if (image.isNull())
            return;
        // Example: an 800×600 image gets 4300×3225 twips. That size is converted to pixels for
        // this label, and the image is scaled to fit while keeping its aspect ratio.
        const QSize twips = LabExtraDesk::shownSize(image.size());
        const QSize shown(twipsToPixels(m_picture, twips.width()),
                          twipsToPixels(m_picture, twips.height()));
        m_picture->setPixmap(
            QPixmap::fromImage(image.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    });
}

void LabExtraScreen::deleteImage()
{
    const int row = m_images->currentRow();
    // A row with an empty SNO cell holds no image, so there is nothing to delete.
    if (m_readOnly || row < 0 || lab::cell(m_images, row, 0).isEmpty())
        return;
    if (!Prompt::current().ask(QStringLiteral("Do you want to delete the selected test?"),
                               QStringLiteral("Delete"), true))
        return;
    guarded([&] {
        // The image is identified by the SNO and PRNo of the grid row; the desk adds the loaded
        // patient id.
        if (const auto p = m_desk.deleteImage(lab::cell(m_images, row, 0).toInt(),
                                              lab::cell(m_images, row, 2)))
            return showProblem(this, *p);
        m_picture->clear();
        reloadImages();
    });
}

void LabExtraScreen::printImage()
{
    // The print right is checked before the selection, so a user without it is told even with no
    // row selected.
    if (!m_desk.canPrint())
        return showProblem(this, Problem::permissionDenied());
    const int row = m_images->currentRow();
    if (row < 0)
        return;
    guarded([&] {
        std::optional<ReceptionPrintout> p =
            m_desk.imagePrintout(lab::cell(m_images, row, 0).toInt(), lab::cell(m_images, row, 2));
        if (p)
            ShowReport(p->report, p->sql, p->params, false, false, session(), this);
    });
}

} // namespace wdx
