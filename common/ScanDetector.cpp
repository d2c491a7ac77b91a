/*
 * Separates scanner input from typing by timing. ScanDetector collects a burst of characters, each
 * within Gap milliseconds of the last. ScanFilter feeds it the key presses of the watched line
 * edits and remembers what the box held when a burst began. When an Enter closes a long enough
 * burst, the filter puts that text back into the box, swallows the Enter and passes the burst to
 * the handler.
 */
#include "ScanDetector.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace wdx {

bool ScanDetector::key(const QString& text, qint64 ms)
{
    // A key starts a fresh burst when there was no earlier key, when the gap is too long, or when
    // the time goes backwards. Keys at 100, 110, 125 and 140 form one burst; a key at 200 starts
    // another.
    const bool fresh = m_last < 0 || ms - m_last > Gap || ms < m_last;
    if (fresh)
        m_burst.clear();
    m_burst += text;
    m_last = ms;
    return fresh;
}

QString ScanDetector::enter(qint64 ms)
{
    QString scanned;
    // Following the keys above, "ABCD" with Enter at 160 is a scan. Enter at 200, or after only
    // three characters, returns empty.
    if (m_last >= 0 && ms >= m_last && ms - m_last <= Gap && m_burst.size() >= MinLength)
        scanned = m_burst;
    reset();
    return scanned;
}

void ScanDetector::reset()
{
    m_burst.clear();
    m_last = -1;
}

namespace {
std::function<qint64()>& clockSource()
{
    // A single clock shared by every ScanFilter; setClock replaces it for all of them.
    static std::function<qint64()> clock;
    return clock;
}
} // namespace

void ScanFilter::setClock(std::function<qint64()> clock)
{
    clockSource() = std::move(clock);
}

ScanFilter::ScanFilter(const QList<QLineEdit*>& boxes, Handler onScan, QObject* parent)
    : QObject(parent), m_onScan(std::move(onScan))
{
    for (QLineEdit* box : boxes)
        box->installEventFilter(this);
}

bool ScanFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* box = qobject_cast<QLineEdit*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    qint64 ms = qint64(key->timestamp());
    if (ms == 0 && clockSource())
        ms = clockSource()();
    // The box check also covers filters installed on anything but a QLineEdit.
    if (!box || ms == 0) {
        // No time to judge by: a person typing.
        m_detector.reset();
        return QObject::eventFilter(watched, event);
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter) {
        const QString scanned = m_detector.enter(ms);
        if (scanned.isEmpty() || !m_box)
            return QObject::eventFilter(watched, event);
        // A barcode never becomes a quantity or a price: the box gets back what it held.
        m_box->setText(m_before);
        // The cursor is clamped because the old position may lie beyond the restored text.
        m_box->setCursorPosition(std::min(m_cursor, int(m_before.size())));
        // Cleared so that a later Enter without a new burst cannot restore the box a second time.
        m_box = nullptr;
        m_onScan(scanned);
        return true;
    }
    const QString text = key->text();
    // Non-printing keys and Ctrl or Alt shortcuts end the burst, and the key still reaches the
    // box.
    if (text.isEmpty() || !text.at(0).isPrint() ||
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        m_detector.reset();
        return QObject::eventFilter(watched, event);
    }
    // A burst moving to another box starts afresh there.
    if (m_box != box)
        m_detector.reset();
    if (m_detector.key(text, ms)) {
        // The box as it was before this burst.
        m_box = box;
        m_before = box->text();
        m_cursor = box->cursorPosition();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace wdx
