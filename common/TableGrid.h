#pragma once

#include <QStringList>

class QTableWidget;
class QWidget;

namespace wdx {

// A read-only grid of whole rows under the given headings: one row selected at a time, no row
// numbers, the last column taking the spare width.
QTableWidget* tableGrid(const QString& objectName, const QStringList& captions, QWidget* parent);

} // namespace wdx
