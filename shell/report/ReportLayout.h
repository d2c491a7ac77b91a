#pragma once

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <stdexcept>

#include "Barcode.h"

namespace wdx {

// A report that cannot be loaded, bound or printed. The calling screen shows text().
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text)
    {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

struct ReportFont {
    QString family;  // empty: the layout's default family
    double size = 0; // points; 0: the layout's default size
    bool bold = false;
    bool italic = false;
};

enum class PaperKind {
    A4Portrait,
    A4Landscape,
    Roll80, // 80 mm thermal roll: one page exactly as long as its content
    Custom, // a size of its own in millimetres (label printers)
};

// One control of a band. Positions are millimetres from the band's top-left corner inside the
// page margins; a line runs from (x, y) to (x + w, y + h).
struct LayoutItem {
    enum class Kind {
        Label,
        Field,
        Image,
        Line,
        Box,
        Sum,
        Count,
        PageNumber,
        PrintDate,
        Barcode,
    };
    Kind kind = Kind::Label;
    QString name;
    QRectF rect;
    QString text;   // label caption; page-number template with {page} and {pages}
    QString column; // field or total: the data column by name (fields bind by order otherwise)
    QString field;  // total: the detail field whose column it adds up
    QString format; // "0", "0.00", "#,##0.00", "dd-MMM-yyyy", ...
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    ReportFont font;
    bool wrap = false; // break long text into lines; the band grows to fit
    // A heading never loses its text: too long for its box, it prints smaller (down to a floor)
    // and then on a second line, where other texts are cut with an ellipsis. The hospital
    // heading labels always fit; any other item asks for it with "fit".
    bool fit = false;
    QColor color = Qt::black;
    QColor fill;            // boxes: background; invalid = none
    double lineWidth = 0.2; // millimetres; 0 = no border on boxes
    bool visible = true;
    // Barcodes: the data comes from `column` or `text`; bars are `module` millimetres wide and
    // never stretched to the box; `hrt` prints the data under the bars.
    Symbology symbology = Symbology::Code128;
    double module = 0.25;
    bool hrt = false;

    bool showsText() const
    {
        return kind != Kind::Image && kind != Kind::Line && kind != Kind::Box &&
               kind != Kind::Barcode;
    }
};

struct LayoutBand {
    bool present = false;
    double height = 0;       // millimetres; wrapped text can make a printed band taller
    QColor alternateFill;    // detail: a light background under every second row
    bool onFirstPage = true; // page heading: false leaves page 1 to the report heading
    QList<LayoutItem> items;
};

// A level of grouping: rows with equal values of `column` (and of every outer level) form a group.
struct LayoutGroup {
    QString column;
    LayoutBand heading;
    LayoutBand footer;
    bool newPage = false;       // every group after the first starts a page
    bool repeatHeading = false; // print the heading again on a page where the group continues
};

struct ReportLayout {
    QString name;
    QString title;
    PaperKind paper = PaperKind::A4Portrait;
    QMarginsF margins{12, 10, 12, 10}; // millimetres
    QSizeF customSize;                 // PaperKind::Custom: width and height in millimetres
    ReportFont font{QStringLiteral("Liberation Sans"), 9, false, false};

    LayoutBand reportHeading;
    LayoutBand pageHeading;
    LayoutBand columnHeadings;
    QList<LayoutGroup> groups; // outer level first, at most two
    LayoutBand detail;
    LayoutBand pageFooter;
    LayoutBand reportFooter;

    // Paper size in millimetres; a roll's length is decided when the report is rendered.
    QSizeF paperSize() const;
    double contentWidth() const { return paperSize().width() - margins.left() - margins.right(); }

    // Every band, in the order they are declared (for lookups by item name).
    QList<LayoutBand*> bands();
    QList<const LayoutBand*> bands() const;
    // Items are addressed by name; a name may appear in several bands (the hospital name in the
    // report heading and again in the running page heading) and then means all of them.
    QList<LayoutItem*> findItems(const QString& name);
    LayoutItem* findItem(const QString& name);
    const LayoutItem* findItem(const QString& name) const;

    // Parses the JSON form of a layout; throws ReportError naming what is wrong.
    static ReportLayout fromJson(const QByteArray& json, const QString& origin = {});
    // Reads a layout from a file or Qt resource (":/reports/rptX.json").
    static ReportLayout fromFile(const QString& path);
};

} // namespace wdx
