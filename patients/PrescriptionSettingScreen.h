#pragma once

#include "Consultation.h"
#include "UiHelpers.h"

#include <array>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace wdx {

// "Prescription Setting": the medicines, timings, preventions and advices the consultant picks,
// one tab each.
class PrescriptionSettingScreen : public Screen {
    Q_OBJECT
public:
    PrescriptionSettingScreen(Database& db, Session& session, QWidget* parent = nullptr);

    // The fields and commands of one tab.
    struct Page {
        QLineEdit* sno = nullptr;
        QLineEdit* code = nullptr;
        QLineEdit* text = nullptr;
        QTableView* list = nullptr;
        QPushButton *save = nullptr, *fresh = nullptr, *remove = nullptr, *update = nullptr;
    };
    const Page& page(CodeList list) const { return m_pages[static_cast<int>(list)]; }
    QTabWidget* tabs() const { return m_tabs; }

    void save(CodeList list);
    void startNew(CodeList list);
    void remove(CodeList list);
    // "Update the selected record": the selected row into the three fields.
    void loadSelected(CodeList list);

private:
    QWidget* buildPage(CodeList list, const QString& textCaption);
    void reload(CodeList list);

    PrescriptionSettings m_settings;
    QTabWidget* m_tabs;
    std::array<Page, 4> m_pages;
};

} // namespace wdx
