#include "ReportPages.h"

#include <QSet>

namespace wdx {

QStringList ReportPage::texts(std::optional<BandKind> band, const QString& name) const
{
    QStringList out;
    for (const PageElement& e : elements) {
        if (e.kind != PageElement::Kind::Text || (band && e.band != *band) ||
            (!name.isEmpty() && e.name != name))
            continue;
        out.append(e.text);
    }
    return out;
}

const PageElement* ReportPage::find(const QString& name) const
{
    for (const PageElement& e : elements) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

int ReportPage::detailRows() const
{
    QSet<int> rows;
    for (const PageElement& e : elements) {
        if (e.band == BandKind::Detail)
            rows.insert(e.row);
    }
    return int(rows.size());
}

} // namespace wdx
