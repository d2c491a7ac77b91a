#pragma once

#include "Session.h"

#include <QMap>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

namespace wdx {

class Database;

// The documents a stress workstation saves, by name as --mix spells them.
QStringList stressKinds();
// "sale=5,purchase=1" over the default weights; unknown names are an error (thrown).
QMap<QString, int> stressMix(const QString& text);

// A hospital for workstations to fight over, made once in an empty database: the demonstration
// hospital (departments, consultants and staff, wards and beds, charges, sessions), a few
// pharmacy items in two batches each with packs of 10 at the counter for some, a small test
// catalogue, equipment and sections, and pay records for the staff. Nothing when the database
// already holds it.
void prepareStressHospital(Database& db);

// What one save came to.
struct StressOutcome {
    enum class Kind { Saved, Refused, Failed };
    Kind kind = Kind::Saved;
    QString document;
    QString key;     // the text the document carried where it has a free-text field, else empty
    QString message; // the refusal's message, or the failure's text
};

// One workstation: its own computer name, user and counter sessions, saving a seeded random mix
// of documents through the services the screens call. Amounts, items, beds and patients are
// drawn from small sets so that workstations collide: the last packs of a batch, the same free
// bed, the same month's payroll, a session closed while others post into it.
class StressWorkstation {
public:
    StressWorkstation(Database& db, int number, quint64 seed, QMap<QString, int> mix);
    StressOutcome saveOne();

private:
    QString nextKey();
    StressOutcome registration();
    StressOutcome admission();
    StressOutcome discharge();
    StressOutcome labOrder();
    StressOutcome purchase(bool isReturn);
    StressOutcome issue(bool isReturn);
    StressOutcome sale(bool isReturn);
    StressOutcome consumption();
    StressOutcome payrollMonth();
    StressOutcome salaryPayment();
    StressOutcome voucher();
    StressOutcome equipment();
    StressOutcome sessionClose();

    QString code();
    QString batchOf(const QString& code);
    qint64 anyPatient();
    qint64 anyRegistration();

    Database& m_db;
    Session m_session;
    QRandomGenerator m_random;
    QMap<QString, int> m_mix;
    int m_totalWeight = 0;
    int m_number = 0;
    quint64 m_seed = 0;
    qint64 m_serial = 0;
    QStringList m_codes;
    QStringList m_tests;
    QList<qint64> m_employees;
    QList<qint64> m_sections;
    QList<qint64> m_equipment;
};

} // namespace wdx
