/*
 * Builds the Options dialog, a set of tabs holding print and stock-point settings. The constructor
 * lays out the widgets and then calls load, which fills the three stock-point lists from
 * IssuePoints before selecting the saved values. Save reads every widget into an OptionValues and
 * hands it to the service. Each copies box can be changed only while its print-directly box is
 * ticked, and the stock-point lists can be changed only with the right checked in load. Database
 * work runs inside guarded.
 */
#include "OptionsScreen.h"

#include "Routines.h"
#include "Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace wdx {

namespace {

// Wraps a layout in a widget with an 18-pixel margin on every side; the stretch keeps the content
// at the top of the tab.
QWidget* page(QLayout* content)
{
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(18, 18, 18, 18);
    v->addLayout(content);
    v->addStretch();
    return w;
}

QComboBox* stockPointList(const QString& name)
{
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->setEditable(false); // no typing: a point is chosen from the list
    c->setMinimumWidth(260);
    return c;
}

// Blank text leaves the current choice alone. An exact text match is tried first; failing that,
// the id ListEntryId gives for the text is compared with each item's data. With no match the
// current choice stays.
void setListText(QComboBox* list, const QString& text)
{
    if (text.trimmed().isEmpty())
        return;
    int i = list->findText(text);
    if (i < 0) {
        const qint64 id = ListEntryId(text);
        for (int k = 0; k < list->count() && i < 0; ++k)
            if (list->itemData(k).toLongLong() == id)
                i = k;
    }
    if (i >= 0)
        list->setCurrentIndex(i);
}

} // namespace

OptionsScreen::OptionsScreen(Database& db, Session& session, QWidget* parent)
    : Screen(db, session, parent), m_service(db, session)
{
    setWindowTitle(QStringLiteral("Options"));
    setObjectName(QStringLiteral("Options"));
    m_tabs = new QTabWidget;

    // Receiption
    m_labReceiptDirect = new QCheckBox(QStringLiteral("Print Directly (Lab Receipts)"));
    m_labReceiptCopies = copiesFor(m_labReceiptDirect);
    m_diagnosticsDirect = new QCheckBox(QStringLiteral("Print Directly (Spl Diagnostics Receipts)"));
    m_diagnosticsCopies = copiesFor(m_diagnosticsDirect);
    auto* reception = new QFormLayout;
    reception->addRow(m_labReceiptDirect);
    reception->addRow(QStringLiteral("Print Copies of Lab test Receipt:"), m_labReceiptCopies);
    reception->addRow(m_diagnosticsDirect);
    reception->addRow(QStringLiteral("Print Copies of Splecial Diagnostic Receipt:"), m_diagnosticsCopies);

    // Consultant
    m_generalPrescription = new QRadioButton(QStringLiteral("General Prescription"));
    m_pharmacyItems = new QRadioButton(QStringLiteral("Pharmacy"));
    auto* source = new QGroupBox(QStringLiteral("Load Items in Prescription from:"));
    auto* sourceLayout = new QVBoxLayout(source);
    sourceLayout->addWidget(m_generalPrescription);
    sourceLayout->addWidget(m_pharmacyItems);
    auto* consultant = new QVBoxLayout;
    consultant->addWidget(source);

    // Laboratory
    m_labReportHeading = new QCheckBox(QStringLiteral("Print heading on Test Reports"));
    m_labStockPoint = stockPointList(QStringLiteral("labStockPoint"));
    auto* lab = new QFormLayout;
    lab->addRow(m_labReportHeading);
    lab->addRow(QStringLiteral("Set Stock Point as"), m_labStockPoint);

    // Pharmacy
    m_pharmacyStockPoint = stockPointList(QStringLiteral("pharmacyStockPoint"));
    m_saleDirect = new QCheckBox(QStringLiteral("Print Sale Invoice Directly "));
    m_saleCopies = copiesFor(m_saleDirect);
    m_returnDirect = new QCheckBox(QStringLiteral("Print Return Invoice Directly "));
    m_returnCopies = copiesFor(m_returnDirect);
    auto* pharmacy = new QFormLayout;
    pharmacy->addRow(QStringLiteral("Set Stock Point as"), m_pharmacyStockPoint);
    pharmacy->addRow(m_saleDirect);
    pharmacy->addRow(QStringLiteral("Print Copies of Sale Invoice:"), m_saleCopies);
    pharmacy->addRow(m_returnDirect);
    pharmacy->addRow(QStringLiteral("Print Copies of Return Invoice:"), m_returnCopies);

    // Lab Collection Point
    m_collectionStockPoint = stockPointList(QStringLiteral("collectionStockPoint"));
    auto* collection = new QFormLayout;
    collection->addRow(QStringLiteral("Set Stock Point as"), m_collectionStockPoint);

    // The General, Employee and Transport tabs are empty widgets.
    m_tabs->addTab(new QWidget, QStringLiteral("General"));
    m_tabs->addTab(page(reception), QStringLiteral("Receiption"));
    m_tabs->addTab(page(consultant), QStringLiteral("Consultant"));
    m_tabs->addTab(page(lab), QStringLiteral("Laboratory"));
    m_tabs->addTab(page(pharmacy), QStringLiteral("Pharmacy"));
    m_tabs->addTab(page(collection), QStringLiteral("Lab Collection Point"));
    m_tabs->addTab(new QWidget, QStringLiteral("Employee"));
    m_tabs->addTab(new QWidget, QStringLiteral("Transport"));

    m_save = commandButton(QStringLiteral("Save"), QStringLiteral("save"));
    m_close = commandButton(QStringLiteral("Close"), QStringLiteral("close"));
    auto* commands = commandRow({}, {m_save, m_close});
    auto* panel = new QWidget;
    auto* centre = new QVBoxLayout(panel);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(m_tabs);
    centre->addLayout(commands);
    placeCentred(this, panel, 720);

    connect(m_save, &QPushButton::clicked, this, &OptionsScreen::save);
    connect(m_close, &QPushButton::clicked, this, &Screen::closeScreen);
    applyFormBehaviour(this);
    // load runs last because it fills and sets widgets that must all exist by then.
    load();
}

// The count is held in the range 0 to 99, and the box starts disabled. It then follows its
// checkbox's toggled signal, so a value loaded as ticked enables it and an unticked one leaves it
// disabled.
QSpinBox* OptionsScreen::copiesFor(QCheckBox* direct)
{
    auto* copies = new QSpinBox;
    copies->setRange(0, 99);
    copies->setMaximumWidth(80);
    // Changed with the arrows only.
    if (auto* text = copies->findChild<QLineEdit*>())
        text->setReadOnly(true);
    copies->setEnabled(false);
    connect(direct, &QCheckBox::toggled, copies, &QWidget::setEnabled);
    return copies;
}

void OptionsScreen::load()
{
    // The lists are filled before the saved values are applied, because setListText searches their
    // items.
    guarded([&] {
        const QString points = QStringLiteral("SELECT IssID, IssName From IssuePoints order by Issid");
        for (QComboBox* list : {m_labStockPoint, m_pharmacyStockPoint, m_collectionStockPoint})
            FillList(db(), points, {}, list, true, false);
        const OptionValues v = m_service.load();
        setListText(m_labStockPoint, v.labStockPoint);
        setListText(m_pharmacyStockPoint, v.pharmacyStockPoint);
        setListText(m_collectionStockPoint, v.collectionStockPoint);
        // Loaded values outside 0 to 99 are clamped by the spin boxes, so save writes back the
        // clamped numbers.
        m_saleCopies->setValue(v.saleInvoiceCopies);
        m_returnCopies->setValue(v.returnInvoiceCopies);
        m_labReceiptCopies->setValue(v.labReceiptCopies);
        m_diagnosticsCopies->setValue(v.diagnosticsCopies);
        m_labReceiptDirect->setChecked(v.labReceiptDirect);
        m_diagnosticsDirect->setChecked(v.diagnosticsReceiptDirect);
        m_labReportHeading->setChecked(v.labReportHeading);
        m_saleDirect->setChecked(v.saleInvoiceDirect);
        m_returnDirect->setChecked(v.returnInvoiceDirect);
    });
    // The screen always opens on the general list, whatever was saved last.
    m_generalPrescription->setChecked(true);
    // Rights entry 11 with its RSav flag decides whether the three lists can be changed; without
    // it they are still filled and show the saved point.
    const bool points = session().Rights.has(11, Flag::RSav);
    for (QComboBox* list : {m_labStockPoint, m_pharmacyStockPoint, m_collectionStockPoint})
        list->setEnabled(points);
}

// Counts are saved even when their boxes are disabled. A list with no choice saves an empty text,
// which setListText then skips on the next load.
void OptionsScreen::save()
{
    OptionValues v;
    v.labStockPoint = m_labStockPoint->currentText();
    v.pharmacyStockPoint = m_pharmacyStockPoint->currentText();
    v.collectionStockPoint = m_collectionStockPoint->currentText();
    v.saleInvoiceCopies = m_saleCopies->value();
    v.returnInvoiceCopies = m_returnCopies->value();
    v.labReceiptCopies = m_labReceiptCopies->value();
    v.diagnosticsCopies = m_diagnosticsCopies->value();
    v.labReceiptDirect = m_labReceiptDirect->isChecked();
    v.diagnosticsReceiptDirect = m_diagnosticsDirect->isChecked();
    v.labReportHeading = m_labReportHeading->isChecked();
    v.saleInvoiceDirect = m_saleDirect->isChecked();
    v.returnInvoiceDirect = m_returnDirect->isChecked();
    v.medicinesFromPharmacy = m_pharmacyItems->isChecked();
    guarded([&] { m_service.save(v); });
}

} // namespace wdx
