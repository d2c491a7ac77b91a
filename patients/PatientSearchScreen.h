#pragma once

#include "PatientSearch.h"

#include <QDialog>

class QLineEdit;
class QStandardItemModel;
class QTableView;

namespace wdx {

class Database;
struct Session;

// "Patient Search": the modal picker of reception, admission and the laboratory. The opening
// screen gives its form code and section; "Insert" hands the chosen registration back.
class PatientSearchScreen : public QDialog {
    Q_OBJECT
public:
    PatientSearchScreen(Database& db, Session& session, QString formCode, QString section,
                        QWidget* parent = nullptr);

    void search();
    // The next page of matches, when the list is scrolled to its end.
    void fetchMore();
    void insert();
    QString formCode() const { return m_formCode; }
    QString section() const { return m_section; }
    qint64 chosenSerial() const { return m_serial; }
    qint64 chosenPid() const { return m_pid; }
    QTableView* results() const { return m_results; }
    int rowCount() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PatientFilter filter() const;
    void append(const BoundQuery& q);

    Database& m_db;
    Session& m_session;
    QString m_formCode;
    QString m_section;
    QLineEdit *m_name, *m_contact, *m_address;
    QTableView* m_results;
    QStandardItemModel* m_model;
    qint64 m_lastSno = 0;
    bool m_more = false;
    qint64 m_serial = 0;
    qint64 m_pid = 0;
};

} // namespace wdx
