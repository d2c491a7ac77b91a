#pragma once

#include <QString>
#include <QVariantList>

namespace wdx {

// A query with its bound values, as a screen fills a grid and a report prints it.
struct ListQuery {
    QString sql;
    QVariantList params;
};

} // namespace wdx
