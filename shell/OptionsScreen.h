#pragma once

#include "Options.h"
#include "UiHelpers.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace wdx {

// "Options": printing and stock-point options of the counters, and the prescription source.
class OptionsScreen : public Screen {
    Q_OBJECT
public:
    OptionsScreen(Database& db, Session& session, QWidget* parent = nullptr);
    void load();

private slots:
    void save();

private:
    // A direct-print box with its copies box, enabled only while the box is checked.
    QSpinBox* copiesFor(QCheckBox* direct);

    OptionsService m_service;
    QTabWidget* m_tabs;
    QCheckBox* m_labReceiptDirect;
    QSpinBox* m_labReceiptCopies;
    QCheckBox* m_diagnosticsDirect;
    QSpinBox* m_diagnosticsCopies;
    QRadioButton* m_generalPrescription;
    QRadioButton* m_pharmacyItems;
    QCheckBox* m_labReportHeading;
    QComboBox* m_labStockPoint;
    QComboBox* m_pharmacyStockPoint;
    QCheckBox* m_saleDirect;
    QSpinBox* m_saleCopies;
    QCheckBox* m_returnDirect;
    QSpinBox* m_returnCopies;
    QComboBox* m_collectionStockPoint;
    QPushButton* m_save;
    QPushButton* m_close;
};

} // namespace wdx
