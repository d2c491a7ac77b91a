/*
 * Manages the special diagnostic processes of a lab order. It looks up section-7 sub accounts,
 * keeps the order's lines in this workstation's TempExtraLabAcc scratch rows (matched by CompN and
 * TmpRNDT), and saves them as LOC 7 PAccount rows with ledger pairs. Adding, discounting and
 * deleting touch only the scratch rows. saveProcesses, in one transaction, removes loaded lines
 * that are gone and reprices or inserts the rest. It then posts one ledger entry, reloads the
 * scratch rows from PAccount and records their keys in m_loadedProcesses for the next save to
 * compare against.
 */
#include "LabOrderDesk.h"

#include "Clock.h"
#include "Format.h"
#include "LabOrderRows.h"
#include "Ledger.h"
#include "Routines.h"
#include "Session.h"
#include "TestCatalogue.h"

#include <QSqlQuery>

// The special diagnostic processes of an order (LOC 7 lines).

namespace wdx {

using namespace orderrows;

// Lists the sub accounts of accounts linked to section 7 whose ExpName starts with the trimmed
// search text, ordered by account then sub account. An empty search becomes the pattern "%" and so
// matches every one.
QList<SpecialProcess> LabOrderDesk::specialProcesses(const QString& search) const
{
    QList<SpecialProcess> list;
    QSqlQuery q = m_db.exec(
        QStringLiteral("select t.AccTID, t.account_title, s.SNO, s.ExpName, s.Amount"
                       " from Account_Sections x join AccTitles t on t.AccTID = x.ACTNo"
                       " join SubAccounts s on s.AccTID = t.AccTID"
                       " where x.SecID = 7 and s.ExpName like ? order by t.AccTID, s.SNO"),
        {search.trimmed() + QLatin1Char('%')});
    while (q.next())
        list.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(),
                     q.value(3).toString(), q.value(4).toDouble()});
    return list;
}

// A process counts as present when one of this workstation's scratch rows has the same sub account
// ID and account number. Rows of other workstations are not looked at.
bool LabOrderDesk::hasProcess(const SpecialProcess& process) const
{
    return QueryHasRows(m_db,
                        QStringLiteral("select 1 from TempExtraLabAcc where CompN = ? and ID = ? "
                                       "and ACTNo = ?"),
                        {m_session.ComputerName, process.ID, process.AccTID});
}

// Returns one of two wordings, chosen by whether a registration is loaded.
QString LabOrderDesk::duplicateProcessQuestion() const
{
    return m_loaded ? QStringLiteral("The Diognostic process already exist. Do you want to add "
                                     "another one?")
                    : QStringLiteral("The Diaognastic process already exists. Do you want to add "
                                     "another one?");
}

// A missing choice gives the "No Job" problem before rights are checked. The line gets a new key
// from NewTempKey, which is passed the AccTransactions and PAccount tables, and the next SNO among
// this workstation's scratch rows. SvSNO -1 marks it as never saved. Disc is 0 and Net equals
// Price, and SnID is the session readSession gives at the moment of adding.
std::optional<Problem> LabOrderDesk::addProcess(const std::optional<SpecialProcess>& process)
{
    if (!process)
        return Problem::critical(QStringLiteral("There is no job to add."),
                                 QStringLiteral("No Job"));
    if (auto p = changeRefusal(Flag::RSav))
        return p;
    // Passes the amount through Money so Price is stored in the same form the save later compares
    // with.
    const double price = Money::fromDouble(process->amount).toDb();
    const QString key =
        NewTempKey(m_db, 15, QStringLiteral("AccTransactions"), QStringLiteral("PAccount"));
    const int number =
        int(NextNumberWhere(m_db, QStringLiteral("TempExtraLabAcc"), QStringLiteral("SNO"),
                            QStringLiteral("CompN = ?"), {m_session.ComputerName}));
    m_db.exec(QStringLiteral("insert into TempExtraLabAcc (CompN, SNO, SvSNO, PRNO, ID, TmpRNDT, "
                             "ACTNo, AccTitle, Details, Price, Disc, Net, SnID, Prints) values "
                             "(?, ?, -1, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, 0)"),
              {m_session.ComputerName, number, m_prNo, process->ID, key, process->AccTID,
               process->title, process->name, price, price, readSession()});
    return std::nullopt;
}

// Needs the discount right. An index outside the lines is ignored without a problem. A line whose
// SnID differs from the current session is refused as a closed-session fee. The discount may run
// from 0 to the price inclusive: with price 500, 500 is accepted and leaves Net 0, while 501 gives
// "Extra Large Discount". Net is then recomputed in SQL from Price.
std::optional<Problem> LabOrderDesk::setProcessDiscount(int index, double discount)
{
    if (auto p = changeRefusal(Flag::RA))
        return p;
    const QList<ProcessLine> lines = processLines();
    if (index < 0 || index >= lines.size())
        return std::nullopt;
    const ProcessLine& l = lines[index];
    if (l.SnID != readSession())
        return closedSession();
    if (discount < 0 || discount > l.Price)
        return Problem::critical(QStringLiteral("Extra Large Discount."),
                                 QStringLiteral("Extra L Disc"));
    const double disc = Money::fromDouble(discount).toDb();
    m_db.exec(QStringLiteral("update TempExtraLabAcc set Disc = ?, Net = Price - ? where CompN = "
                             "? and TmpRNDT = ?"),
              {disc, disc, m_session.ComputerName, l.TmpRNDT});
    return std::nullopt;
}

// Checks, in order, the delete right, a valid index, and that the line's SnID equals the active
// laboratory session read from AccSessions (the laboratory counter's row with Act = 1).
std::optional<Problem> LabOrderDesk::processDeleteRefusal(int index) const
{
    if (auto p = changeRefusal(Flag::Rdlt))
        return p;
    const QList<ProcessLine> lines = processLines();
    if (index < 0 || index >= lines.size())
        return Problem::information(QStringLiteral("Select a process entry please."),
                                    QStringLiteral("Delete"));
    if (lines[index].SnID != m_db.scalar(QStringLiteral("select SNID from AccSessions where "
                                                        "SecID = ? and Act = 1"),
                                         {Counter::Laboratory})
                                 .toInt())
        return Problem::critical(QStringLiteral("Cannot delete record of previous session."),
                                 QStringLiteral("Delete"));
    return std::nullopt;
}

// Reruns the refusal checks, then removes only the scratch row. The line's PAccount and ledger
// rows are dealt with by the next saveProcesses, through m_loadedProcesses.
std::optional<Problem> LabOrderDesk::deleteProcessLine(int index)
{
    if (auto p = processDeleteRefusal(index))
        return p;
    m_db.exec(QStringLiteral("delete from TempExtraLabAcc where CompN = ? and TmpRNDT = ?"),
              {m_session.ComputerName, processLines()[index].TmpRNDT});
    return std::nullopt;
}

std::optional<Problem> LabOrderDesk::saveProcesses()
{
    if (auto p = changeRefusal(Flag::RSav))
        return p;
    const QString ws = m_session.ComputerName;
    const QList<ProcessLine> lines = processLines();
    QSet<QString> current;
    for (const ProcessLine& l : lines)
        current.insert(l.TmpRNDT);
    // Each line's discount is compared with its saved one, so a user without the discount right
    // can still save lines whose discounts are unchanged.
    if (auto p =
            discountRefusal(m_db, m_session, m_prNo, Loc::LabExtraCharges, linesDisc(lines)))
        return p;
    Ledger ledger(m_db, m_session);
    Transaction tx(m_db);
    const int openSession = readSession();
    // The key of the registration's first LOC 7 ledger row, when there is one, becomes the RNDT of
    // this save's entry, so every save of these processes shares one key. Otherwise m_specialKey
    // is used.
    const QVariant savedKey = m_db.scalar(QStringLiteral("select RNDT from AccTransactions where "
                                                         "PRNo = ? and LOC = 7 order by TrID "
                                                         "LIMIT 1"),
                                          {m_prNo});
    const QString specialKey = savedKey.isValid() ? savedKey.toString() : m_specialKey;
    // A loaded line missing from the current lines was deleted here: its PAccount row goes and its
    // ledger rows are neutralised. A line another workstation saved after the load is not in the
    // set and is left alone.
    for (const QString& key : m_loadedProcesses) {
        if (current.contains(key))
            continue;
        m_db.exec(QStringLiteral("delete from PAccount where PRNO = ? and LOC = 7 and TmpRNDT = ?"),
                  {m_prNo, key});
        ledger.neutralise(kRemovedText, QStringLiteral("TmpRNDT = ? and LOC = 7 and PRNo = ?"),
                          {key, m_prNo});
    }
    LedgerEntry fresh;
    fresh.RNDT = specialKey;
    fresh.LOC = Loc::LabExtraCharges;
    fresh.PRNo = m_prNo;
    QStringList freshKeys;
    for (const ProcessLine& l : lines) {
        const Money priceAmount = Money::fromDouble(l.Price);
        const Money discAmount = Money::fromDouble(l.Disc);
        const double price = priceAmount.toDb();
        const double disc = discAmount.toDb();
        // Net is taken in Money before conversion: price 500 with discount 50 gives 450.
        const double net = (priceAmount - discAmount).toDb();
        QSqlQuery saved = m_db.exec(QStringLiteral("select SNO2, Amount, Disc, SnId from PAccount "
                                                   "where PRNO = ? and LOC = 7 and TmpRNDT = ?"),
                                    {m_prNo, l.TmpRNDT});
        int number = 0;
        // For a line already saved, repriceSavedLine returns false when nothing changed or the
        // line belongs to another session, and the line is then skipped without a new pair. When
        // it returns true, the row has been rewritten and its old ledger rows neutralised, so the
        // pair is posted again below.
        if (saved.next()) {
            number = saved.value(0).toInt();
            if (!repriceSavedLine(m_db, ledger, m_prNo, Loc::LabExtraCharges, l.TmpRNDT, price,
                                  disc, m_session.CurrentUserId, openSession, saved))
                continue;
        } else {
            // A new line takes one more than the registration's highest LOC 7 SNO2: 3 after 1 and
            // 2, and 1 for the first. It is inserted with SnId 0, which is filled in after
            // posting.
            number = m_db.scalar(QStringLiteral("select COALESCE(max(SNO2), 0) from PAccount "
                                                "where PRNO = ? and LOC = 7"),
                                 {m_prNo})
                         .toInt() +
                     1;
            m_db.exec(QStringLiteral("insert into PAccount (LOC, RefNo, PRNO, Dat, ACTNo, Code, "
                                     "Details, EID, Amount, Disc, AmountIn, AmtRec, CompN, UID, "
                                     "SnId, RNDT, TmpRNDT, SNO2, Prints) values (7, ?, ?, ?, ?, "
                                     "?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, 0)"),
                      {l.ID, m_prNo, Clock::today(), l.ACTNo, l.AccTitle, l.Details, m_eid,
                       price, disc, net, net, ws, m_session.CurrentUserId, specialKey, l.TmpRNDT,
                       number});
        }
        // Every new or repriced line adds a Cash-to-account pair of its net amount to the one
        // entry, and its key is kept so its session can be set.
        fresh.addPair(Account::Cash, l.ACTNo, net, cashText(l.Details), cashText(l.Details), l.ID,
                      number, l.TmpRNDT);
        freshKeys.append(l.TmpRNDT);
    }
    // Posts only when some pair was added, then writes the session of the first posted row into
    // every line just posted.
    if (!fresh.lines.isEmpty()) {
        const int session = postedSession(m_db, ledger.post(fresh));
        for (const QString& key : freshKeys)
            m_db.exec(QStringLiteral("update PAccount set SnId = ? where PRNO = ? and LOC = 7 "
                                     "and TmpRNDT = ?"),
                      {session, m_prNo, key});
    }
    // Rebuilds the scratch rows from PAccount so they carry saved numbers and SvSNO. The keys are
    // read from this copy before commit, and the members are assigned only after commit returns.
    m_db.exec(QStringLiteral("delete from TempExtraLabAcc where CompN = ?"), {ws});
    m_db.exec(kLoadProcesses, {ws, m_prNo});
    const QSet<QString> loaded = keysOf(m_db, QStringLiteral("TempExtraLabAcc"), ws);
    tx.commit();
    m_loadedProcesses = loaded;
    m_specialKey = specialKey;
    return std::nullopt;
}

} // namespace wdx
