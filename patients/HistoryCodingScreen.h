/*
 * Declares the History Coding screen, which edits the history code list through a
 * HistoryCodingService. m_loadedId holds the CHID of the row picked from the grid, or 0 while a
 * new entry is typed, and save() uses it to decide which row to write.
 */
#pragma once

#include "HospitalMasters.h"
#include "UiHelpers.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace wdx {

// "History Coding": the short codes consultants type for longer history texts.
class HistoryCodingScreen : public Screen {
    Q_OBJECT
public:
    HistoryCodingScreen(Database& db, Session& session, QWidget* parent = nullptr);
    qint64 loadedId() const { return m_loadedId; }

public slots:
    void ClearAll();
    void save();
    void search();
    void editRow(const QModelIndex& index);

private:
    HistoryCodingService m_service;
    qint64 m_loadedId = 0;
    QLineEdit* m_sno;
    QLineEdit* m_code;
    QPlainTextEdit* m_description;
    QRadioButton* m_byCode;
    QRadioButton* m_byDescription;
    QLineEdit* m_search;
    QTableView* m_grid;
    QPushButton* m_save;
    QPushButton* m_clear;
    QPushButton* m_close;
};

} // namespace wdx
