/*
 * Reads and writes the clinic details kept in rows of the Info table, keyed by SNO. Row 1 holds
 * the name, prescription heading switch and logo. Row 2 holds the address and report heading
 * switch, row 3 the contact, and row 5 the doctor-on-headings switch. save checks the fields,
 * updates rows 1 to 3 in one transaction, then mirrors the values into the settings folder and the
 * session. storeLogo stores picture bytes in row 1, then writes the settings-folder logo from
 * those stored bytes through copyLogoToSettings.
 */
#include "HospitalInfo.h"

#include "Config.h"
#include "Database.h"
#include "Routines.h"
#include "Session.h"
#include "SettingsFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QSqlQuery>

namespace wdx {

using Config::InfoColumn;

HospitalDetails HospitalInfoService::load()
{
    HospitalDetails d;
    QSqlQuery q = m_db.exec(QStringLiteral(
        "select SNO, Valu, CHK, Picture from Info where SNO in (1, 2, 3, 5) order by SNO"));
    // Rows that are missing leave their fields as HospitalDetails initialises them.
    while (q.next()) {
        const int sno = q.value(0).toInt();
        const QString valu = q.value(1).toString();
        const bool chk = q.value(2).toInt() != 0;
        switch (sno) {
        case 1:
            d.name = valu.isEmpty() ? QStringLiteral("...") : valu;
            d.headingOnPrescription = chk;
            d.logo = q.value(3).toByteArray();
            break;
        case 2:
            d.address = valu;
            d.headingOnReports = chk;
            break;
        case 3:
            d.contact = valu;
            break;
        case 5:
            d.doctorOnHeadings = chk;
            break;
        }
    }
    return d;
}

std::optional<Problem> HospitalInfoService::save(const HospitalDetails& details)
{
    const QString title = QStringLiteral("Information");
    if (details.name.trimmed().isEmpty())
        return Problem::critical(QStringLiteral("Enter Clinic Name Please"), title, QStringLiteral("name"));
    if (details.address.trimmed().isEmpty())
        return Problem::critical(QStringLiteral("Enter Clinic Address Please"), title, QStringLiteral("address"));
    if (details.contact.trimmed().isEmpty())
        return Problem::critical(QStringLiteral("Enter Clinic Contacts Please"), title, QStringLiteral("contact"));

    {
        // The three updates share one transaction, committed only after all of them have run.
        Transaction tx(m_db);
        // This only updates, so a missing row stays missing here, unlike in storeLogo.
        m_db.exec(QStringLiteral("update Info set Valu = ?, CHK = ? where SNO = 1"),
                  {details.name, details.headingOnPrescription ? 1 : 0});
        m_db.exec(QStringLiteral("update Info set Valu = ?, CHK = ? where SNO = 2"),
                  {details.address, details.headingOnReports ? 1 : 0});
        m_db.exec(QStringLiteral("update Info set Valu = ? where SNO = 3"), {details.contact});
        tx.commit();
    }
    // The workstation's copy of the heading; a tool's session has no settings folder and writes
    // to the database alone, never into the folder it was started from.
    if (!m_session.SettingsPath.isEmpty()) {
        SettingsFiles files(m_session.SettingsPath);
        files.writeLines(SettingsFile::HospitalLines,
                         {details.name, details.address, details.contact});
    }
    // The session keeps trimmed values, while the database and the settings file get them as
    // entered.
    m_session.HospitalName = details.name.trimmed();
    m_session.HospitalAddress = details.address.trimmed();
    m_session.HospitalPhone = details.contact.trimmed();
    m_session.PrintPrescriptionHeading = details.headingOnPrescription;
    m_session.PrintReportHeading = details.headingOnReports;
    return std::nullopt;
}

void HospitalInfoService::setHeadingSwitch(int sno, bool on)
{
    Config::setInfo(m_db, sno, InfoColumn::CHK, on ? 1 : 0);
    // Only rows 1 and 2 have a session switch to follow; any other row changes the database alone.
    if (sno == Config::InfoRow::HospitalName)
        m_session.PrintPrescriptionHeading = on;
    else if (sno == Config::InfoRow::Address)
        m_session.PrintReportHeading = on;
}

std::optional<Problem> HospitalInfoService::storeLogo(const QString& pictureFile)
{
    QFile f(pictureFile);
    if (!f.open(QIODevice::ReadOnly))
        return Problem::critical(QStringLiteral("Error selecting file.\n") + f.errorString(),
                                 QStringLiteral("Logo"));
    const QByteArray bytes = f.readAll();
    // An empty file counts as no choice: no error and nothing stored.
    if (bytes.isEmpty())
        return std::nullopt;
    // The bytes must decode as an image format Qt supports.
    if (QImage::fromData(bytes).isNull())
        return Problem::critical(QStringLiteral("The file is not a picture."), QStringLiteral("Logo"));
    {
        Transaction tx(m_db);
        // The row is seeded with the database; a table emptied by hand gets it back here.
        if (!QueryHasRows(m_db, QStringLiteral("select SNO from Info where SNO = 1")))
            m_db.exec(QStringLiteral("insert into Info (SNO, CHK) values (1, 0)"));
        m_db.exec(QStringLiteral("update Info set DES = 'Logo', FileLength = ?, Picture = ? where SNO = 1"),
                  {qint64(bytes.size()), bytes});
        tx.commit();
    }
    // The copy in the settings folder is what the login screen and reports show.
    const QString mono = m_session.SettingsPath + QStringLiteral("Mono");
    QDir().mkpath(mono);
    const QFileInfo chosen(pictureFile);
    const QString copy = mono + QLatin1Char('/') + chosen.fileName();
    // Skipped when the chosen picture already is that copy, because removing the copy first would
    // delete the chosen file.
    if (QFileInfo(copy).absoluteFilePath() != chosen.absoluteFilePath()) {
        QFile::remove(copy);
        QFile::copy(pictureFile, copy);
    }
    RenameFiles(mono, chosen.completeBaseName(), QStringLiteral("WDXMono"));
    // The logo every screen and report shows is written from the stored bytes.
    copyLogoToSettings();
    return std::nullopt;
}

bool HospitalInfoService::copyLogoToSettings()
{
    // The file is written from the bytes stored in the database, not from the chosen file, so it
    // always matches what is stored.
    const QByteArray bytes = Config::info(m_db, 1, InfoColumn::Picture).toByteArray();
    // Without a stored logo, the file in the settings folder is left untouched.
    if (bytes.isEmpty())
        return false;
    SettingsFiles files(m_session.SettingsPath);
    const QString target = files.path(SettingsFile::Logo);
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QSaveFile replaces the target only on commit, so a failed write leaves the earlier logo in
    // place. The result reports whether the commit succeeded.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(bytes);
    return out.commit();
}

} // namespace wdx
