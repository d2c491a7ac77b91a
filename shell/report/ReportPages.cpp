/*
 * Answers queries about laid-out pages and keeps pages that have been read. texts and find scan a
 * page's elements in printing order. ReportPageList holds one slot per page in a mutex-guarded
 * store shared by its copies: at fills a slot once and returns the kept page, while page copies a
 * kept page or makes a fresh one without keeping it.
 */
#include "ReportPages.h"

#include <QMutex>
#include <QSet>

#include <vector>

namespace wdx {

QStringList ReportPage::texts(std::optional<BandKind> band, const QString& name) const
{
    // Only Text elements count. An empty band means any band, and an empty name means any name.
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

struct ReportPageList::Kept {
    QMutex mutex;
    std::vector<std::unique_ptr<const ReportPage>> pages;
};

ReportPageList::ReportPageList(std::shared_ptr<const ReportPageMaker> maker)
    : m_maker(std::move(maker)), m_kept(std::make_shared<Kept>())
{
    // The number of slots is fixed here from the maker's count.
    m_kept->pages.resize(size_t(size()));
}

const ReportPage& ReportPageList::at(qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < size());
    // The lock is held while the page is made, so two threads asking for the same page make it
    // only once. The kept page stays in place until the last copy of the list is gone.
    const QMutexLocker lock(&m_kept->mutex);
    auto& kept = m_kept->pages.at(size_t(index));
    if (!kept)
        kept = std::make_unique<const ReportPage>(m_maker->make(int(index)));
    return *kept;
}

ReportPage ReportPageList::page(qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < size());
    {
        const QMutexLocker lock(&m_kept->mutex);
        if (const auto& kept = m_kept->pages.at(size_t(index)))
            return *kept;
    }
    // The lock is already released here, so a fresh layout does not block readers of other pages.
    return m_maker->make(int(index));
}

int ReportPage::detailRows() const
{
    // Each element of a data row carries that row's number, so three detail rows of four fields
    // each give 3.
    QSet<int> rows;
    for (const PageElement& e : elements) {
        if (e.band == BandKind::Detail)
            rows.insert(e.row);
    }
    return int(rows.size());
}

} // namespace wdx
