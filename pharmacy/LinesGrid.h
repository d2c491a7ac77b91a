#pragma once

#include <QStringList>
#include <QTableWidget>
#include <QVariantMap>

class QLineEdit;

namespace wdx {

// The lines grid of a stock document screen: the newest line on top, the first entered at the
// bottom with number 1, at least 14 rows shown. Delete on a row and a double-click ask the
// screen to delete or edit that line; Ctrl+F and Ctrl+Delete typed in the screen's Code field
// ask the same for the first line with the typed code (see watchCodeField).
class LinesGrid : public QTableWidget {
    Q_OBJECT
public:
    // `keys` name the line values shown under `captions`; the first column is the line number.
    LinesGrid(const QString& objectName, const QStringList& captions, const QStringList& keys,
              QWidget* parent = nullptr);

    // Shows the lines given in entry order (sno 1 first).
    void setLines(const QList<QVariantMap>& lines);
    const QList<QVariantMap>& lines() const { return m_lines; }
    // The line number of the first line entered with this code, 0 when none.
    int lineOfCode(const QString& code) const;
    bool hasLine(int sno) const;
    QVariantMap line(int sno) const;
    // The sum of one column of every line.
    double sum(const QString& key) const;
    // Ctrl+F / Ctrl+Delete in `code` emit editRequested / deleteRequested for that code's line.
    void watchCodeField(QLineEdit* code);

signals:
    void editRequested(int sno);
    void deleteRequested(int sno, bool fromCodeField);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int snoAt(int row) const;
    QStringList m_keys;
    QList<QVariantMap> m_lines;
    QLineEdit* m_code = nullptr;
};

} // namespace wdx
