#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <optional>

namespace wdx {

// The one clock every service reads for "today" and "now". It follows the system time unless a
// tool or a test sets it: the demonstration hospital writes two weeks of days through the same
// services the counters use, and a test pins the day it is about.
namespace Clock {

QDate today();
QTime now();
QDateTime current();
// "HH:mm:ss", as times are stored.
QString timeText();

// From here on the clock reads this moment (and stands still) until it is set again or freed.
void set(const QDateTime& moment);
void set(const QDate& day, const QTime& time);
// Back to the system time.
void follow();
bool isSet();

// Document keys come from a generator seeded here instead of the system's, so that the same
// seed writes the same keys; 0 returns to the system's generator.
void seedKeys(quint64 seed);
// The next value below bound from the key generator in force.
quint32 keyBounded(quint32 bound);

} // namespace Clock

} // namespace wdx
