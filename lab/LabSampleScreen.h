#pragma once

#include "LabExtra.h"
#include "ReportPages.h"
#include "UiHelpers.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;

namespace wdx {

// "Lab Sample" ("Lab Collection Point"): the samples and specimens collected from the patient
// of a registration.
class LabSampleScreen : public Screen {
    Q_OBJECT
public:
    LabSampleScreen(Database& db, Session& session, QWidget* parent = nullptr);

    LabSampleDesk& desk() { return m_desk; }
    QLineEdit* prNoBox() const { return m_prNo; }
    QTableWidget* searchList() const { return m_found; }
    QTableView* samplesList() const { return m_samples; }
    QCheckBox* printLabelBox() const { return m_printLabel; }
    QComboBox* labelPrinterBox() const { return m_labelPrinter; }

    void ClearAll();
    // Enter in "PR No:".
    void lookUp();
    void loadRegistration(const QString& prNo);
    void save();
    void edit();
    void remove();
    // "Print Label": a label for each selected sample.
    void printSelectedLabels();
    // A scanned PR number or "S" + sample ID: loads the registration, selecting the sample.
    void scanned(const QString& text);

    // Where labels go: the workstation's label printer, or the preview when none is chosen.
    // Tests catch them here instead.
    using LabelOutput = std::function<void(const ReportPages& labels, const QString& printer)>;
    void setLabelOutput(LabelOutput output) { m_labelOutput = std::move(output); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void applyRights();
    void reloadSamples();
    void hideSearch();
    // The ID and PR number of the selected sample; false when none is selected.
    bool selectedSample(qint64& id) const;
    QList<qint64> selectedSamples() const;
    void printLabels(const QList<qint64>& ids);
    void selectSample(qint64 id);
    bool loadScan(const QString& text);

    LabSampleDesk m_desk;
    QList<SampleRegistration> m_foundRows;
    QLineEdit *m_prNo, *m_sample, *m_remarks, *m_id;
    QLabel *m_name, *m_regDate, *m_consultant, *m_department;
    QTableView* m_samples;
    QTableWidget* m_found;
    QPushButton *m_save, *m_delete, *m_clear, *m_close, *m_edit, *m_printLabels;
    QCheckBox* m_printLabel;
    QComboBox* m_labelPrinter;
    LabelOutput m_labelOutput;
};

} // namespace wdx
