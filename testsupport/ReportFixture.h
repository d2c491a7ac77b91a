#pragma once

#include "Session.h"

#include <QDir>
#include <QImage>
#include <QPainter>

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

} // namespace wdx::test
