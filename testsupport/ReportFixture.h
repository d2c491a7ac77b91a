#pragma once

#include "ReportPages.h"
#include "ReportText.h"
#include "Session.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace wdx::test {

// The hospital's logo where reports look for it: a blue square with a white cross.
inline void placeLogo(const Session& s)
{
    QImage logo(220, 220, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1f, 0x5f, 0x9f));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, 220, 220), 34, 34);
    p.setBrush(Qt::white);
    p.drawRect(85, 30, 50, 160);
    p.drawRect(30, 85, 160, 50);
    p.end();
    QDir().mkpath(s.SettingsPath + "Mono");
    logo.save(s.SettingsPath + "Mono/WDXMonoB.jpg", "JPG", 92);
}

// Every printing of the item (the hospital's name in the report heading and again in a running
// heading) shows the whole text inside its box, on one line or, once the smallest size is too
// wide, wrapped within the box's grown height. Holds whatever fonts the machine has.
inline void verifyWholeInBox(const ReportPage& page, const QString& item, const QString& text)
{
    int seen = 0;
    for (const PageElement& e : page.elements) {
        if (e.name != item || e.kind != PageElement::Kind::Text)
            continue;
        ++seen;
        QCOMPARE(e.text, text);
        if (e.wrap)
            QVERIFY2(reporttext::wrappedHeight(e.font, text, e.rect.width()) <=
                         e.rect.height() + 1e-6,
                     qPrintable(item));
        else
            QVERIFY2(reporttext::textWidth(e.font, text) <= e.rect.width() + 1e-6,
                     qPrintable(QStringLiteral("%1: %2 mm of text in %3 mm")
                                    .arg(item)
                                    .arg(reporttext::textWidth(e.font, text))
                                    .arg(e.rect.width())));
    }
    QVERIFY2(seen > 0, qPrintable(item + QStringLiteral(" is not printed")));
}

} // namespace wdx::test
