/*
 * Loads a report layout by bare name or by path, and lets the caller change named items before
 * rendering. Captions and visibility change every item that carries the name. caption reads the
 * first such item in band order. An image is stored in the report's own map only when the first
 * item found with that name is an image.
 */
#include "Report.h"

namespace wdx {

Report Report::load(const QString& nameOrPath)
{
    // The suffix test is case-sensitive, so "rptX" becomes ":/reports/rptX.json" while a path
    // ending in ".json" is used as given.
    const QString path = nameOrPath.endsWith(QLatin1String(".json"))
                             ? nameOrPath
                             : QStringLiteral(":/reports/%1.json").arg(nameOrPath);
    return Report(ReportLayout::fromFile(path));
}

bool Report::setCaption(const QString& name, const QString& text)
{
    bool found = false;
    for (LayoutItem* it : m_layout.findItems(name)) {
        if (it->kind == LayoutItem::Kind::Label || it->kind == LayoutItem::Kind::Barcode) {
            it->text = text;
            found = true;
        }
    }
    return found;
}

QString Report::caption(const QString& name) const
{
    const LayoutItem* it = m_layout.findItem(name);
    return it ? it->text : QString();
}

bool Report::setVisible(const QString& name, bool visible)
{
    const QList<LayoutItem*> items = m_layout.findItems(name);
    for (LayoutItem* it : items)
        it->visible = visible;
    return !items.isEmpty();
}

bool Report::setImage(const QString& name, const QImage& image)
{
    const LayoutItem* it = m_layout.findItem(name);
    if (!it || it->kind != LayoutItem::Kind::Image)
        return false;
    m_images.insert(name, image);
    return true;
}

} // namespace wdx
