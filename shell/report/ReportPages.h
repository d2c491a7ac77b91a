#pragma once

#include "ReportLayout.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <iterator>
#include <memory>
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
    enum class Kind { Text, Line, Box, Image, Bars };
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
    QList<QRectF> bars; // Bars: filled rectangles of a barcode, in millimetres on the page;
                        // `text` holds the encoded data
};

struct ReportPage {
    QList<PageElement> elements;

    // Texts of the page, in printing order, optionally only of one band and/or item name.
    QStringList texts(std::optional<BandKind> band = {}, const QString& name = {}) const;
    const PageElement* find(const QString& name) const; // first element with that item name
    int detailRows() const;                             // distinct data rows printed on the page
};

// Lays out one page's elements when they are asked for; the report engine gives one to the
// pages it has broken.
class ReportPageMaker {
public:
    virtual ~ReportPageMaker() = default;
    virtual int count() const = 0;
    virtual ReportPage make(int index) const = 0;
};

// The pages of a report as a read-only list. Where the pages break and how many there are is
// known from the start; a page's elements are laid out the first time the page is read through
// this list and kept from then on. The printer and the PDF writer go through page() instead,
// which keeps nothing, so a long report never holds all its pages at once.
class ReportPageList {
public:
    ReportPageList() = default;
    explicit ReportPageList(std::shared_ptr<const ReportPageMaker> maker);

    qsizetype size() const { return m_maker ? m_maker->count() : 0; }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    const ReportPage& at(qsizetype index) const;
    const ReportPage& operator[](qsizetype index) const { return at(index); }
    const ReportPage& first() const { return at(0); }
    const ReportPage& last() const { return at(size() - 1); }
    // A page laid out afresh (or a copy of the kept one); nothing is kept.
    ReportPage page(qsizetype index) const;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ReportPage;
        using difference_type = qsizetype;
        using pointer = const ReportPage*;
        using reference = const ReportPage&;
        const_iterator(const ReportPageList* list, qsizetype index) : m_list(list), m_index(index)
        {}
        const ReportPage& operator*() const { return m_list->at(m_index); }
        const ReportPage* operator->() const { return &m_list->at(m_index); }
        const_iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return m_index == o.m_index; }
        bool operator!=(const const_iterator& o) const { return m_index != o.m_index; }

    private:
        const ReportPageList* m_list;
        qsizetype m_index;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    struct Kept;
    std::shared_ptr<const ReportPageMaker> m_maker;
    std::shared_ptr<Kept> m_kept; // shared by copies: a page is laid out once
};

// The rendered report: what the preview, the printer and the PDF all paint.
struct ReportPages {
    QString name;
    QString title;
    QSizeF paperSize; // millimetres; a thermal roll's length is its content's
    bool roll = false;
    bool custom = false; // a label's own paper size rather than A4
    ReportPageList pages;

    int count() const { return int(pages.size()); }
    ReportPage page(int index) const { return pages.page(index); }
};

} // namespace wdx
