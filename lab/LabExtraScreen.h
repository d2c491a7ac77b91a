#pragma once

#include "LabExtra.h"
#include "UiHelpers.h"

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace wdx {

class LabSearchFrame;

// "Laboratory Extra": the special-diagnostic reports of a registration (ultrasound, X-ray,
// ECG, CT scan, MRI) and the scanned test sheets of its patient.
class LabExtraScreen : public Screen {
    Q_OBJECT
public:
    LabExtraScreen(Database& db, Session& session, QWidget* parent = nullptr);

    // The tab of each menu item, by the item's caption; -1 for none.
    static int tabOfPage(const QString& page);
    // Opened from the consultant's page: the registration only, nothing can be changed.
    void openReadOnly(const QString& prNo, int tab);

    LabExtraDesk& desk() { return m_desk; }
    QTabWidget* tabs() const { return m_tabs; }
    QLineEdit* prNoBox() const { return m_prNo; }

    void save();
    void clear();
    void reloadImages();
    // Adds the JPEG file as an image of the loaded registration and shows it.
    void addImageFile(const QString& path);
    void chooseImageFile();
    void showImage(int row);
    void deleteImage();
    void printImage();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void loadTyped();
    void applyRights();
    DiagnosticReports typedReports() const;

    LabExtraDesk m_desk;
    bool m_readOnly = false;
    bool m_pageApplied = false;
    QLineEdit *m_prNo, *m_imageSno, *m_details;
    QLabel *m_description, *m_picture;
    QTabWidget* m_tabs;
    std::array<QPlainTextEdit*, DiagnosticCount> m_reports{};
    QTableWidget* m_images;
    QCheckBox* m_showAll;
    QPushButton *m_search, *m_save, *m_clear, *m_close, *m_add, *m_delete, *m_print;
    LabSearchFrame* m_searchFrame;
};

} // namespace wdx
