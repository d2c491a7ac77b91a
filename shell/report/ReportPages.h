#pragma once

#include "ReportLayout.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

namespace wdx {

// Where a printed element came from, so tests can ask for "the detail rows of page 3".
enum class BandKind {
    ReportHeading,
    PageHeading,
    ColumnHeadings,
    GroupHeading,
    Detail,
    GroupFooter,
    PageFooter,
    ReportFooter,
    Shading, // the alternate-row background
};

// One positioned thing on a page, in millimetres from the paper's top-left corner.
struct PageElement {
    enum class Kind { Text, Line, Box, Image };
    Kind kind = Kind::Text;
    BandKind band = BandKind::Detail;
    int level = 0;         // group level (1 outer, 2 inner) of group headings and footers
    int row = -1;          // data row of detail elements
    bool repeated = false; // a group heading printed again at the top of a continued page
    QString name;          // the layout item's name
    QRectF rect;           // a line runs from topLeft to bottomRight
    QString text;
    ReportFont font; // resolved: family and size always set
    Qt::Alignment align;
    bool wrap = false;
    QColor color = Qt::black;
    QColor fill;
    double lineWidth = 0.2;
    QImage image;
};

struct ReportPage {
    QList<PageElement> elements;

    // Texts of the page, in printing order, optionally only of one band and/or item name.
    QStringList texts(std::optional<BandKind> band = {}, const QString& name = {}) const;
    const PageElement* find(const QString& name) const; // first element with that item name
    int detailRows() const;                             // distinct data rows printed on the page
};

// The rendered report: what the preview, the printer and the PDF all paint.
struct ReportPages {
    QString name;
    QString title;
    QSizeF paperSize; // millimetres; a thermal roll's length is its content's
    bool roll = false;
    QList<ReportPage> pages;

    int count() const { return int(pages.size()); }
};

} // namespace wdx
