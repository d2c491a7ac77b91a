/*
 * Turns the JSON form of a report layout into a ReportLayout and answers name lookups on it.
 * fromFile reads the bytes, and fromJson parses them with a Parser that carries the text used in
 * error messages and the content width that items default to. An unknown key or a bad value throws
 * ReportError at once. After the bands and groups are read, the "columns" shorthand adds headings
 * and detail fields, and fields outside the detail band must name a column. Totals are then barred
 * from the detail band, and placeTotals lines totals up under the detail fields they name.
 */
#include "ReportLayout.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace wdx {

namespace {

// Paper dimensions in millimetres; paperSize swaps the A4 pair for landscape, and a roll is given
// a width only.
const double A4Short = 210.0;
const double A4Long = 297.0;
const double RollWidth = 80.0;

// Parse state shared by the helpers. origin prefixes every error, and is the path or "(text)"
// until the layout's name is read. contentWidth is the printable width that items default to, so
// it must be set before any band is parsed.
struct Parser {
    QString origin;
    double contentWidth = 0;

    // Never returns, so callers skip the rest of a branch after it; for example, a failed colour
    // never reaches its return.
    [[noreturn]] void fail(const QString& what) const
    {
        throw ReportError(QStringLiteral("Report layout %1: %2").arg(origin, what));
    }

    // Rejects any key not in allowed, so a misspelt key such as "heigth" fails the load instead of
    // being silently ignored; where names the object in the message.
    void checkKeys(const QJsonObject& o, const QSet<QString>& allowed, const QString& where) const
    {
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (!allowed.contains(it.key()))
                fail(QStringLiteral("unknown key \"%1\" in %2").arg(it.key(), where));
        }
    }

    // Only called when the key is present, so an absent colour keeps the item's default rather
    // than failing.
    QColor color(const QJsonValue& v, const QString& where) const
    {
        const QColor c = QColor::fromString(v.toString());
        if (!c.isValid())
            fail(QStringLiteral("bad colour \"%1\" in %2").arg(v.toString(), where));
        return c;
    }

    // Missing keys keep the empty or zero defaults that mean the layout's font; types are not
    // checked, so "size": "9" reads as 0.
    ReportFont font(const QJsonObject& o) const
    {
        ReportFont f;
        f.family = o.value(QStringLiteral("family")).toString();
        f.size = o.value(QStringLiteral("size")).toDouble(0);
        f.bold = o.value(QStringLiteral("bold")).toBool(false);
        f.italic = o.value(QStringLiteral("italic")).toBool(false);
        return f;
    }

    // Horizontal defaults to left and vertical to center, matching LayoutItem's default; for
    // example, {"align":"right"} gives AlignRight|AlignVCenter. Any other word fails.
    Qt::Alignment alignment(const QJsonObject& o, const QString& where) const
    {
        Qt::Alignment a;
        const QString h = o.value(QStringLiteral("align")).toString(QStringLiteral("left"));
        if (h == QLatin1String("left"))
            a = Qt::AlignLeft;
        else if (h == QLatin1String("center"))
            a = Qt::AlignHCenter;
        else if (h == QLatin1String("right"))
            a = Qt::AlignRight;
        else
            fail(QStringLiteral("bad align \"%1\" in %2").arg(h, where));
        const QString v = o.value(QStringLiteral("valign")).toString(QStringLiteral("center"));
        if (v == QLatin1String("top"))
            a |= Qt::AlignTop;
        else if (v == QLatin1String("bottom"))
            a |= Qt::AlignBottom;
        else if (v == QLatin1String("center"))
            a |= Qt::AlignVCenter;
        else
            fail(QStringLiteral("bad valign \"%1\" in %2").arg(v, where));
        return a;
    }

    // Builds one item; band is the band being filled, so that an item without "h" can run to the
    // band's bottom.
    LayoutItem item(const QJsonObject& o, const LayoutBand& band, const QString& where) const
    {
        // The union of keys over every kind: a key suited to another kind, say "format" on a line,
        // passes here. Only the barcode keys are policed by kind, below.
        static const QSet<QString> keys = {"type",    "name",   "x",         "y",      "w",
                                           "h",       "text",   "column",    "field",  "format",
                                           "align",   "valign", "family",    "size",   "bold",
                                           "italic",  "wrap",   "color",     "fill",   "lineWidth",
                                           "visible", "fit",    "symbology", "module", "hrt"};
        checkKeys(o, keys, where);
        static const QHash<QString, LayoutItem::Kind> kinds = {
            {"label", LayoutItem::Kind::Label},
            {"field", LayoutItem::Kind::Field},
            {"image", LayoutItem::Kind::Image},
            {"line", LayoutItem::Kind::Line},
            {"box", LayoutItem::Kind::Box},
            {"sum", LayoutItem::Kind::Sum},
            {"count", LayoutItem::Kind::Count},
            {"pageNumber", LayoutItem::Kind::PageNumber},
            {"printDate", LayoutItem::Kind::PrintDate},
            {"barcode", LayoutItem::Kind::Barcode}};
        // A missing "type" is not in the table and fails like an unknown one.
        const QString type = o.value(QStringLiteral("type")).toString();
        if (!kinds.contains(type))
            fail(QStringLiteral("unknown item type \"%1\" in %2").arg(type, where));
        LayoutItem it;
        it.kind = kinds.value(type);
        it.name = o.value(QStringLiteral("name")).toString();
        const double x = o.value(QStringLiteral("x")).toDouble(0);
        const double y = o.value(QStringLiteral("y")).toDouble(0);
        const bool line = it.kind == LayoutItem::Kind::Line;
        // A missing size runs to the content's right edge and the band's bottom. On an 80 mm roll
        // with 4 mm side margins (content 72), an item at x=10 gets w=62; in a 5.5 mm detail band,
        // an item at y=1 gets h=4.5. Lines default to h=0, a horizontal rule.
        const double w = o.value(QStringLiteral("w")).toDouble(contentWidth - x);
        const double h = o.value(QStringLiteral("h")).toDouble(line ? 0.0 : band.height - y);
        it.rect = QRectF(x, y, w, h);
        it.text = o.value(QStringLiteral("text")).toString();
        // Page-number items without their own text get the default template.
        if (it.kind == LayoutItem::Kind::PageNumber && it.text.isEmpty())
            it.text = QStringLiteral("{page} / {pages}");
        it.column = o.value(QStringLiteral("column")).toString();
        it.field = o.value(QStringLiteral("field")).toString();
        it.format = o.value(QStringLiteral("format")).toString();
        // Print dates without a format get a default one; other kinds keep an empty format.
        if (it.kind == LayoutItem::Kind::PrintDate && it.format.isEmpty())
            it.format = QStringLiteral("dd-MMM-yyyy  hh:mm");
        it.align = alignment(o, where);
        it.font = font(o);
        it.wrap = o.value(QStringLiteral("wrap")).toBool(false);
        static const QSet<QString> headingLabels = {"Lbsc", "Lbadr", "Lbph"};
        // The listed heading labels fit by default unless "fit": false is given; every other item
        // fits only when asked.
        it.fit = o.value(QStringLiteral("fit")).toBool(headingLabels.contains(it.name));
        if (o.contains(QStringLiteral("color")))
            it.color = color(o.value(QStringLiteral("color")), where);
        if (o.contains(QStringLiteral("fill")))
            it.fill = color(o.value(QStringLiteral("fill")), where);
        // Boxes default to no border and other kinds to a 0.2 mm line; an explicit value wins for
        // every kind.
        it.lineWidth = o.value(QStringLiteral("lineWidth"))
                           .toDouble(it.kind == LayoutItem::Kind::Box ? 0.0 : 0.2);
        it.visible = o.value(QStringLiteral("visible")).toBool(true);
        // Barcode keys are read only for barcodes. On any other kind they fail rather than being
        // ignored, so a barcode mistyped as "label" is caught.
        if (it.kind == LayoutItem::Kind::Barcode) {
            static const QHash<QString, Symbology> symbologies = {{"code128", Symbology::Code128},
                                                                  {"ean13", Symbology::Ean13},
                                                                  {"qr", Symbology::Qr}};
            // A missing "symbology" is not in the table and fails like an unknown one.
            const QString sym = o.value(QStringLiteral("symbology")).toString();
            if (!symbologies.contains(sym))
                fail(QStringLiteral("unknown symbology \"%1\" in %2").arg(sym, where));
            it.symbology = symbologies.value(sym);
            // The default bar unit is 0.25 mm; zero or a negative value fails.
            it.module = o.value(QStringLiteral("module")).toDouble(0.25);
            if (it.module <= 0)
                fail(QStringLiteral("a module width must be positive in %1").arg(where));
            it.hrt = o.value(QStringLiteral("hrt")).toBool(false);
        } else if (o.contains(QStringLiteral("symbology")) ||
                   o.contains(QStringLiteral("module")) || o.contains(QStringLiteral("hrt"))) {
            fail(QStringLiteral("\"symbology\", \"module\" and \"hrt\" belong to barcodes in %1")
                     .arg(where));
        }
        // A sum needs something to add, either its own "column" or a detail field whose column it
        // follows. A count needs neither.
        if ((it.kind == LayoutItem::Kind::Sum) && it.column.isEmpty() && it.field.isEmpty())
            fail(QStringLiteral("a sum without \"column\" or \"field\" in %1").arg(where));
        return it;
    }

    // A missing or null value gives an absent band (present false, height 0, no items). Otherwise
    // height defaults to defaultHeight, which only column headings (7) and detail (5.5) pass.
    LayoutBand band(const QJsonValue& v, const QString& where, double defaultHeight = 0) const
    {
        LayoutBand b;
        if (v.isUndefined() || v.isNull())
            return b;
        if (!v.isObject())
            fail(QStringLiteral("%1 is not an object").arg(where));
        const QJsonObject o = v.toObject();
        checkKeys(o, {"height", "alternateFill", "onFirstPage", "items"}, where);
        b.present = true;
        b.height = o.value(QStringLiteral("height")).toDouble(defaultHeight);
        b.onFirstPage = o.value(QStringLiteral("onFirstPage")).toBool(true);
        if (o.contains(QStringLiteral("alternateFill")))
            b.alternateFill = color(o.value(QStringLiteral("alternateFill")), where);
        // Items are parsed after height is set because item() reads b.height for default heights.
        // A missing "items" gives an empty band.
        const QJsonArray items = o.value(QStringLiteral("items")).toArray();
        for (int i = 0; i < items.size(); ++i) {
            if (!items.at(i).isObject())
                fail(QStringLiteral("item %1 of %2 is not an object").arg(i + 1).arg(where));
            b.items.append(item(items.at(i).toObject(), b,
                                QStringLiteral("item %1 of %2").arg(i + 1).arg(where)));
        }
        return b;
    }
};

// "columns": a table shorthand that lays out column headings and detail fields side by side,
// so a plain list needs one line per column.
void expandColumns(Parser& p, ReportLayout& layout, const QJsonArray& columns)
{
    // Creates the heading and detail bands when the layout did not declare them, with the same
    // default heights band() uses; a declared band keeps its height and items.
    if (!layout.columnHeadings.present) {
        layout.columnHeadings.present = true;
        layout.columnHeadings.height = 7;
    }
    if (!layout.detail.present) {
        layout.detail.present = true;
        layout.detail.height = 5.5;
    }
    // Each column starts where the previous one ended, with its items inset by pad on both sides.
    // Widths 20 and 30 give items at x=1, w=18 and at x=21, w=28.
    const double pad = 1.0;
    double x = 0;
    QList<LayoutItem> headings;
    QList<LayoutItem> fields;
    for (int i = 0; i < columns.size(); ++i) {
        const QString where = QStringLiteral("column %1").arg(i + 1);
        const QJsonObject c = columns.at(i).toObject();
        p.checkKeys(c, {"name", "heading", "width", "align", "format", "wrap", "bold", "column"},
                    where);
        const double w = c.value(QStringLiteral("width")).toDouble(0);
        if (w <= 0)
            p.fail(QStringLiteral("%1 has no width").arg(where));
        // Unnamed columns become Field1, Field2, … by position. The heading label is that name
        // prefixed with "Head", so it can be addressed separately from the field.
        const QString name =
            c.value(QStringLiteral("name")).toString(QStringLiteral("Field%1").arg(i + 1));
        LayoutItem h;
        h.kind = LayoutItem::Kind::Label;
        h.name = QStringLiteral("Head") + name;
        h.text = c.value(QStringLiteral("heading")).toString();
        h.rect = QRectF(x + pad, 0, w - 2 * pad, layout.columnHeadings.height);
        h.align = p.alignment(c, where);
        // Headings are bold and share the column's alignment; family and size stay empty, the
        // layout defaults.
        h.font.bold = true;
        headings.append(h);

        LayoutItem f;
        f.kind = LayoutItem::Kind::Field;
        f.name = name;
        // Without "column" the field binds by its position among the detail fields.
        f.column = c.value(QStringLiteral("column")).toString();
        f.format = c.value(QStringLiteral("format")).toString();
        f.wrap = c.value(QStringLiteral("wrap")).toBool(false);
        f.font.bold = c.value(QStringLiteral("bold")).toBool(false);
        f.rect = QRectF(x + pad, 0, w - 2 * pad, layout.detail.height);
        f.align = h.align;
        fields.append(f);
        x += w;
    }
    // Generated items are appended after any declared ones, so declared items stay ahead of them
    // in band order.
    layout.columnHeadings.items.append(headings);
    layout.detail.items.append(fields);
}

// A total that names a detail field takes that field's column position and format.
void placeTotals(ReportLayout& layout)
{
    // Walks every band, although fromJson has already rejected totals in the detail band.
    for (LayoutBand* b : layout.bands()) {
        for (LayoutItem& it : b->items) {
            if ((it.kind != LayoutItem::Kind::Sum && it.kind != LayoutItem::Kind::Count) ||
                it.field.isEmpty())
                continue;
            const LayoutItem* f = nullptr;
            // The loop does not stop at a match, so if two detail fields share a name the last one
            // wins.
            for (const LayoutItem& d : layout.detail.items) {
                if (d.kind == LayoutItem::Kind::Field && d.name == it.field)
                    f = &d;
            }
            if (!f)
                throw ReportError(QStringLiteral("Report layout %1: total \"%2\" names no detail "
                                                 "field \"%3\"")
                                      .arg(layout.name, it.name, it.field));
            // Only a total left at full width is moved under its field; omitting x and w gives x 0
            // and a width within 0.01 mm of the content width. Such a total takes the field's
            // horizontal alignment and keeps its own vertical one. An explicitly placed total
            // stays put.
            if (it.rect.x() == 0 && it.rect.width() >= layout.contentWidth() - 0.01) {
                it.rect.setX(f->rect.x());
                it.rect.setWidth(f->rect.width());
                it.align =
                    (it.align & Qt::AlignVertical_Mask) | (f->align & Qt::AlignHorizontal_Mask);
            }
            // Sums without their own format inherit the field's; counts keep an empty format.
            if (it.format.isEmpty() && it.kind == LayoutItem::Kind::Sum)
                it.format = f->format;
        }
    }
}

} // namespace

QSizeF ReportLayout::paperSize() const
{
    switch (paper) {
    case PaperKind::A4Landscape:
        return {A4Long, A4Short};
    case PaperKind::Roll80:
        return {RollWidth, 0};
    case PaperKind::Custom:
        return customSize;
    // A4 portrait breaks out to the shared return below.
    case PaperKind::A4Portrait:
        break;
    }
    return {A4Short, A4Long};
}

// The order is report heading, page heading, column headings, group headings outer to inner,
// detail, group footers inner to outer, then the page and report footers. The pointers point into
// this layout's members and into groups, so they stay valid only while groups is not resized.
QList<LayoutBand*> ReportLayout::bands()
{
    QList<LayoutBand*> out{&reportHeading, &pageHeading, &columnHeadings};
    for (LayoutGroup& g : groups)
        out << &g.heading;
    out << &detail;
    for (qsizetype i = groups.size() - 1; i >= 0; --i)
        out << &groups[i].footer;
    out << &pageFooter << &reportFooter;
    return out;
}

// Reuses the non-const walk; the cast only collects pointers, and nothing is written through them.
QList<const LayoutBand*> ReportLayout::bands() const
{
    QList<const LayoutBand*> out;
    for (LayoutBand* b : const_cast<ReportLayout*>(this)->bands())
        out << b;
    return out;
}

// Collects every item whose name matches exactly (case-sensitive) across all bands, in band order;
// the list is empty when none match.
QList<LayoutItem*> ReportLayout::findItems(const QString& name)
{
    QList<LayoutItem*> out;
    for (LayoutBand* b : bands()) {
        for (LayoutItem& it : b->items) {
            if (it.name == name)
                out.append(&it);
        }
    }
    return out;
}

// Returns the first match in band order, so a name in the report heading shadows the same name in
// later bands.
LayoutItem* ReportLayout::findItem(const QString& name)
{
    for (LayoutBand* b : bands()) {
        for (LayoutItem& it : b->items) {
            if (it.name == name)
                return &it;
        }
    }
    return nullptr;
}

const LayoutItem* ReportLayout::findItem(const QString& name) const
{
    return const_cast<ReportLayout*>(this)->findItem(name);
}

ReportLayout ReportLayout::fromJson(const QByteArray& json, const QString& origin)
{
    Parser p;
    // The origin shows in messages until the layout's own name is known; an empty origin reads as
    // "(text)".
    p.origin = origin.isEmpty() ? QStringLiteral("(text)") : origin;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    // Broken JSON fails here, and so does valid JSON that is not an object, such as an array.
    if (doc.isNull() || !doc.isObject())
        p.fail(QStringLiteral("not a JSON object (%1 at offset %2)")
                   .arg(err.errorString())
                   .arg(err.offset));
    const QJsonObject root = doc.object();
    p.checkKeys(root, {"name", "title", "page", "font", "columns", "bands"},
                QStringLiteral("the layout"));

    ReportLayout layout;
    layout.name = root.value(QStringLiteral("name")).toString();
    if (layout.name.isEmpty())
        p.fail(QStringLiteral("the layout has no name"));
    // From here on, messages name the layout rather than the file.
    p.origin = layout.name;
    layout.title = root.value(QStringLiteral("title")).toString();

    // A missing "page" reads as an empty object, giving A4 portrait with the default margins.
    const QJsonObject page = root.value(QStringLiteral("page")).toObject();
    p.checkKeys(page, {"size", "orientation", "margins"}, QStringLiteral("page"));
    const QJsonValue sizeValue = page.value(QStringLiteral("size"));
    // For an array, toString falls back to "A4", but the array branch is tested first, so that
    // fallback never decides the paper.
    const QString size = sizeValue.toString(QStringLiteral("A4"));
    const QString orientation =
        page.value(QStringLiteral("orientation")).toString(QStringLiteral("portrait"));
    if (sizeValue.isArray()) {
        // [width, height] in millimetres: a label printer's own paper.
        const QJsonArray a = sizeValue.toArray();
        // The array must hold exactly two positive numbers; a non-number reads as 0 and fails.
        if (a.size() != 2 || a[0].toDouble() <= 0 || a[1].toDouble() <= 0)
            p.fail(QStringLiteral("a page size needs a positive width and height in mm"));
        layout.paper = PaperKind::Custom;
        layout.customSize = QSizeF(a[0].toDouble(), a[1].toDouble());
    } else if (size == QLatin1String("A4") && orientation == QLatin1String("portrait")) {
        layout.paper = PaperKind::A4Portrait;
    } else if (size == QLatin1String("A4") && orientation == QLatin1String("landscape")) {
        layout.paper = PaperKind::A4Landscape;
    } else if (size == QLatin1String("Roll80")) {
        layout.paper = PaperKind::Roll80;
        // Roll paper gets its own narrow margins, which an explicit "margins" below still
        // overrides. Orientation is not read for rolls or custom sizes.
        layout.margins = QMarginsF(4, 3, 4, 6);
    } else {
        // Reached by an unknown size and by A4 with an orientation other than portrait or
        // landscape.
        p.fail(QStringLiteral("unknown page size \"%1 %2\"").arg(size, orientation));
    }
    const QJsonValue m = page.value(QStringLiteral("margins"));
    // A single number sets all four margins, and an array gives left, top, right, bottom; any
    // other form keeps the paper's defaults.
    if (m.isDouble()) {
        const double v = m.toDouble();
        layout.margins = QMarginsF(v, v, v, v);
    } else if (m.isArray()) {
        const QJsonArray a = m.toArray();
        if (a.size() != 4)
            p.fail(QStringLiteral("margins need four values: left, top, right, bottom"));
        layout.margins =
            QMarginsF(a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble());
    }
    // Set before any band is parsed, since item() uses it for default widths.
    p.contentWidth = layout.contentWidth();

    // Only the keys present override the default family and size; bold and italic are not read
    // from the root font.
    const QJsonObject font = root.value(QStringLiteral("font")).toObject();
    if (font.contains(QStringLiteral("family")))
        layout.font.family = font.value(QStringLiteral("family")).toString();
    if (font.contains(QStringLiteral("size")))
        layout.font.size = font.value(QStringLiteral("size")).toDouble();

    const QJsonObject bands = root.value(QStringLiteral("bands")).toObject();
    p.checkKeys(bands,
                {"reportHeading", "pageHeading", "columnHeadings", "groups", "detail", "pageFooter",
                 "reportFooter"},
                QStringLiteral("bands"));
    layout.reportHeading =
        p.band(bands.value(QStringLiteral("reportHeading")), QStringLiteral("reportHeading"));
    layout.pageHeading =
        p.band(bands.value(QStringLiteral("pageHeading")), QStringLiteral("pageHeading"));
    layout.columnHeadings =
        p.band(bands.value(QStringLiteral("columnHeadings")), QStringLiteral("columnHeadings"), 7);
    layout.detail = p.band(bands.value(QStringLiteral("detail")), QStringLiteral("detail"), 5.5);
    layout.pageFooter =
        p.band(bands.value(QStringLiteral("pageFooter")), QStringLiteral("pageFooter"));
    layout.reportFooter =
        p.band(bands.value(QStringLiteral("reportFooter")), QStringLiteral("reportFooter"));

    const QJsonArray groups = bands.value(QStringLiteral("groups")).toArray();
    // At most two group levels, outer first; a third fails.
    if (groups.size() > 2)
        p.fail(QStringLiteral("at most two group levels are supported"));
    for (int i = 0; i < groups.size(); ++i) {
        const QString where = QStringLiteral("group %1").arg(i + 1);
        const QJsonObject g = groups.at(i).toObject();
        p.checkKeys(g, {"column", "heading", "footer", "newPage", "repeatHeading"}, where);
        LayoutGroup group;
        group.column = g.value(QStringLiteral("column")).toString();
        if (group.column.isEmpty())
            p.fail(QStringLiteral("%1 has no column").arg(where));
        group.heading =
            p.band(g.value(QStringLiteral("heading")), where + QStringLiteral(" heading"));
        group.footer = p.band(g.value(QStringLiteral("footer")), where + QStringLiteral(" footer"));
        group.newPage = g.value(QStringLiteral("newPage")).toBool(false);
        group.repeatHeading = g.value(QStringLiteral("repeatHeading")).toBool(false);
        // A field in a group heading or footer shows the group's column unless it names another.
        for (LayoutBand* b : {&group.heading, &group.footer}) {
            for (LayoutItem& it : b->items) {
                if (it.kind == LayoutItem::Kind::Field && it.column.isEmpty())
                    it.column = group.column;
            }
        }
        layout.groups.append(group);
    }

    // Expanded after the bands are read, so a declared column-headings or detail band keeps its
    // height and gains the generated items. This also lets "columns" alone supply the detail band
    // the next check demands.
    if (root.contains(QStringLiteral("columns")))
        expandColumns(p, layout, root.value(QStringLiteral("columns")).toArray());
    if (!layout.detail.present)
        p.fail(QStringLiteral("the layout has no detail band"));
    // Only detail fields may bind by position; a field in any other band without a column fails.
    for (const LayoutBand* b : layout.bands()) {
        if (b == &layout.detail)
            continue;
        for (const LayoutItem& it : b->items) {
            if (it.kind == LayoutItem::Kind::Field && it.column.isEmpty())
                p.fail(QStringLiteral("field \"%1\" outside the detail band names no column")
                           .arg(it.name));
        }
    }
    // Totals in the detail band fail here, before placeTotals runs.
    for (const LayoutItem& it : layout.detail.items) {
        if (it.kind == LayoutItem::Kind::Sum || it.kind == LayoutItem::Kind::Count)
            p.fail(QStringLiteral("total \"%1\" in the detail band; totals belong in headings "
                                  "and footers")
                       .arg(it.name));
    }
    // Runs last, so that totals can see every detail field, generated ones included.
    placeTotals(layout);
    return layout;
}

ReportLayout ReportLayout::fromFile(const QString& path)
{
    QFile f(path);
    // A file or resource that cannot be opened fails with its path and the device's error text;
    // the path also becomes the origin for JSON errors.
    if (!f.open(QIODevice::ReadOnly))
        throw ReportError(
            QStringLiteral("Report layout %1 cannot be read: %2").arg(path, f.errorString()));
    return fromJson(f.readAll(), path);
}

} // namespace wdx
