#pragma once

#include <QFrame>

class QLineEdit;
class QTableWidget;

namespace wdx {

class Database;

// The "Search" frame of the result and report screens: recent registrations with a lab
// invoice; typing narrows them by the start of the name, Enter or a double-click picks one.
class LabSearchFrame : public QFrame {
    Q_OBJECT
public:
    LabSearchFrame(Database& db, QWidget* parent = nullptr);
    void showFrame();
    QLineEdit* nameBox() const { return m_name; }
    QTableWidget* rows() const { return m_rows; }

signals:
    void invoiceChosen(qint64 invoice);
    // The same choice, by the registration's PR number.
    void registrationChosen(const QString& prNo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refill();
    void choose(int row);

    Database& m_db;
    QLineEdit* m_name;
    QTableWidget* m_rows;
};

} // namespace wdx
