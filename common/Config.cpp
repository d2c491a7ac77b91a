/*
 * Reads and writes single cells of the Info and DefOptions configuration rows, keyed by SNO.
 * Column names cannot be bound as parameters, so columnName turns each enumerator into fixed text
 * that is spliced into the statement, while the row number and the value are always bound.
 */
#include "Config.h"

#include "Database.h"

namespace wdx::Config {

QString columnName(InfoColumn column)
{
    switch (column) {
    case InfoColumn::DES: return QStringLiteral("DES");
    case InfoColumn::Valu: return QStringLiteral("Valu");
    case InfoColumn::Valu1: return QStringLiteral("Valu1");
    case InfoColumn::Valu2: return QStringLiteral("Valu2");
    case InfoColumn::CHK: return QStringLiteral("CHK");
    case InfoColumn::Picture: return QStringLiteral("Picture");
    case InfoColumn::FileLength: return QStringLiteral("FileLength");
    }
    return {};
}

QString columnName(OptionColumn column)
{
    switch (column) {
    case OptionColumn::Valu1: return QStringLiteral("Valu1");
    case OptionColumn::Valu2: return QStringLiteral("Valu2");
    case OptionColumn::Rem2: return QStringLiteral("Rem2");
    }
    return {};
}

// Goes through scalar, so an SNO with no row gives an invalid QVariant rather than an error.
QVariant info(Database& db, int sno, InfoColumn column)
{
    return db.scalar(QStringLiteral("select ") + columnName(column) +
                         QStringLiteral(" from Info where SNO = ?"),
                     {sno});
}

// An SNO with no row updates nothing and raises no error; rows are never inserted here.
void setInfo(Database& db, int sno, InfoColumn column, const QVariant& value)
{
    db.exec(QStringLiteral("update Info set ") + columnName(column) +
                QStringLiteral(" = ? where SNO = ?"),
            {value, sno});
}

QVariant option(Database& db, int sno, OptionColumn column)
{
    return db.scalar(QStringLiteral("select ") + columnName(column) +
                         QStringLiteral(" from DefOptions where SNO = ?"),
                     {sno});
}

void setOption(Database& db, int sno, OptionColumn column, const QVariant& value)
{
    db.exec(QStringLiteral("update DefOptions set ") + columnName(column) +
                QStringLiteral(" = ? where SNO = ?"),
            {value, sno});
}

} // namespace wdx::Config
