#pragma once

#include "ListQuery.h"
#include "Problem.h"

#include <QList>
#include <QString>
#include <optional>

namespace wdx {

class Database;
class Report;
struct Session;

// Priced charge items of a revenue account: the sub accounts of 123 and 124, and the general
// charges of 117, 119, 127 and 128 that admission bills. Item numbers run over the whole list.
enum class ChargeList { SubAccounts, GeneralCharges };

namespace GeneralChargeAccount {
inline constexpr int Surgery = 117;
inline constexpr int Opd = 119;
inline constexpr int PatientAdmission = 127;
inline constexpr int Gynaecology = 128;
} // namespace GeneralChargeAccount

struct ChargeItem {
    qint64 account = 0;
    qint64 sno = 0;
    QString name;
    QString amount;        // digits
    bool editable = false; // general charges: the price may be changed when billed
};

class ChargeItemsService {
public:
    ChargeItemsService(Database& db, Session& session, ChargeList list)
        : m_db(db), m_session(session), m_list(list)
    {}

    ChargeList list() const { return m_list; }
    // The accounts whose items this list keeps.
    static QList<int> accounts(ChargeList list);
    static ListQuery accountsQuery(ChargeList list);
    ListQuery itemsQuery(qint64 account) const;
    ListQuery reportQuery(qint64 account) const;
    // "Acc Head : ..." of the printed list.
    static QString reportHeading(qint64 account, const QString& title);

    QString accountTitle(qint64 account);
    qint64 proposedNumber();

    std::optional<Problem> check(const ChargeItem& item);
    // Adds a new item (loadedSno 0) under the next number of the whole list, or changes the
    // loaded one, which keeps its number. item.sno comes back as the number stored.
    std::optional<Problem> save(ChargeItem& item, qint64 loadedSno);
    // Refuses an unknown item and one the ledger has billed; the caller confirms in between.
    std::optional<Problem> checkRemove(qint64 account, qint64 sno);
    std::optional<Problem> remove(qint64 account, qint64 sno);

    // The printed list of an account's items, heading and logo as the hospital wants them.
    Report report(qint64 account);

private:
    QString table() const;

    Database& m_db;
    Session& m_session;
    ChargeList m_list;
};

} // namespace wdx
