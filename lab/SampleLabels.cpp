/*
 * Builds sample-label pages and turns lab barcode scans into registrations. sampleLabels reads
 * each sample with its patient, gathers the registration's ordered test names, shortens that text
 * with twoLines to fit the layout's tests box, and renders one row per sample through the
 * rptLabLabel report. findLabScan turns typed or scanned text into a PR number, plus the sample ID
 * for the "S" form, and findLabInvoice builds on it to find the registration's lab invoice.
 * LabelSettings keeps the label printer and the print-on-save flag as the first two lines of one
 * settings file.
 */
#include "SampleLabels.h"

#include "Database.h"
#include "Format.h"
#include "Report.h"
#include "ReportText.h"
#include "Session.h"
#include "SettingsFiles.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>

namespace wdx {

namespace {

const QString kSettingsFile = QStringLiteral("WDX/LabLabel.sys");
const QString kTestsItem = QStringLiteral("Tests");

QString textOf(const QSqlQuery& q, int i)
{
    // A NULL column reads as an empty string. Other values are trimmed, so padded text never
    // reaches a label or a lookup.
    return q.value(i).isNull() ? QString() : q.value(i).toString().trimmed();
}

// The longest start of `text` (cut at a word, "..." added) that prints on two lines of the
// label's tests box at the smallest size the box may shrink to.
QString twoLines(const ReportLayout& layout, const QString& text)
{
    const LayoutItem* box = layout.findItem(kTestsItem);
    // With no tests box in the layout there is nothing to measure against, so the text goes
    // through whole.
    if (!box)
        return text;
    ReportFont font = box->font;
    if (font.family.isEmpty())
        font.family = layout.font.family;
    if (font.size <= 0)
        font.size = layout.font.size;
    const reporttext::Fit fit = reporttext::fitted(font, text, box->rect.width());
    // Two lines and less than half a third: the leading under the last line varies by font.
    const double limit = 2.5 * reporttext::lineHeight(fit.font);
    auto fits = [&](const QString& t) {
        return reporttext::wrappedHeight(fit.font, t, box->rect.width()) <= limit;
    };
    // Words are dropped from the end until the shortened text plus "..." fits. For example,
    // "Blood: CBC, LFT, RFT" first tries "Blood: CBC, LFT..." and then "Blood: CBC,...".
    if (fits(text))
        return text;
    QStringList words = text.split(QLatin1Char(' '));
    while (words.size() > 1) {
        words.removeLast();
        const QString cut = words.join(QLatin1Char(' ')) + QStringLiteral("...");
        if (fits(cut))
            return cut;
    }
    // Even the first word with "..." is too tall, so the text is elided to the box width instead.
    return reporttext::elided(fit.font, text, box->rect.width());
}

} // namespace

QString sampleBarcode(qint64 sampleId)
{
    return QStringLiteral("S") + QString::number(sampleId);
}

ReportPages sampleLabels(Database& db, const QList<qint64>& sampleIds)
{
    Report report = Report::load(QStringLiteral("rptLabLabel"));
    ReportData data;
    data.columns = {QStringLiteral("PRNO"),  QStringLiteral("PName"), QStringLiteral("AgeSex"),
                    QStringLiteral("Tests"), QStringLiteral("Taken"), QStringLiteral("Barcode")};
    for (const qint64 id : sampleIds) {
        QSqlQuery q = db.exec(
            QStringLiteral("select s.PRNO, r.PName, r.Age, r.Gender, s.Sample, s.SDate, s.STime "
                           "from LabSample s join QPatientRecord r on r.PRNO = s.PRNO "
                           "where s.ID = ?"),
            {id});
        // A sample ID with no LabSample row, or with no matching patient record, is skipped. The
        // pages can therefore hold fewer labels than IDs given.
        if (!q.next())
            continue;
        const QString prNo = textOf(q, 0);
        QStringList tests;
        // The query takes the tests of every lab invoice of the PR number, not only this sample's.
        // Grouping by name lists a test ordered twice only once, at the position of its earliest
        // SNO.
        QSqlQuery t = db.exec(QStringLiteral("select m.Name from Lab l "
                                             "join LabTest x on x.InvNo = l.InvNo "
                                             "join TMain m on m.Code = x.Code "
                                             "where l.PRNO = ? group by m.Name "
                                             "order by min(x.SNO)"),
                              {prNo});
        while (t.next())
            tests << textOf(t, 0);
        QString line = textOf(q, 4);
        // For example, sample "Blood" with tests CBC and LFT gives "Blood: CBC, LFT". With no
        // tests the line is the sample name alone.
        if (!tests.isEmpty())
            line += QStringLiteral(": ") + tests.join(QStringLiteral(", "));
        QString ageSex = textOf(q, 2);
        const QString gender = textOf(q, 3);
        // Age "32" and gender "M" give "32 / M". A gender with no age gives just "M", and a
        // missing gender leaves the age as it is.
        if (!gender.isEmpty())
            ageSex += (ageSex.isEmpty() ? QString() : QStringLiteral(" / ")) + gender;
        const QString taken =
            QLocale::c().toString(q.value(5).toDate(), QStringLiteral("dd-MMM-yyyy")) +
            QStringLiteral("  ") + textOf(q, 6);
        // The values follow the order of data.columns set above. The Barcode column uses the same
        // "S" + ID form that findLabScan parses back.
        data.addRow({prNo, textOf(q, 1), ageSex, twoLines(report.layout(), line), taken,
                     sampleBarcode(id)});
    }
    return report.render(data);
}

LabelSettings LabelSettings::read(const Session& session)
{
    const SettingsFiles files(session.SettingsPath);
    LabelSettings s;
    s.printer = files.readLine(kSettingsFile, 0).trimmed();
    // Only a second line reading exactly "1" turns printing on. A missing or other line leaves it
    // off.
    s.printOnSave = files.readLine(kSettingsFile, 1).trimmed() == QLatin1String("1");
    return s;
}

bool LabelSettings::write(const Session& session) const
{
    // The same two lines that read() expects are written in the same order. The result is whatever
    // writeLines reports.
    return SettingsFiles(session.SettingsPath)
        .writeLines(kSettingsFile,
                    {printer, printOnSave ? QStringLiteral("1") : QStringLiteral("0")});
}

std::optional<LabScanTarget> findLabScan(Database& db, const QString& text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return std::nullopt;
    // An "S" or "s" followed by 1 to 18 digits. Eighteen digits always fit in a qint64.
    static const QRegularExpression sample(QStringLiteral("^[Ss](\\d{1,18})$"));
    const QRegularExpressionMatch m = sample.match(typed);
    if (m.hasMatch()) {
        const qint64 id = m.captured(1).toLongLong();
        QSqlQuery q = db.exec(QStringLiteral("select PRNO from LabSample where ID = ?"), {id});
        // A sample form whose ID has no LabSample row falls through. The whole text, for example
        // "S12", is then tried as a PR number.
        if (q.next())
            return LabScanTarget{textOf(q, 0), id};
    }
    QSqlQuery q = db.exec(QStringLiteral("select PRNO from PHistory where PRNO = ?"), {typed});
    // A plain PR number match carries sample ID 0, which means no sample was named.
    if (q.next())
        return LabScanTarget{textOf(q, 0), 0};
    return std::nullopt;
}

std::optional<qint64> findLabInvoice(Database& db, const QString& text)
{
    const std::optional<LabScanTarget> target = findLabScan(db, text);
    if (!target)
        return std::nullopt;
    QSqlQuery q = db.exec(QStringLiteral("select InvNo from Lab where PRNO = ?"), {target->prNo});
    if (!q.next())
        return std::nullopt;
    // When the PR number has several Lab rows, this is the first row the query returns.
    return q.value(0).toLongLong();
}

QString unknownLabScanText(const QString& text)
{
    return QStringLiteral("No registration or sample %1.").arg(text.trimmed());
}

} // namespace wdx
