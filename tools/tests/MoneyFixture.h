#pragma once

// A hospital with staff, beds, items, tests and sessions, and the few documents the money tests
// build on: stock bought and put at the counter, an admission, a registration to order tests on.
#include "AdmissionDesk.h"
#include "Database.h"
#include "Dialect.h"
#include "Money.h"
#include "Payroll.h"
#include "Session.h"
#include "StockDocuments.h"
#include "Stress.h"

#include <QSqlQuery>
#include <QTest>

namespace wdx::test {

struct MoneyFixture {
    Database& db;
    Session& session;

    MoneyFixture(Database& d, Session& s) : db(d), session(s) { prepareStressHospital(db); }

    // Cents of a SUM over the ledger, exact.
    qint64 ledgerCents(const QString& what, const QString& where, const QVariantList& params = {})
    {
        return db
            .scalar(QStringLiteral("select COALESCE(SUM(%1), 0) from AccTransactions where %2")
                        .arg(db.dialect().cents(what), where),
                    params)
            .toLongLong();
    }

    // A purchase card of the given lines; the problem when refused.
    SaveResult purchase(const QList<PurchaseLine>& lines, bool onAccount = false, int supplier = 1,
                        PurchaseKind kind = PurchaseKind::Purchase)
    {
        PurchaseCard card;
        card.supplier = supplier;
        card.onAccount = onAccount;
        card.lines = lines;
        return PurchaseDesk(db, session, kind).save(card);
    }

    static PurchaseLine line(int sno, const QString& code, const QString& batch, double tp, int qty,
                             double disc = 0)
    {
        PurchaseLine l;
        l.sno = sno;
        l.code = code;
        l.name = code;
        l.batch = batch;
        l.expiry = QStringLiteral("Dec-2029");
        l.tp = tp;
        l.retail = tp * 1.2;
        l.qty = qty;
        l.disc = disc;
        return l;
    }

    // Packs of a batch bought and issued to the counter (point 1).
    void stockAtCounter(const QString& code, const QString& batch, int packs)
    {
        const SaveResult bought = purchase({line(1, code, batch, 50, packs)});
        QVERIFY2(bought.ok(), qPrintable(bought.problem ? bought.problem->text : QString()));
        IssueNote note;
        note.point = 1;
        note.lines = {IssueLine{1, code, code, batch, packs}};
        const SaveResult issued = IssueDesk(db, session, IssueKind::Issue).save(note);
        QVERIFY2(issued.ok(), qPrintable(issued.problem ? issued.problem->text : QString()));
    }

    // A new admission to the first free bed at the given daily charge; its PR number.
    QString admit(AdmissionDesk& desk, double charges)
    {
        AdmissionFields f = desk.ClearAll();
        f.name = QStringLiteral("Rukhsana Bibi");
        f.gender = QStringLiteral("Female");
        f.age = QStringLiteral("40");
        f.contact = QStringLiteral("0300-7654321");
        f.address = QStringLiteral("House 3, Model Town");
        const QList<DepartmentChoice> deps = desk.departments();
        if (deps.isEmpty())
            return {};
        f.depId = deps.first().DepID;
        const QList<Consultant> cs = desk.consultants(f.depId);
        if (cs.isEmpty())
            return {};
        f.eid = int(cs.first().eid);
        for (const BedListEntry& w : desk.wards())
            for (const BedListEntry& r : desk.rooms(w.id))
                for (const BedListEntry& b : desk.beds(w.id, r.id)) {
                    f.rtid = w.id;
                    f.roomId = r.id;
                    f.bedId = b.id;
                    f.charges = QString::number(charges);
                    if (desk.check(f) || desk.save(f))
                        continue;
                    return f.PRNO;
                }
        return {};
    }

    // An employee with only a monthly salary (no additions or deductions).
    qint64 employeeOnPay(double pay, int index = 0)
    {
        QSqlQuery q = db.exec(QStringLiteral("select EID from PayRoll order by EID"));
        for (int i = 0; i <= index; ++i)
            if (!q.next())
                return 0;
        const qint64 eid = q.value(0).toLongLong();
        PayRecord r;
        r.Pay = pay;
        if (Payroll(db, session).savePayRecord(eid, r))
            return 0;
        return eid;
    }
};

} // namespace wdx::test
