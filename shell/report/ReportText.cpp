#include "ReportText.h"

#include "Format.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QLocale>
#include <QMutex>
#include <cmath>
#include <memory>
#include <vector>

namespace wdx::reporttext {

namespace {

// Text is measured on a 1200 dpi reference surface so the page model does not depend on the
// screen; printers and PDFs paint at their own resolution from the same millimetres.
const double RefDpi = 1200.0;
const double MmPerRefPixel = 25.4 / RefDpi;

const QImage& referenceSurface()
{
    static const QImage img = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        const int dpm = qRound(RefDpi / 0.0254);
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return img;
}

// Long lists measure every cell: the metrics of a font are made once per thread and font, and
// the font of the previous cell, nearly always the same, is found without a lookup. Widths of
// texts already measured are kept with the font: columns repeat their values (dates, names of
// tests and doctors, amounts), and measuring means shaping the text.
struct Measured {
    ReportFont font;
    QFontMetricsF metrics;
    QHash<QString, qreal> widths; // reference pixels

    qreal width(const QString& text)
    {
        const auto known = widths.constFind(text);
        if (known != widths.cend())
            return *known;
        if (widths.size() >= 50000) // a bound, for a report of millions of distinct texts
            widths.clear();
        const qreal w = metrics.horizontalAdvance(text);
        widths.insert(text, w);
        return w;
    }
};

Measured& measured(const ReportFont& f)
{
    thread_local std::vector<std::unique_ptr<Measured>> made;
    thread_local Measured* last = nullptr;
    const auto same = [&f](const ReportFont& o) {
        return o.size == f.size && o.bold == f.bold && o.italic == f.italic && o.family == f.family;
    };
    if (last && same(last->font))
        return *last;
    for (const auto& m : made)
        if (same(m->font)) {
            last = m.get();
            return *last;
        }
    made.push_back(std::make_unique<Measured>(
        Measured{f, QFontMetricsF(qfont(f), const_cast<QImage*>(&referenceSurface())), {}}));
    last = made.back().get();
    return *last;
}

const QFontMetricsF& metrics(const ReportFont& f)
{
    return measured(f).metrics;
}

// "0", "0.00", "#,##0.00": optional '#' and ',', one or more '0', optionally '.' and more '0'.
bool isNumberPattern(const QString& format)
{
    qsizetype i = 0;
    const qsizetype n = format.size();
    while (i < n && (format.at(i) == u'#' || format.at(i) == u','))
        ++i;
    const qsizetype zeros = i;
    while (i < n && format.at(i) == u'0')
        ++i;
    if (i == zeros)
        return false;
    if (i == n)
        return true;
    if (format.at(i) != u'.')
        return false;
    const qsizetype decimals = ++i;
    while (i < n && format.at(i) == u'0')
        ++i;
    return i > decimals && i == n;
}

bool isDateOnlyPattern(const QString& format)
{
    for (const QChar c : format) {
        if (QStringView(u"hHmszaAt").contains(c))
            return false;
    }
    return true;
}

} // namespace

QString installedFamily(const QString& family)
{
    static QMutex mutex;
    static QHash<QString, QString> chosen;
    const QMutexLocker lock(&mutex);
    const auto known = chosen.constFind(family);
    if (known != chosen.cend())
        return *known;

    // Families drawn to the same widths: the Liberation fonts were made to match these.
    static const QHash<QString, QStringList> sameMetrics = {
        {QStringLiteral("liberation sans"),
         {"Arimo", "Arial", "Helvetica", "Nimbus Sans", "Nimbus Sans L", "TeX Gyre Heros"}},
        {QStringLiteral("liberation serif"),
         {"Tinos", "Times New Roman", "Times", "Nimbus Roman", "Nimbus Roman No9 L",
          "TeX Gyre Termes"}},
        {QStringLiteral("liberation mono"),
         {"Cousine", "Courier New", "Courier", "Nimbus Mono PS", "Nimbus Mono L"}},
        {QStringLiteral("arial"), {"Liberation Sans", "Arimo", "Helvetica", "Nimbus Sans"}},
        {QStringLiteral("times new roman"), {"Liberation Serif", "Tinos", "Nimbus Roman"}},
        {QStringLiteral("courier new"), {"Liberation Mono", "Cousine", "Nimbus Mono PS"}},
    };
    QString result = family;
    if (!family.isEmpty() && !QFontDatabase::hasFamily(family)) {
        result.clear();
        for (const QString& candidate : sameMetrics.value(family.toLower()))
            if (QFontDatabase::hasFamily(candidate)) {
                result = candidate;
                break;
            }
        if (result.isEmpty())
            result = QFontInfo(QFont(family)).family(); // whatever the system substitutes
        qWarning("Reports: the font \"%s\" is not installed; printing in \"%s\" instead.",
                 qPrintable(family), qPrintable(result));
    }
    chosen.insert(family, result);
    return result;
}

QFont qfont(const ReportFont& f)
{
    QFont font(installedFamily(f.family));
    font.setPointSizeF(f.size > 0 ? f.size : 9);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

QString formatValue(const QVariant& value, const QString& format)
{
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.metaType().id();
    if (format.isEmpty()) {
        if (type == QMetaType::QDate)
            return formatDate(value.toDate());
        if (type == QMetaType::QDateTime)
            return QLocale::c().toString(value.toDateTime(), QStringLiteral("dd-MMM-yyyy hh:mm"));
        if (type == QMetaType::Double || type == QMetaType::Float)
            return QLocale::c().toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
        return value.toString();
    }
    if (isNumberPattern(format)) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok ? formatNumber(d, format) : value.toString();
    }
    // Date patterns. One without a time part formats the date alone: a date made a local
    // date-time asks the C library for the time zone, on every cell of a long list.
    if (isDateOnlyPattern(format)) {
        QDate d;
        if (type == QMetaType::QDate) {
            d = value.toDate();
        } else if (type != QMetaType::QDateTime) {
            const QString s = value.toString().trimmed();
            if (s.size() == 10)
                d = QDate::fromString(s, Qt::ISODate);
        }
        if (d.isValid())
            return QLocale::c().toString(d, format);
    }
    const QDateTime dt = dateTimeOf(value);
    if (!dt.isValid())
        return value.toString();
    return QLocale::c().toString(dt, format);
}

double textWidth(const ReportFont& f, const QString& text)
{
    return measured(f).width(text) * MmPerRefPixel;
}

double wrappedHeight(const ReportFont& f, const QString& text, double width)
{
    const QRectF r = metrics(f).boundingRect(QRectF(0, 0, width / MmPerRefPixel, 1e7),
                                             Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    return r.height() * MmPerRefPixel;
}

double lineHeight(const ReportFont& f)
{
    return metrics(f).height() * MmPerRefPixel;
}

QString elided(const ReportFont& f, const QString& text, double width)
{
    if (text.contains(QLatin1Char('\n')))
        return text;
    // Most cells fit. The text is kept whole exactly when its width, in the text engine's
    // 1/64 pixel units, does not pass the width given, cut to the same units.
    Measured& m = measured(f);
    const qreal limit = width / MmPerRefPixel;
    if (qint64(m.width(text) * 64) <= qint64(limit * 64))
        return text;
    return m.metrics.elidedText(text, Qt::ElideRight, limit);
}

Fit fitted(const ReportFont& f, const QString& text, double width)
{
    Fit fit{f, false};
    if (width <= 0 || text.contains(QLatin1Char('\n')))
        return fit;
    const double wide = textWidth(f, text);
    if (wide <= width)
        return fit;
    const double floor = qMax(6.0, f.size * 0.75);
    // Widths scale with the size; a hair under keeps rounding from cutting the last letter.
    const double size = std::floor(f.size * width / wide * 0.995 * 10) / 10;
    fit.font.size = qMax(floor, qMin(size, f.size));
    while (fit.font.size > floor && textWidth(fit.font, text) > width)
        fit.font.size = qMax(floor, fit.font.size - 0.1);
    fit.wrap = textWidth(fit.font, text) > width;
    return fit;
}

} // namespace wdx::reporttext
