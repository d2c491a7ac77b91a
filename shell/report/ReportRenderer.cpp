#include "Clock.h"
#include "Report.h"
#include "ReportText.h"

#include "Barcode.h"
#include "Format.h"

#include <QLocale>
#include <QSet>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

namespace wdx {

namespace {

using Kind = LayoutItem::Kind;

// Running totals of one scope (a group, a page, the whole report). Only the columns some total
// shows are added up: the others would be converted from text on every row for nothing.
struct Totals {
    QList<double> sums;
    int count = 0;
    void reset(int columns)
    {
        sums = QList<double>(columns, 0.0);
        count = 0;
    }
    void add(const QVariantList& row, const QList<int>& summed)
    {
        for (const int c : summed) {
            if (c < sums.size() && c < row.size())
                sums[c] += row.at(c).toDouble();
        }
        ++count;
    }
};

// What an item needs on every row, worked out once: its data column and its resolved font.
struct ItemInfo {
    int column = -1;
    ReportFont font;
};

// How tall a band prints for one row: wrapped text grows its item, and whatever lies below a
// grown item moves down by as much.
struct Geometry {
    double height = 0;
    QHash<const LayoutItem*, double> shift;
    QHash<const LayoutItem*, double> grow;
    bool plain() const { return shift.isEmpty() && grow.isEmpty(); }
};

// One band printed at a height of a page. The pages are broken into these first; a page's
// elements are made from them when the page is read.
struct Placement {
    const LayoutBand* band = nullptr;
    BandKind kind = BandKind::Detail;
    int level = 0;
    int row = 0;
    double top = 0;
    double height = 0;
    const Totals* scope = nullptr;
    const Geometry* geometry = nullptr; // null: the band as laid out
    bool shaded = false;
    bool repeated = false;
};

class Renderer final : public ReportPageMaker {
public:
    Renderer(const ReportLayout& layout, const QHash<QString, QImage>& images,
             const ReportData& data, const QDateTime& printedAt)
        : L(layout), m_images(images), D(data), m_printedAt(printedAt)
    {}

    // Binds the rows and breaks the pages; the elements wait until a page is read.
    ReportPages run(const std::shared_ptr<Renderer>& self);

    int count() const override { return int(m_pages.size()); }
    ReportPage make(int index) const override;

private:
    void bind();
    ReportFont resolved(const ReportFont& f) const;
    QString textOf(const LayoutItem& it, const ItemInfo& info, int row, const Totals* scope) const;
    Geometry measure(const LayoutBand& band, int row, const Totals* scope) const;
    Geometry measured(const LayoutBand& band, int row, const Totals* scope);
    void place(const LayoutBand& band, BandKind kind, int level, int row, const Totals* scope,
               bool shaded = false);
    void put(const LayoutBand& band, BandKind kind, int level, int row, const Totals* scope,
             const Geometry& geometry, bool shaded, bool repeated = false);
    void paint(ReportPage& page, const Placement& p, int index) const;
    void checkBarcodes(const LayoutBand& band, int row, const Totals* scope) const;
    const Totals* kept(const Totals& t);
    void fits(double height);
    void startPage();
    void newPage();
    void finishPage();
    QVariant groupKey(int level, int row) const;
    Totals groupTotals(int level, int firstRow) const;

    // Owned: the pages outlive the report and the rows they were made from.
    const ReportLayout L;
    const QHash<QString, QImage> m_images;
    const ReportData D;
    QDateTime m_printedAt;
    bool m_roll = false;

    QHash<const LayoutItem*, int> m_columns;
    QHash<const LayoutBand*, QList<ItemInfo>> m_items; // parallel to each band's items
    QSet<const LayoutBand*> m_textDependsOnRow;        // bands whose measured texts vary
    QHash<const LayoutBand*, Geometry> m_fixed;        // the other bands, measured once
    QSet<const LayoutBand*> m_barcodeBands;            // bands whose barcodes are checked early
    QList<int> m_groupColumns;
    QList<int> m_summed;

    std::vector<std::vector<Placement>> m_pages;
    std::deque<Totals> m_scopes;  // totals the placements show
    std::deque<Geometry> m_grown; // geometries of bands that grew
    double m_y = 0;
    double m_bottom = 0;        // lowest y the body may reach on this page
    bool m_fresh = true;        // nothing but headings on the page yet
    bool m_linesAhead = true;   // detail lines still to print: new pages get column headings
    int m_open = 0;             // group levels whose heading is printed and footer is not
    int m_groupRow[2] = {0, 0}; // first row of the open group of each level
    const Totals* m_ahead[2] = {nullptr, nullptr}; // totals of the open group, for its headings
    Totals m_group[2];
    Totals m_page;
    Totals m_report;
};

ReportFont Renderer::resolved(const ReportFont& f) const
{
    ReportFont r = f;
    if (r.family.isEmpty())
        r.family = L.font.family;
    if (r.size <= 0)
        r.size = L.font.size > 0 ? L.font.size : 9;
    return r;
}

void Renderer::bind()
{
    const int columns = int(D.columns.size());
    auto named = [&](const QString& column, const QString& what) {
        const int c = D.columnIndex(column);
        if (c < 0)
            throw ReportError(QStringLiteral("Report %1: %2 needs the column \"%3\", which the "
                                             "query does not return")
                                  .arg(L.name, what, column));
        return c;
    };

    // Detail fields without a column name take the query's columns in order.
    int next = 0;
    int positional = 0;
    for (const LayoutItem& it : L.detail.items) {
        if (it.kind == Kind::Field && it.column.isEmpty())
            ++positional;
    }
    if (positional > columns)
        throw ReportError(QStringLiteral("Report %1: the detail band has %2 fields but the query "
                                         "returns only %3 columns")
                              .arg(L.name)
                              .arg(positional)
                              .arg(columns));
    for (const LayoutItem& it : L.detail.items) {
        if (it.kind == Kind::Field && it.column.isEmpty())
            m_columns.insert(&it, next++);
    }
    for (const LayoutBand* b : L.bands()) {
        for (const LayoutItem& it : b->items) {
            if (it.kind == Kind::Field && !it.column.isEmpty())
                m_columns.insert(&it,
                                 named(it.column, QStringLiteral("field \"%1\"").arg(it.name)));
            if (it.kind == Kind::Barcode && !it.column.isEmpty())
                m_columns.insert(&it,
                                 named(it.column, QStringLiteral("barcode \"%1\"").arg(it.name)));
            if (it.kind == Kind::Barcode && it.visible)
                m_barcodeBands.insert(b);
        }
    }
    for (const LayoutBand* b : L.bands()) {
        for (const LayoutItem& it : b->items) {
            if (it.kind != Kind::Sum)
                continue;
            if (!it.column.isEmpty()) {
                m_columns.insert(&it,
                                 named(it.column, QStringLiteral("total \"%1\"").arg(it.name)));
            } else {
                for (const LayoutItem& f : L.detail.items) {
                    if (f.kind == Kind::Field && f.name == it.field)
                        m_columns.insert(&it, m_columns.value(&f, -1));
                }
            }
            const int c = m_columns.value(&it, -1);
            if (c >= 0 && !m_summed.contains(c))
                m_summed.append(c);
        }
    }
    for (int g = 0; g < L.groups.size(); ++g)
        m_groupColumns.append(named(L.groups.at(g).column, QStringLiteral("group %1").arg(g + 1)));

    for (const LayoutBand* b : L.bands()) {
        QList<ItemInfo>& infos = m_items[b];
        for (const LayoutItem& it : b->items) {
            infos.append({m_columns.value(&it, -1), resolved(it.font)});
            const bool measuredText = it.visible && (it.wrap || it.fit) && it.showsText();
            if (measuredText && it.kind != Kind::Label && it.kind != Kind::PageNumber &&
                it.kind != Kind::PrintDate)
                m_textDependsOnRow.insert(b);
        }
    }
}

QString Renderer::textOf(const LayoutItem& it, const ItemInfo& info, int row,
                         const Totals* scope) const
{
    switch (it.kind) {
    case Kind::Label:
        return it.text;
    case Kind::Barcode:
        if (info.column < 0)
            return it.text;
        [[fallthrough]];
    case Kind::Field: {
        const int c = info.column;
        if (row < 0 || row >= D.rows.size() || c < 0 || c >= D.rows.at(row).size())
            return {};
        return reporttext::formatValue(D.rows.at(row).at(c), it.format);
    }
    case Kind::Sum: {
        const int c = info.column;
        const double v = scope && c >= 0 && c < scope->sums.size() ? scope->sums.at(c) : 0.0;
        return it.format.isEmpty() ? formatAmount(v, 2) : formatNumber(v, it.format);
    }
    case Kind::Count:
        return QString::number(scope ? scope->count : 0);
    case Kind::PageNumber:
        return it.text; // placeholders are filled when the page is made
    case Kind::PrintDate: {
        const QString date = QLocale::c().toString(m_printedAt, it.format);
        if (it.text.contains(QLatin1String("{date}")))
            return QString(it.text).replace(QLatin1String("{date}"), date);
        return date;
    }
    case Kind::Image:
    case Kind::Line:
    case Kind::Box:
        break;
    }
    return {};
}

// Where a barcode's bars and text go inside its box (millimetres, page coordinates): the bars at
// the layout's module width, never stretched, aligned in the box. A symbol that does not fit or
// data the symbology cannot carry fails the printout rather than printing a barcode that does
// not scan.
struct PlacedBarcode {
    QList<QRectF> bars;
    QRectF textRect;
};

static PlacedBarcode placeBarcode(const QString& report, const LayoutItem& it, const QRectF& box,
                                  const ReportFont& font, const QString& data)
{
    auto fail = [&](const QString& why) {
        return ReportError(QStringLiteral("Report %1: barcode \"%2\" cannot print \"%3\": %4")
                               .arg(report, it.name, data, why));
    };
    BarcodeSymbol sym;
    try {
        sym = encodeBarcode(it.symbology, data);
    } catch (const BarcodeError& e) {
        throw fail(e.text());
    }
    const double m = it.module;
    const double width = sym.width * m;
    if (width > box.width() + 1e-6)
        throw fail(QStringLiteral("the symbol with its quiet zones is %1 mm wide, the box %2 mm")
                       .arg(width, 0, 'f', 2)
                       .arg(box.width(), 0, 'f', 2));
    const double textHeight = it.hrt ? reporttext::lineHeight(font) : 0.0;
    double barHeight = 0;
    if (sym.linear) {
        barHeight = box.height() - textHeight;
        if (barHeight < 3 * m)
            throw fail(QStringLiteral("the box is %1 mm high, too low for bars and text")
                           .arg(box.height(), 0, 'f', 2));
    } else if (sym.height * m + textHeight > box.height() + 1e-6) {
        throw fail(QStringLiteral("the symbol with its quiet zones is %1 mm high, the box %2 mm")
                       .arg(sym.height * m + textHeight, 0, 'f', 2)
                       .arg(box.height(), 0, 'f', 2));
    }
    double x = box.x();
    if (it.align & Qt::AlignHCenter)
        x += (box.width() - width) / 2;
    else if (it.align & Qt::AlignRight)
        x += box.width() - width;
    PlacedBarcode out;
    out.bars.reserve(sym.bars.size());
    for (const QRectF& b : sym.bars) {
        if (sym.linear)
            out.bars.append(QRectF(x + b.x() * m, box.y(), b.width() * m, barHeight));
        else
            out.bars.append(
                QRectF(x + b.x() * m, box.y() + b.y() * m, b.width() * m, b.height() * m));
    }
    const double symbolHeight = sym.linear ? barHeight : sym.height * m;
    // The text is centred under the bars themselves, wherever they sit in the box.
    out.textRect = QRectF(x, box.y() + symbolHeight, width, textHeight);
    return out;
}

// A box, or a vertical rule, drawn around (or beside) a text from its top to its bottom.
static bool encloses(const LayoutItem& frame, const LayoutItem& text)
{
    const bool framing = frame.kind == LayoutItem::Kind::Box ||
                         (frame.kind == LayoutItem::Kind::Line && frame.rect.height() > 0.01);
    return framing && frame.rect.top() <= text.rect.top() + 0.01 &&
           frame.rect.bottom() >= text.rect.bottom() - 0.01;
}

Geometry Renderer::measure(const LayoutBand& band, int row, const Totals* scope) const
{
    Geometry g;
    g.height = band.height;
    QList<QPair<const LayoutItem*, double>> grown;
    const QList<ItemInfo>& infos = m_items[&band];
    for (qsizetype i = 0; i < band.items.size(); ++i) {
        const LayoutItem& it = band.items.at(i);
        if (!it.visible || !(it.wrap || it.fit) || !it.showsText())
            continue;
        const QString text = textOf(it, infos.at(i), row, scope);
        if (text.isEmpty())
            continue;
        ReportFont font = infos.at(i).font;
        if (!it.wrap) {
            const reporttext::Fit fit = reporttext::fitted(font, text, it.rect.width());
            if (!fit.wrap)
                continue;
            font = fit.font;
        }
        // A little air under wrapped text, as a single line gets from its box.
        const double need = reporttext::wrappedHeight(font, text, it.rect.width()) + 0.8;
        if (need > it.rect.height() + 1e-6)
            grown.append({&it, need - it.rect.height()});
    }
    // On a roll, paper is spent as it prints: a picture that is not there (no logo) takes none,
    // and what lies below it moves up to where it began.
    QList<QPair<const LayoutItem*, double>> emptied;
    double collapsed = 0;
    if (m_roll) {
        for (const LayoutItem& it : band.items) {
            if (it.kind != Kind::Image || !it.visible || !m_images.value(it.name).isNull())
                continue;
            double next = band.height;
            for (const LayoutItem& other : band.items)
                if (&other != &it && other.rect.top() >= it.rect.bottom() - 0.01)
                    next = std::min(next, other.rect.top());
            emptied.append({&it, next - it.rect.top()});
            collapsed += next - it.rect.top();
        }
    }
    if (grown.isEmpty() && emptied.isEmpty())
        return g;
    double extra = 0;
    for (const LayoutItem& it : band.items) {
        double shift = 0;
        double grow = 0;
        double lift = 0;
        for (const auto& [w, by] : emptied)
            if (w != &it && it.rect.top() >= w->rect.bottom() - 0.01)
                lift += by;
        for (const auto& [w, by] : grown) {
            if (w == &it)
                grow = by;
            else if (w->rect.bottom() <= it.rect.top() + 0.01)
                shift += by;
            else if (encloses(it, *w))
                grow = std::max(grow, by); // a frame around wrapped text stays around it
        }
        if (shift - lift != 0)
            g.shift.insert(&it, shift - lift);
        if (grow > 0)
            g.grow.insert(&it, grow);
        extra = std::max(extra, shift + grow);
    }
    g.height += extra - collapsed;
    return g;
}

// A band whose measured texts are the same on every row (captions, the print date) is measured
// once; the rest on every row they print.
Geometry Renderer::measured(const LayoutBand& band, int row, const Totals* scope)
{
    if (m_textDependsOnRow.contains(&band))
        return measure(band, row, scope);
    auto known = m_fixed.constFind(&band);
    if (known == m_fixed.cend())
        known = m_fixed.insert(&band, measure(band, row, scope));
    return *known;
}

const Totals* Renderer::kept(const Totals& t)
{
    m_scopes.push_back(t);
    return &m_scopes.back();
}

void Renderer::startPage()
{
    m_pages.emplace_back();
    m_y = L.margins.top();
    if (m_roll) {
        m_bottom = std::numeric_limits<double>::max();
    } else {
        m_bottom = L.paperSize().height() - L.margins.bottom() -
                   (L.pageFooter.present ? L.pageFooter.height : 0);
    }
    m_page.reset(int(D.columns.size()));
    if (m_pages.size() == 1 && L.reportHeading.present)
        put(L.reportHeading, BandKind::ReportHeading, 0, 0, &m_report,
            measured(L.reportHeading, 0, &m_report), false);
    if (L.pageHeading.present && (m_pages.size() > 1 || L.pageHeading.onFirstPage))
        put(L.pageHeading, BandKind::PageHeading, 0, 0, &m_report,
            measured(L.pageHeading, 0, &m_report), false);
    if (L.columnHeadings.present && m_linesAhead)
        put(L.columnHeadings, BandKind::ColumnHeadings, 0, 0, &m_report,
            measured(L.columnHeadings, 0, &m_report), false);
    m_fresh = true;
}

void Renderer::finishPage()
{
    if (!L.pageFooter.present)
        return;
    if (!m_roll)
        m_y = L.paperSize().height() - L.margins.bottom() - L.pageFooter.height;
    const Totals* page = kept(m_page);
    put(L.pageFooter, BandKind::PageFooter, 0, 0, page, measured(L.pageFooter, 0, page), false);
}

// A page break inside a group repeats the headings of the groups that go on, where the layout
// asks for it, so a continued page says whose lines it shows.
void Renderer::newPage()
{
    finishPage();
    startPage();
    for (int g = 0; g < m_open; ++g) {
        const LayoutGroup& group = L.groups.at(g);
        if (group.repeatHeading && group.heading.present) {
            const int row = m_groupRow[g];
            put(group.heading, BandKind::GroupHeading, g + 1, row, m_ahead[g],
                measured(group.heading, row, m_ahead[g]), false, true);
        }
    }
}

void Renderer::fits(double height)
{
    if (m_y + height > m_bottom + 1e-6 && !m_fresh)
        newPage();
}

void Renderer::place(const LayoutBand& band, BandKind kind, int level, int row, const Totals* scope,
                     bool shaded)
{
    if (!band.present)
        return;
    const Geometry g = measured(band, row, scope);
    fits(g.height);
    put(band, kind, level, row, scope, g, shaded);
    m_fresh = false;
}

// Takes the band's place on the current page; its elements are made when the page is read.
void Renderer::put(const LayoutBand& band, BandKind kind, int level, int row, const Totals* scope,
                   const Geometry& geometry, bool shaded, bool repeated)
{
    Placement p;
    p.band = &band;
    p.kind = kind;
    p.level = level;
    p.row = row;
    p.top = m_y;
    p.height = geometry.height;
    p.scope = scope;
    if (!geometry.plain()) {
        m_grown.push_back(geometry);
        p.geometry = &m_grown.back();
    }
    p.shaded = shaded;
    p.repeated = repeated;
    if (m_barcodeBands.contains(&band))
        checkBarcodes(band, row, scope);
    m_pages.back().push_back(p);
    m_y = p.top + p.height;
}

// Pages are made when read, but a barcode that cannot print must fail the report before
// anything is shown: every barcode is encoded and placed once while the pages are broken.
void Renderer::checkBarcodes(const LayoutBand& band, int row, const Totals* scope) const
{
    const QList<ItemInfo>& infos = m_items[&band];
    for (qsizetype i = 0; i < band.items.size(); ++i) {
        const LayoutItem& it = band.items.at(i);
        if (it.kind != Kind::Barcode || !it.visible)
            continue;
        const QString data = textOf(it, infos.at(i), row, scope);
        if (!data.isEmpty())
            placeBarcode(L.name, it, it.rect, infos.at(i).font, data);
    }
}

void Renderer::paint(ReportPage& page, const Placement& p, int index) const
{
    const LayoutBand& band = *p.band;
    const double left = L.margins.left();
    const double top = p.top;
    const int dataRow = p.kind == BandKind::Detail ? p.row : -1;
    if (p.shaded && band.alternateFill.isValid()) {
        PageElement e;
        e.kind = PageElement::Kind::Box;
        e.band = BandKind::Shading;
        e.row = dataRow;
        e.rect = QRectF(left, top, L.contentWidth(), p.height);
        e.fill = band.alternateFill;
        e.lineWidth = 0;
        page.elements.append(std::move(e));
    }
    const QList<ItemInfo>& infos = m_items[&band];
    for (qsizetype i = 0; i < band.items.size(); ++i) {
        const LayoutItem& it = band.items.at(i);
        if (!it.visible)
            continue;
        PageElement e;
        e.band = p.kind;
        e.level = p.level;
        e.row = dataRow;
        e.repeated = p.repeated;
        e.name = it.name;
        e.rect =
            it.rect.translated(left, top + (p.geometry ? p.geometry->shift.value(&it, 0.0) : 0.0));
        e.color = it.color;
        e.fill = it.fill;
        e.lineWidth = it.lineWidth;
        e.align = it.align;
        switch (it.kind) {
        case Kind::Line:
        case Kind::Box:
            e.kind = it.kind == Kind::Box ? PageElement::Kind::Box : PageElement::Kind::Line;
            if (p.geometry)
                e.rect.setHeight(e.rect.height() + p.geometry->grow.value(&it, 0.0));
            break;
        case Kind::Barcode: {
            const QString data = textOf(it, infos.at(i), p.row, p.scope);
            if (data.isEmpty())
                continue; // an empty value prints no barcode
            const PlacedBarcode placed = placeBarcode(L.name, it, e.rect, infos.at(i).font, data);
            e.kind = PageElement::Kind::Bars;
            e.bars = placed.bars;
            e.text = data;
            if (it.hrt) {
                PageElement t = e;
                t.kind = PageElement::Kind::Text;
                t.bars.clear();
                t.rect = placed.textRect;
                t.font = infos.at(i).font;
                t.align = Qt::AlignHCenter | Qt::AlignVCenter;
                t.text = reporttext::elided(t.font, data, t.rect.width());
                page.elements.append(std::move(e));
                page.elements.append(std::move(t));
                continue;
            }
            break;
        }
        case Kind::Image: {
            const QImage img = m_images.value(it.name);
            if (img.isNull())
                continue;
            e.kind = PageElement::Kind::Image;
            e.image = img;
            // Fit inside the frame keeping the picture's proportions.
            QSizeF s = img.size().toSizeF();
            s.scale(e.rect.size(), Qt::KeepAspectRatio);
            double x = e.rect.x();
            if (it.align & Qt::AlignHCenter)
                x += (e.rect.width() - s.width()) / 2;
            else if (it.align & Qt::AlignRight)
                x += e.rect.width() - s.width();
            e.rect = QRectF(QPointF(x, e.rect.y() + (e.rect.height() - s.height()) / 2), s);
            break;
        }
        default: {
            e.kind = PageElement::Kind::Text;
            e.font = infos.at(i).font;
            e.wrap = it.wrap;
            QString text = textOf(it, infos.at(i), p.row, p.scope);
            if (text.isEmpty())
                continue;
            if (it.fit && !it.wrap) {
                const reporttext::Fit fit = reporttext::fitted(e.font, text, e.rect.width());
                e.font = fit.font;
                e.wrap = fit.wrap;
            }
            if (e.wrap) {
                e.rect.setHeight(e.rect.height() +
                                 (p.geometry ? p.geometry->grow.value(&it, 0.0) : 0.0));
            } else if (it.kind != Kind::PageNumber && !it.fit) {
                text = reporttext::elided(e.font, text, e.rect.width());
            }
            if (it.kind == Kind::PageNumber) {
                text.replace(QLatin1String("{page}"), QString::number(index + 1));
                text.replace(QLatin1String("{pages}"), QString::number(count()));
            }
            e.text = std::move(text);
            break;
        }
        }
        page.elements.append(std::move(e));
    }
}

ReportPage Renderer::make(int index) const
{
    ReportPage page;
    const std::vector<Placement>& placements = m_pages.at(size_t(index));
    qsizetype elements = 0;
    for (const Placement& p : placements)
        elements += p.band->items.size() + (p.shaded ? 1 : 0);
    page.elements.reserve(elements);
    for (const Placement& p : placements)
        paint(page, p, index);
    return page;
}

QVariant Renderer::groupKey(int level, int row) const
{
    const int c = m_groupColumns.at(level);
    const QVariantList& r = D.rows.at(row);
    return c < r.size() ? r.at(c) : QVariant();
}

// Totals of the group starting at firstRow, for a heading that shows them before its lines.
Totals Renderer::groupTotals(int level, int firstRow) const
{
    Totals t;
    t.reset(int(D.columns.size()));
    for (int r = firstRow; r < D.rows.size(); ++r) {
        bool same = true;
        for (int g = 0; g <= level && same; ++g)
            same = groupKey(g, r) == groupKey(g, firstRow);
        if (!same)
            break;
        t.add(D.rows.at(r), m_summed);
    }
    return t;
}

ReportPages Renderer::run(const std::shared_ptr<Renderer>& self)
{
    bind();
    m_roll = L.paper == PaperKind::Roll80;
    ReportPages out;
    out.name = L.name;
    out.title = L.title;
    out.roll = m_roll;
    out.custom = L.paper == PaperKind::Custom;
    const int columns = int(D.columns.size());
    m_report.reset(columns);
    for (const QVariantList& r : D.rows)
        m_report.add(r, m_summed);
    for (Totals& g : m_group)
        g.reset(columns);

    const int levels = int(L.groups.size());
    startPage();
    int shade = 0;
    for (int row = 0; row < D.rows.size(); ++row) {
        // The outermost level whose value changes opens new groups from there inwards.
        int brk = levels;
        for (int g = 0; g < levels; ++g) {
            if (row == 0 || groupKey(g, row) != groupKey(g, row - 1)) {
                brk = g;
                break;
            }
        }
        if (row > 0) {
            for (int g = levels - 1; g >= brk; --g) {
                place(L.groups.at(g).footer, BandKind::GroupFooter, g + 1, row - 1,
                      kept(m_group[g]));
                m_open = g;
            }
        }
        if (brk < levels) {
            // Keep the headings together with the group's first line.
            double need = measured(L.detail, row, nullptr).height;
            for (int g = brk; g < levels; ++g) {
                if (L.groups.at(g).heading.present)
                    need += measured(L.groups.at(g).heading, row, nullptr).height;
            }
            bool breakPage = false;
            for (int g = brk; g < levels; ++g)
                breakPage = breakPage || (L.groups.at(g).newPage && row > 0);
            m_open = brk;
            if (breakPage && !m_fresh)
                newPage();
            fits(need);
            for (int g = brk; g < levels; ++g) {
                m_group[g].reset(columns);
                m_groupRow[g] = row;
                m_ahead[g] = kept(groupTotals(g, row));
                place(L.groups.at(g).heading, BandKind::GroupHeading, g + 1, row, m_ahead[g]);
                m_open = g + 1;
            }
            shade = 0;
        }
        for (int g = 0; g < levels; ++g)
            m_group[g].add(D.rows.at(row), m_summed);
        const Geometry g = measured(L.detail, row, nullptr);
        fits(g.height);
        m_page.add(D.rows.at(row), m_summed);
        put(L.detail, BandKind::Detail, 0, row, nullptr, g, (shade++ % 2) == 1);
        m_fresh = false;
    }
    m_linesAhead = false;
    if (!D.rows.isEmpty()) {
        for (int g = levels - 1; g >= 0; --g) {
            place(L.groups.at(g).footer, BandKind::GroupFooter, g + 1, int(D.rows.size()) - 1,
                  kept(m_group[g]));
            m_open = g;
        }
    }
    place(L.reportFooter, BandKind::ReportFooter, 0, int(D.rows.size()) - 1, &m_report);
    finishPage();

    if (m_roll) {
        out.paperSize = QSizeF(L.paperSize().width(), m_y + L.margins.bottom());
    } else {
        out.paperSize = L.paperSize();
    }
    out.pages = ReportPageList(self);
    return out;
}

} // namespace

ReportPages Report::render(const ReportData& data, const Options& options) const
{
    auto r = std::make_shared<Renderer>(m_layout, m_images, data,
                                        options.printedAt.isValid() ? options.printedAt
                                                                    : Clock::current());
    return r->run(r);
}

} // namespace wdx
