#pragma once

#include <QFrame>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace wdx {

// The search list of the stock document screens: a "Name:" box and the rows found for it.
// Typing searches again; Down enters the rows; Enter picks the highlighted row; Escape closes.
// With a generic search set, F7 on a row lists the items of the same generic name. Ctrl+F and
// Ctrl+Delete ask the screen to edit or delete its line of the highlighted item.
class SearchPanel : public QFrame {
    Q_OBJECT
public:
    using Search = std::function<QList<QVariantMap>(const QString&)>;

    SearchPanel(const QString& objectName, const QStringList& captions, const QStringList& keys,
                Search search, QWidget* parent = nullptr);

    // Lists of the same generic name on F7 (by the highlighted row's Code); `counted` shows
    // "Records : " and the count.
    void setGenericSearch(Search generic, bool counted);
    // Shows the panel with the rows found for `text`.
    void open(const QString& text);
    const QList<QVariantMap>& rows() const { return m_rows; }
    QTableWidget* grid() const { return m_grid; }
    QLineEdit* nameField() const { return m_name; }
    // Enter in a code field: false when nothing is found for `text`. Otherwise `chosen` is the
    // row to take when the text names one item (its code, or the only name found); when several
    // are found the list opens on them and `chosen` stays empty.
    bool lookUp(const QString& text, QVariantMap& chosen);
    // Picks row `row` as Enter would.
    void pick(int row);

signals:
    void picked(const QVariantMap& row);
    void editRequested(const QString& code);
    void deleteRequested(const QString& code);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(const QList<QVariantMap>& rows, bool counted);
    QString currentCode() const;

    QStringList m_keys;
    Search m_search, m_generic;
    bool m_counted = false;
    QList<QVariantMap> m_rows;
    QLineEdit* m_name;
    QTableWidget* m_grid;
    QLabel* m_count;
};

} // namespace wdx
