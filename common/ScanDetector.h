#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QLineEdit;

namespace wdx {

// Tells a barcode scanner from a person at the keyboard. A scanner types like a keyboard, only
// faster than anyone: at least MinLength characters, each within Gap milliseconds of the one
// before, then Enter within Gap milliseconds. Anything slower is typing.
class ScanDetector {
public:
    static constexpr int MinLength = 4;
    static constexpr qint64 Gap = 30;

    // A printable character at `ms`. True when it starts a new burst: what the box held before
    // it is what a scan would give back.
    bool key(const QString& text, qint64 ms);
    // Enter at `ms`: the scanned text when a scan ends here, empty when it is typing. The burst
    // ends either way.
    QString enter(qint64 ms);
    // Any other key ends the burst.
    void reset();

private:
    QString m_burst;
    qint64 m_last = -1;
};

// Watches the boxes of one line entry for scans (installed as their event filter). Keys reach
// the boxes as usual; when Enter closes a scan, the box it landed in gets back what it held
// before the scan, the Enter goes no further and `onScan` gets the scanned text.
class ScanFilter : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QString& scanned)>;
    ScanFilter(const QList<QLineEdit*>& boxes, Handler onScan, QObject* parent);

    // Milliseconds of a key event without a time of its own: none (0) means typing. Tests and
    // platforms that stamp no time go through here.
    static void setClock(std::function<qint64()> clock);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ScanDetector m_detector;
    Handler m_onScan;
    QPointer<QLineEdit> m_box; // where the burst landed
    QString m_before;          // what that box held before it
    int m_cursor = 0;
};

} // namespace wdx
