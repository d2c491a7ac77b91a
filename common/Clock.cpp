/*
 * Gives every caller one clock and one source of random document keys, each replaceable at run
 * time. A static optional moment, reached through fixed(), is returned by every reading while it
 * is set; otherwise the system time is returned. A static optional generator, seeded through
 * seedKeys, answers keyBounded; otherwise the system generator does.
 */
#include "Clock.h"

#include <QRandomGenerator>

namespace wdx::Clock {

namespace {

std::optional<QDateTime>& fixed()
{
    static std::optional<QDateTime> moment;
    return moment;
}

std::optional<QRandomGenerator>& keyGenerator()
{
    static std::optional<QRandomGenerator> generator;
    return generator;
}

} // namespace

QDateTime current()
{
    return fixed() ? *fixed() : QDateTime::currentDateTime();
}

QDate today()
{
    return current().date();
}

QTime now()
{
    return current().time();
}

QString timeText()
{
    return now().toString(QStringLiteral("HH:mm:ss"));
}

void set(const QDateTime& moment)
{
    fixed() = moment;
}

void set(const QDate& day, const QTime& time)
{
    fixed() = QDateTime(day, time);
}

void follow()
{
    fixed().reset();
}

bool isSet()
{
    return fixed().has_value();
}

void seedKeys(quint64 seed)
{
    // Seed 0 cannot be used as a real seed; it clears the seeded generator, so keys come from the
    // system generator again.
    if (seed == 0)
        keyGenerator().reset();
    else
        keyGenerator().emplace(seed);
}

quint32 keyBounded(quint32 bound)
{
    if (keyGenerator())
        return keyGenerator()->bounded(bound);
    return QRandomGenerator::system()->bounded(bound);
}

} // namespace wdx::Clock
