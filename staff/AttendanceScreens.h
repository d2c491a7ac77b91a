/*
 * Declares the screen classes for holiday management and the daily attendance sheet, each a Screen
 * subclass built over the shared Database and Session. Each screen exposes its grid and session
 * combo box through accessors so outside code can reach them. HolidaysScreen holds its data in a
 * HolidayBook with a loaded flag. AttendanceScreen holds an AttendanceSheet, and it also watches
 * events through an eventFilter override.
 */
#pragma once

#include "Attendance.h"
#include "UiHelpers.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace wdx {

// "Holidays Management": the weekly holiday and the calendar holidays of each session.
class HolidaysScreen : public Screen {
    Q_OBJECT
public:
    HolidaysScreen(Database& db, Session& session, QWidget* parent = nullptr);

    bool save();
    void remove();
    void startNew();
    void loadRow(int row);
    void print();
    QTableWidget* grid() const { return m_grid; }
    QComboBox* sessionBox() const { return m_session; }

private:
    void showList();
    bool can() const;

    HolidayBook m_book;
    // Per its name, this flag records whether the holiday book has been loaded; how it is used
    // lives in the implementation.
    bool m_loaded = false;
    QList<QRadioButton*> m_days;
    QComboBox* m_session;
    QSpinBox* m_sno;
    QLineEdit* m_name;
    QDateEdit *m_from, *m_to;
    QTableWidget* m_grid;
    QPushButton *m_save, *m_delete, *m_report;
};

// "Staff Attendance": one day of the month's sheet at a time; only the day's marks are typed.
class AttendanceScreen : public Screen {
    Q_OBJECT
public:
    AttendanceScreen(Database& db, Session& session, QWidget* parent = nullptr);

    void showDay();
    void createMonth();
    void print();
    void setDate(const QDate& day);
    QTableWidget* grid() const { return m_grid; }
    QComboBox* sessionBox() const { return m_session; }
    QLabel* holidayLabel() const { return m_holiday; }

protected:
    // Qt calls this override only for objects on which this screen has been installed as an event
    // filter.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool can() const;
    int category() const;

    AttendanceSheet m_sheet;
    bool m_holidayShown = false;
    QComboBox *m_session, *m_category;
    QDateEdit* m_date;
    QLabel *m_weekday, *m_holiday;
    QTableWidget* m_grid;
    QPushButton *m_create, *m_report;
};

} // namespace wdx
