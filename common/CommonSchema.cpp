#include "CommonSchema.h"

#include "Database.h"

namespace wdx {

namespace {

void seedConfiguration(Database& db)
{
    for (int sno = 1; sno <= 26; ++sno)
        db.exec(QStringLiteral("insert into Info (SNO, CHK) values (?, 0)"), {sno});
    db.exec(QStringLiteral("update Info set DES = 'Logo' where SNO = 1"));
    // Prescriptions take medicine names from the general list until the options say otherwise.
    db.exec(QStringLiteral("update Info set Valu = '2' where SNO = 24"));
    db.exec(QStringLiteral("update Info set Valu = '0' where SNO = 21"));
    db.exec(QStringLiteral("update Info set Valu = 'Sunday' where SNO = 23"));
    // A fresh database needs none of the one-time updates of older databases.
    db.exec(QStringLiteral("update Info set Valu2 = 3 where SNO = 26"));

    for (int sno = 1; sno <= 9; ++sno)
        db.exec(QStringLiteral("insert into DefOptions (SNO, Valu1, Valu2) values (?, 0, '0')"),
                {sno});
    db.exec(QStringLiteral("update DefOptions set Valu1 = 1 where SNO in (1, 4, 5, 6, 7, 8)"));
    db.exec(QStringLiteral("update DefOptions set Rem2 = 'Print Lab Receipt Directly' where SNO = 5"));
    db.exec(QStringLiteral(
        "update DefOptions set Rem2 = 'Print Spl Diagnostics Receipt Directly' where SNO = 6"));
    db.exec(QStringLiteral("update DefOptions set Rem2 = 'Print Lab Report Heading' where SNO = 7"));
    db.exec(QStringLiteral("update DefOptions set Rem2 = 'Print Invoice Directly' where SNO = 8"));
    db.exec(QStringLiteral("update DefOptions set Rem2 = 'Print S.Ret Directly' where SNO = 9"));
}

} // namespace

SchemaPart commonSchema()
{
    SchemaPart p;
    p.module = QStringLiteral("common");
    p.tables = {
        QStringLiteral("CREATE TABLE SchemaVersion ("
                       " Version INTEGER NOT NULL PRIMARY KEY,"
                       " AppliedOn {TEXT})"),
        QStringLiteral("CREATE TABLE Info ("
                       " SNO INTEGER NOT NULL PRIMARY KEY,"
                       " DES {TEXT},"
                       " Valu {TEXT},"
                       " Valu1 {TEXT},"
                       " Valu2 DOUBLE PRECISION,"
                       " CHK SMALLINT NOT NULL DEFAULT 0,"
                       " Picture {BLOB},"
                       " FileLength BIGINT)"),
        QStringLiteral("CREATE TABLE DefOptions ("
                       " SNO INTEGER NOT NULL PRIMARY KEY,"
                       " Valu1 DOUBLE PRECISION,"
                       " Valu2 {TEXT},"
                       " Rem2 {TEXT})"),
    };
    p.seed = seedConfiguration;
    return p;
}

} // namespace wdx
