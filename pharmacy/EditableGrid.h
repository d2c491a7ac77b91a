#pragma once

#include "ListQuery.h"
#include "Problem.h"

#include <QTableWidget>
#include <functional>
#include <optional>

namespace wdx {

class Database;

// A list grid whose named columns accept typing and write each changed cell at once through
// `write` (row key = the value of the key column); a refused value is shown and put back.
// Enter moves to the next column.
class EditableGrid : public QTableWidget {
    Q_OBJECT
public:
    using Writer = std::function<std::optional<Problem>(const QString& key, const QString& column,
                                                        const QString& value)>;
    explicit EditableGrid(const QString& objectName, QWidget* parent = nullptr);

    void setEditable(const QString& keyColumn, const QStringList& columns, Writer write);
    void setEditingAllowed(bool allowed) { m_allowed = allowed; }
    // Fills from the query; returns the number of rows.
    int fill(Database& db, const ListQuery& query);
    QString value(int row, const QString& column) const;

signals:
    // A typed value was refused: the owner refills the grid to show the stored values.
    void refused();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void cellChangedByUser(QTableWidgetItem* item);
    QString m_key;
    QStringList m_editable;
    Writer m_write;
    bool m_allowed = true;
    bool m_filling = false;
};

} // namespace wdx
