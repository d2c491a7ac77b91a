/*
 * Reads and writes the consultant's view of registrations and the four prescription code lists,
 * all through the shared Database and the Session's rights. ConsultationDesk keeps the chosen
 * registration (m_prNo, m_sno, m_eid and the selected-patient line), which choose() sets and
 * ClearAll() resets to "0"; save(), slip() and hasLabInvoice() act on that choice and refuse while
 * it is "0". PrescriptionSettings maps each CodeList to a fixed table and text column through
 * info(), so one set of methods lists, saves and deletes all four lists under the master-records
 * rights.
 */
#include "Consultation.h"

#include "Database.h"
#include "HospitalMasters.h"
#include "NumberedInsert.h"
#include "Routines.h"
#include "Session.h"

#include <QSqlQuery>

namespace wdx {

namespace {

// A NULL column and an empty one both come back as an empty QString, so callers never have to test
// for NULL.
QString textOf(const QSqlQuery& q, int column)
{
    const QVariant v = q.value(column);
    return v.isNull() ? QString() : v.toString();
}

// Collects column 0 of every row the statement returns, in the statement's own order; no rows
// gives an empty list.
QStringList firstColumn(Database& db, const QString& sql)
{
    QStringList out;
    QSqlQuery q = db.exec(sql);
    while (q.next())
        out << textOf(q, 0);
    return out;
}

// An empty text binds as null, so that COALESCE keeps the stored value.
QVariant keptWhenEmpty(const QString& text)
{
    // The QVariant built from the QString metatype is null but still typed as a string.
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

} // namespace

// ---------------------------------------------------------------------------------------------

QString ConsultationDesk::consultantText()
{
    // A user with no Users row or a NULL SeePat gets an empty text; consultantNumber of that is 0,
    // so such a user sees every consultant's patients.
    const QVariant v = LookupValue(m_db, QStringLiteral("Users"), QStringLiteral("SeePat"),
                                   QStringLiteral("UID = ?"), {m_session.CurrentUserId});
    return v.isNull() ? QString() : v.toString();
}

qint64 ConsultationDesk::consultantNumber(const QString& seePat)
{
    // Only the first five characters count: "12   Dr Khan" gives 12, "0      All" gives 0, "-1
    // None" gives -1. Text that is not a number there gives 0 as well, which lists everyone.
    return seePat.left(5).trimmed().toLongLong();
}

ListQuery ConsultationDesk::patientListQuery(const QDate& day, const QString& seePat)
{
    ListQuery q;
    q.sql =
        QStringLiteral("select p.PName as \"Patient Name\", p.Gender, h.Age, d.DepName as OPD, "
                       "s.EmpName as Doctor, h.PRNO, h.SNO, s.EID from PHistory h "
                       "join Patients p on p.PID = h.PID join Departments d on d.DepID = h.DepID "
                       "join Staff s on s.EID = h.EID where h.RgDate = ?");
    q.params = {day};
    // Any non-zero number filters on h.EID, so -1 keeps only rows whose EID is -1, while 0 adds no
    // filter at all.
    const qint64 consultant = consultantNumber(seePat);
    if (consultant != 0) {
        q.sql += QStringLiteral(" and h.EID = ?");
        q.params.append(consultant);
    }
    // SNO descending puts the latest registration of the day at the top.
    q.sql += QStringLiteral(" order by h.SNO desc");
    return q;
}

QList<ConsultationPatient> ConsultationDesk::patients(const QDate& day, const QString& seePat)
{
    const ListQuery lq = patientListQuery(day, seePat);
    QSqlQuery q = m_db.exec(lq.sql, lq.params);
    QList<ConsultationPatient> out;
    // The positions 0 to 7 follow the select list above, and SNO and EID read as 0 when NULL.
    while (q.next()) {
        out.append({textOf(q, 0), textOf(q, 1), textOf(q, 2), textOf(q, 3), textOf(q, 4),
                    textOf(q, 5), q.value(6).toLongLong(), q.value(7).toLongLong()});
    }
    return out;
}

ConsultationTexts ConsultationDesk::choose(const ConsultationPatient& row)
{
    // The line is what patientSelected() tests, so it is set from the list row even when the
    // PHistory lookup below finds nothing.
    m_line = QStringLiteral("PRNO : ") + row.PRNO + QStringLiteral("    Patient Name : ") +
             row.PName + QStringLiteral("   OPD : ") + row.OPD;
    m_prNo = row.PRNO;
    m_sno = row.SNO;
    m_eid = row.EID;
    ConsultationTexts t;
    QSqlQuery q = m_db.exec(
        QStringLiteral("select History, Medicine, Advice, Tests from PHistory where PRNO = ?"),
        {m_prNo});
    // With no matching row the four texts stay empty, yet the registration remains chosen and a
    // later save still targets m_prNo.
    if (q.next())
        t = {textOf(q, 0), textOf(q, 1), textOf(q, 2), textOf(q, 3)};
    return t;
}

QString ConsultationDesk::appendHistory(const QString& history, const QString& details)
{
    // Each history entry is followed by a blank line, e.g. "" + "Fever" gives "Fever\r\n\r\n".
    return history + details + QStringLiteral("\r\n\r\n");
}

QString ConsultationDesk::appendPrescription(const QString& prescription, const QString& medicine,
                                             const QString& timing)
{
    // e.g. "" + "Panadol" + "1+1+1" gives "Panadol       ( 1+1+1 )\r\n", one prescription line per
    // call.
    return prescription + medicine + QStringLiteral("       ( ") + timing +
           QStringLiteral(" )\r\n");
}

QString ConsultationDesk::appendAdvice(const QString& advice, const QString& entry)
{
    return advice + entry + QStringLiteral("\r\n");
}

QString ConsultationDesk::historyDescription(const QString& code)
{
    const QVariant v =
        LookupValue(m_db, QStringLiteral("HistoryCode"), QStringLiteral("Description"),
                    QStringLiteral("Code = ?"), {code.trimmed()});
    return v.isNull() ? QString() : v.toString();
}

QString ConsultationDesk::medicineName(const QString& code)
{
    const QVariant v = LookupValue(m_db, QStringLiteral("Medicines"), QStringLiteral("ItemName"),
                                   QStringLiteral("Code = ?"), {code.trimmed()});
    return v.isNull() ? QString() : v.toString();
}

ListQuery ConsultationDesk::medicineSearch(const QString& code) const
{
    // The first pattern uses the code exactly as typed and the second uses it trimmed, so "PAN"
    // matches codes or names starting with "PAN".
    const QVariantList params{code + QLatin1Char('%'), code.trimmed() + QLatin1Char('%')};
    // The pharmacy stock's Name is renamed ItemName so both sources give the same three columns to
    // the pick list.
    if (m_session.MedicineSource == 1)
        return {QStringLiteral("select SNO, Code, Name as ItemName from Stock where Code like ? "
                               "or Name like ? order by ItemName"),
                params};
    return {QStringLiteral("select SNO, Code, ItemName from Medicines where Code like ? "
                           "or ItemName like ? order by ItemName"),
            params};
}

QStringList ConsultationDesk::timings()
{
    return firstColumn(m_db, QStringLiteral("select Timings from PrescTiming order by Timings"));
}

QStringList ConsultationDesk::preventionsAndAdvices()
{
    return firstColumn(m_db, QStringLiteral("select Prevention as A from Preventions "
                                            "union select Advice as A from Advices"));
}

Problem ConsultationDesk::save(const ConsultationTexts& texts)
{
    // The rights check comes before the selection check, so a user without the save right never
    // sees the "No patient is chosen" message.
    if (!canSave())
        return Problem::permissionDenied();
    if (m_prNo.isEmpty() || m_prNo == QLatin1String("0"))
        return Problem::warning(QStringLiteral("No patient is chosen: nothing was saved. Choose "
                                               "the patient in the list first."),
                                QStringLiteral("Save"));
    // Advice and tests are trimmed before keptWhenEmpty, so text made only of spaces also keeps
    // what was stored.
    QSqlQuery q = m_db.exec(
        QStringLiteral("update PHistory set History = ?, Medicine = ?, "
                       "Advice = COALESCE(?, Advice), Tests = COALESCE(?, Tests) where PRNO = ?"),
        {texts.history.trimmed(), texts.medicine.trimmed(), keptWhenEmpty(texts.advice.trimmed()),
         keptWhenEmpty(texts.tests.trimmed()), m_prNo});
    // Zero affected rows means no PHistory row has this PRNO any more.
    if (q.numRowsAffected() < 1)
        return Problem::critical(QStringLiteral("Registration ") + m_prNo +
                                     QStringLiteral(" no longer exists: nothing was saved."),
                                 QStringLiteral("Save"));
    return Problem::information(QStringLiteral("Saved Successfully"), QStringLiteral("Saved"));
}

std::optional<ReceptionPrintout> ConsultationDesk::slip()
{
    // ClearAll() resets only m_prNo and leaves m_sno as it was, so the "0" test is what stops a
    // slip after a clear.
    if (m_prNo == QLatin1String("0") || m_sno <= 0)
        return std::nullopt;
    return prescriptionSlip(m_db, m_session, m_sno, int(m_eid));
}

bool ConsultationDesk::hasLabInvoice()
{
    // With no registration chosen there is no query, and the answer is false.
    if (m_prNo == QLatin1String("0"))
        return false;
    return CountRecords(m_db, QStringLiteral("QLabMain"), QStringLiteral("PRNO = ?"), {m_prNo}) > 0;
}

bool ConsultationDesk::right(int flag) const
{
    // Every consultation right is looked up in section ConsultationRights (4) of the session's
    // rights table.
    return m_session.Rights.has(ConsultationRights, static_cast<Flag>(flag));
}

bool ConsultationDesk::canSave() const
{
    return right(int(Flag::RSav));
}

bool ConsultationDesk::canPrint() const
{
    return right(int(Flag::RRPt));
}

bool ConsultationDesk::historyEditable(bool selected) const
{
    // The four editable checks need both a selected patient and the right for that area: RA
    // history, RB tests, RD prescription, RC diagnostics.
    return selected && right(int(Flag::RA));
}

bool ConsultationDesk::testsEditable(bool selected) const
{
    return selected && right(int(Flag::RB));
}

bool ConsultationDesk::prescriptionEditable(bool selected) const
{
    return selected && right(int(Flag::RD));
}

bool ConsultationDesk::diagnosticsEnabled(bool selected) const
{
    return selected && right(int(Flag::RC));
}

// ---------------------------------------------------------------------------------------------

namespace {

// Per-list table, text column and the message and title shown when the code or the text is
// missing; textField is passed along with the missing-text message.
struct CodeListInfo {
    QString table;
    QString textColumn;
    QString emptyCode, emptyCodeTitle;
    QString emptyText, emptyTextTitle, textField;
    QString deleteQuestion;
};

const CodeListInfo& info(CodeList list)
{
    // The entries are indexed by the CodeList value, so they must stay in the enum's order:
    // Medicine, Timings, Prevention, Advice.
    static const CodeListInfo lists[] = {
        {QStringLiteral("Medicines"), QStringLiteral("ItemName"),
         QStringLiteral("Enter Product code please."), QStringLiteral("Code"),
         QStringLiteral("Enter Product Name please."), QStringLiteral("Name"),
         QStringLiteral("Text"), QStringLiteral("Do yu want to delete this Item?")},
        {QStringLiteral("PrescTiming"), QStringLiteral("Timings"),
         QStringLiteral("Enter Timing code please."), QStringLiteral("Code"),
         QStringLiteral("Enter Timing Details please."), QStringLiteral("Timing"),
         QStringLiteral("Text"), QStringLiteral("Do yu want to delete this Timing?")},
        {QStringLiteral("Preventions"), QStringLiteral("Prevention"),
         QStringLiteral("Enter code please."), QStringLiteral("Code"),
         QStringLiteral("Enter Prevention Details please."), QStringLiteral("Details"),
         QStringLiteral("Text"), QStringLiteral("Do yu want to delete this Detail?")},
        {QStringLiteral("Advices"), QStringLiteral("Advice"), QStringLiteral("Enter code please."),
         QStringLiteral("Code"), QStringLiteral("Enter Advice Details please."),
         QStringLiteral("Details"), QStringLiteral("Text"),
         QStringLiteral("Do yu want to delete this Detail?")},
    };
    return lists[static_cast<int>(list)];
}

} // namespace

ListQuery PrescriptionSettings::listQuery(CodeList list)
{
    const CodeListInfo& i = info(list);
    // Only the fixed names from info() go into the statement; the user's code and text are always
    // bound as parameters.
    return {QStringLiteral("select SNO, Code, %1 from %2 order by SNO").arg(i.textColumn, i.table),
            {}};
}

QString PrescriptionSettings::deleteQuestion(CodeList list)
{
    return info(list).deleteQuestion;
}

qint64 PrescriptionSettings::nextSerial(CodeList list)
{
    return NextNumber(m_db, info(list).table, QStringLiteral("SNO"));
}

std::optional<Problem> PrescriptionSettings::save(CodeList list, const QString& code,
                                                  const QString& text, qint64* serial)
{
    if (!canSave())
        return Problem::permissionDenied();
    const CodeListInfo& i = info(list);
    // Code and text are stored trimmed, so " A1 " and "A1" count as the same code.
    const QString c = code.trimmed();
    const QString t = text.trimmed();
    if (c.isEmpty())
        return Problem::critical(i.emptyCode, i.emptyCodeTitle, QStringLiteral("Code"));
    if (t.isEmpty())
        return Problem::critical(i.emptyText, i.emptyTextTitle, i.textField);
    // The lookup of the code and the write happen under one Transaction, which is committed only
    // after the write succeeds.
    Transaction tx(m_db);
    // When several rows share the code, only the one with the lowest SNO gets the new text.
    const QVariant existing =
        m_db.scalar(QStringLiteral("select min(SNO) from %1 where Code = ?").arg(i.table), {c});
    qint64 sno = 0;
    if (!existing.isNull()) {
        sno = existing.toLongLong();
        m_db.exec(QStringLiteral("update %1 set %2 = ? where SNO = ?").arg(i.table, i.textColumn),
                  {t, sno});
    } else {
        // The serial is taken inside the insert and the lambda writes the row with it, so the
        // serial returned is the one stored.
        sno = insertWithNextNumber(m_db, i.table, QStringLiteral("SNO"), [&](qint64 n) {
            m_db.exec(QStringLiteral("insert into %1 (SNO, Code, %2) values (?, ?, ?)")
                          .arg(i.table, i.textColumn),
                      {n, c, t});
        });
    }
    tx.commit();
    // serial may be null when the caller has no use for the number.
    if (serial)
        *serial = sno;
    return std::nullopt;
}

std::optional<Problem> PrescriptionSettings::remove(CodeList list, const QString& code)
{
    if (!canDelete())
        return Problem::permissionDenied();
    // Deletes every row with the trimmed code; a code that is not there deletes nothing and still
    // counts as success.
    m_db.exec(QStringLiteral("delete from %1 where Code = ?").arg(info(list).table),
              {code.trimmed()});
    return std::nullopt;
}

bool PrescriptionSettings::canSave() const
{
    // The three checks read the master-records section, not ConsultationRights.
    return m_session.Rights.has(MasterRights::Section, Flag::RSav);
}

bool PrescriptionSettings::canDelete() const
{
    return m_session.Rights.has(MasterRights::Section, Flag::Rdlt);
}

bool PrescriptionSettings::canUpdate() const
{
    return m_session.Rights.has(MasterRights::Section, Flag::REDT);
}

} // namespace wdx
