/*
 * Shows and edits the hospital's name, address, contact number, logo and three printout heading
 * switches, reading and writing all of them through the HospitalInfoService member. The
 * constructor builds two tabs and the command row, gates editing on the user's right, wires the
 * buttons, and finally calls load to fill the widgets. Save sends every field at once, while each
 * heading check box writes its own switch as soon as it is clicked. A chosen logo file is stored
 * at once, and then the whole screen is reloaded.
 */
#include "HospitalInformationScreen.h"

#include "Prompt.h"
#include "Session.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace wdx {

HospitalInformationScreen::HospitalInformationScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_service(db, session)
{
    setWindowTitle(QStringLiteral("Hospital Information"));
    setObjectName(QStringLiteral("HospitalInformation"));

    m_tabs = new QTabWidget;

    // General
    auto* general = new QWidget;
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setVerticalSpacing(10);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("name"));
    m_address = new QPlainTextEdit;
    m_address->setObjectName(QStringLiteral("address"));
    m_address->setFixedHeight(70);
    m_address->setTabChangesFocus(true);
    m_contact = new QLineEdit;
    m_contact->setObjectName(QStringLiteral("contact"));
    form->addRow(QStringLiteral("Hospital Name:"), m_name);
    form->addRow(QStringLiteral("Address:"), m_address);
    form->addRow(QStringLiteral("Contact Number:"), m_contact);

    m_logo = new QLabel;
    m_logo->setObjectName(QStringLiteral("logo"));
    m_logo->setFixedSize(160, 160);
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setFrameShape(QFrame::StyledPanel);
    m_logo->setStyleSheet(QStringLiteral("QLabel { background: white; }"));
    m_browse = new QPushButton(QStringLiteral("Browse for logo..."));
    m_browse->setObjectName(QStringLiteral("browse"));
    auto* logoRow = new QHBoxLayout;
    logoRow->setSpacing(12);
    logoRow->addWidget(m_logo);
    logoRow->addWidget(m_browse, 0, Qt::AlignBottom);
    logoRow->addStretch();
    form->addRow(QStringLiteral("Hospital Logo:"), logoRow);
    general->setLayout(form);
    m_tabs->addTab(general, QStringLiteral("General"));

    // Prescreption Page
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    m_doctorOnHeadings = new QCheckBox(
        QStringLiteral("Print Doctor Name and info  in Prescription Headings area"));
    m_headingOnPrescription = new QCheckBox(QStringLiteral("Print Heading on Prescription"));
    m_headingOnReports = new QCheckBox(QStringLiteral("Print Heading on all Other Reports"));
    pageLayout->addWidget(m_doctorOnHeadings);
    pageLayout->addWidget(m_headingOnPrescription);
    pageLayout->addWidget(m_headingOnReports);
    pageLayout->addStretch();
    m_tabs->addTab(page, QStringLiteral("Prescreption Page"));

    m_save = commandButton(QStringLiteral("Save"), QStringLiteral("save"));
    m_clear = commandButton(QStringLiteral("Clear"), QStringLiteral("clear"));
    m_close = commandButton(QStringLiteral("Close"), QStringLiteral("close"));
    auto* commands = commandRow({}, {m_save, m_clear, m_close});

    auto* panel = new QWidget;
    auto* centre = new QVBoxLayout(panel);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(m_tabs);
    centre->addLayout(commands);
    placeCentred(this, panel, 720);

    // Only Save, Browse and the three check boxes follow section 12 with Flag::RA. The text
    // fields, Clear and Close stay usable, so a user without the right can type, but the Save and
    // Browse buttons stay disabled.
    const bool allowed = session.Rights.has(12, Flag::RA);
    for (QWidget* w : {static_cast<QWidget*>(m_save), static_cast<QWidget*>(m_browse),
                       static_cast<QWidget*>(m_doctorOnHeadings),
                       static_cast<QWidget*>(m_headingOnPrescription),
                       static_cast<QWidget*>(m_headingOnReports)})
        w->setEnabled(allowed);

    connect(m_save, &QPushButton::clicked, this, &HospitalInformationScreen::save);
    connect(m_clear, &QPushButton::clicked, this, &HospitalInformationScreen::clear);
    connect(m_close, &QPushButton::clicked, this, &Screen::closeScreen);
    connect(m_browse, &QPushButton::clicked, this, &HospitalInformationScreen::browseForLogo);
    // Each box maps to its own switch number (1, 2 or 5) and is written at once through
    // setHeadingSwitch, apart from Save. Unlike toggled, clicked is not emitted by the setChecked
    // calls in load, so loading never writes the switches back.
    const std::pair<QCheckBox*, int> switches[] = {
        {m_headingOnPrescription, 1}, {m_headingOnReports, 2}, {m_doctorOnHeadings, 5}};
    for (const auto& [box, sno] : switches) {
        // sno is copied into the capture by name because a structured binding cannot be captured
        // directly before C++20.
        connect(box, &QCheckBox::clicked, this, [this, sno = sno](bool on) {
            guarded([&] { m_service.setHeadingSwitch(sno, on); });
        });
    }
    applyFormBehaviour(this);
    // Comes last, once every widget exists and the rights state is set.
    load();
}

void HospitalInformationScreen::load()
{
    guarded([&] {
        // Every text field, check box and the logo are replaced from the service, so any unsaved
        // edits on screen are lost.
        const HospitalDetails d = m_service.load();
        m_name->setText(d.name);
        m_address->setPlainText(d.address);
        m_contact->setText(d.contact);
        m_headingOnPrescription->setChecked(d.headingOnPrescription);
        m_headingOnReports->setChecked(d.headingOnReports);
        m_doctorOnHeadings->setChecked(d.doctorOnHeadings);
        showLogo(d.logo);
    });
}

void HospitalInformationScreen::showLogo(const QByteArray& bytes)
{
    QPixmap pic;
    // Empty or undecodable bytes leave the label blank. Otherwise the picture is fitted 4 pixels
    // inside each edge of the 160 by 160 label and keeps its shape: a 400 by 200 image becomes 152
    // by 76.
    if (!bytes.isEmpty() && pic.loadFromData(bytes))
        m_logo->setPixmap(pic.scaled(m_logo->size() - QSize(8, 8), Qt::KeepAspectRatio,
                                     Qt::SmoothTransformation));
    else
        m_logo->clear();
}

void HospitalInformationScreen::save()
{
    HospitalDetails d;
    d.name = m_name->text();
    d.address = m_address->toPlainText();
    d.contact = m_contact->text();
    d.headingOnPrescription = m_headingOnPrescription->isChecked();
    d.headingOnReports = m_headingOnReports->isChecked();
    d.doctorOnHeadings = m_doctorOnHeadings->isChecked();
    guarded([&] {
        // On a problem the General tab, which holds the name, address and contact fields, is
        // brought to the front, and the success message is skipped.
        if (auto problem = m_service.save(d)) {
            m_tabs->setCurrentIndex(0);
            showProblem(this, *problem);
            return;
        }
        Prompt::current().show(Problem::information(QStringLiteral("Information Seved"),
                                                    QStringLiteral("Information")));
    });
}

void HospitalInformationScreen::clear()
{
    // Only the widgets are emptied: nothing is sent to the service, the check boxes keep their
    // state, and the stored logo is untouched.
    m_name->clear();
    m_address->clear();
    m_contact->clear();
    m_logo->clear();
}

void HospitalInformationScreen::browseForLogo()
{
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Hospital Logo"), QString(),
        QStringLiteral("Graphics Files (*.jpg *.jpeg *.png *.bmp *.gif)"));
    // A cancelled dialog returns an empty name and changes nothing.
    if (file.isEmpty())
        return;
    useLogoFile(file);
}

void HospitalInformationScreen::useLogoFile(const QString& file)
{
    guarded([&] {
        if (auto problem = m_service.storeLogo(file)) {
            showProblem(this, *problem);
            return;
        }
        // After the logo is stored the whole screen reloads, which also replaces any unsaved text
        // in the name, address and contact fields.
        load();
    });
}

} // namespace wdx
