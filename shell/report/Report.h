#pragma once

#include "ReportData.h"
#include "ReportLayout.h"
#include "ReportPages.h"

#include <QDateTime>
#include <QHash>
#include <QImage>

namespace wdx {

// One report about to be printed: its layout plus what the caller set on it (label captions,
// hidden items, pictures). A layout is loaded afresh for every printout, so captions set for
// one patient never leak into the next slip.
class Report {
public:
    explicit Report(ReportLayout layout) : m_layout(std::move(layout)) {}
    // Loads ":/reports/<name>.json" (or any file path ending in .json); throws ReportError.
    static Report load(const QString& nameOrPath);

    const ReportLayout& layout() const { return m_layout; }
    QString name() const { return m_layout.name; }

    // Labels (and barcodes that print a text) are addressed by name in any band. False (and nothing
    // changes) when the layout has no such item: a misspelt name in a caller is a bug the tests
    // should see.
    bool setCaption(const QString& name, const QString& text);
    QString caption(const QString& name) const;
    bool setVisible(const QString& name, bool visible);
    bool setImage(const QString& name, const QImage& image);
    QImage image(const QString& name) const { return m_images.value(name); }

    struct Options {
        QDateTime printedAt; // invalid: now
    };
    // Binds the layout to the rows and lays out every page. Throws ReportError when a field
    // cannot be bound (more fields than columns, a named column the rows lack).
    ReportPages render(const ReportData& data, const Options& options) const;
    ReportPages render(const ReportData& data) const { return render(data, Options{}); }

private:
    ReportLayout m_layout;
    QHash<QString, QImage> m_images;
};

} // namespace wdx
