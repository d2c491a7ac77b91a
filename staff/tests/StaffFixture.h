#pragma once

#include "Database.h"
#include "Session.h"
#include "StaffService.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

namespace wdx::test {

// Departments 1 "Medicine", 2 "Surgery", 3 "Children"; category 1 "Medical" with type 1
// "Doctors" and designations 1 "Consultant", 2 "Medical Officer"; category 2 "Office" with
// type 2 "Clerical" and designation 3 "Accountant"; duty types 1 "Morning", 2 "Evening".
inline void addStaffMasters(Database& db)
{
    db.exec("insert into Departments (DepID, DepName) values (1, 'Medicine'), (2, 'Surgery'),"
            " (3, 'Children')");
    db.exec("insert into StaffCateg (CID, CategName) values (1, 'Medical'), (2, 'Office')");
    db.exec("insert into StaffType (TypID, CID, TypeName) values (1, 1, 'Doctors'),"
            " (2, 2, 'Clerical')");
    db.exec("insert into Designations (DgID, CID, TypID, Designation) values"
            " (1, 1, 1, 'Consultant'), (2, 1, 1, 'Medical Officer'), (3, 2, 2, 'Accountant')");
    db.exec("insert into DutyType (DtyID, DutyName) values (1, 'Morning'), (2, 'Evening')");
}

// A complete doctor of department 1, not yet saved.
inline StaffRecord doctorRecord(const QString& name = QStringLiteral("Sara Malik"))
{
    StaffRecord r;
    r.empName = name;
    r.fname = QStringLiteral("Ahmed Malik");
    r.cnic = QStringLiteral("35202-1234567-1");
    r.gender = QStringLiteral("Female");
    r.dob = QDate(1980, 4, 12);
    r.contactNo1 = QStringLiteral("0300-1112223");
    r.address = QStringLiteral("12 Canal Road, Lahore");
    r.bps = 18;
    r.depId = 1;
    r.cid = 1;
    r.typId = 1;
    r.dgId = 1;
    r.dtyId = 1;
    r.doh = QDate(2015, 7, 1);
    r.academic = QStringLiteral("F.Sc.");
    r.prof = QStringLiteral("MBBS, FCPS");
    r.specs = QStringLiteral("Cardiology");
    return r;
}

// A portrait picture as PNG bytes, padded with trailing bytes to exactly `size` when given
// (readers stop at the image's end, so the padding keeps it a picture).
inline QByteArray picturePng(int width = 60, int height = 80, int size = 0)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(QColor(70, 110, 160));
    QPainter p(&img);
    p.setBrush(QColor(240, 210, 180));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(width * 0.25, height * 0.12, width * 0.5, height * 0.4));
    p.setBrush(QColor(235, 235, 240));
    p.drawRoundedRect(QRectF(width * 0.12, height * 0.58, width * 0.76, height * 0.5), 8, 8);
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    if (size > bytes.size()) {
        QByteArray pad(size - bytes.size(), '\0');
        for (int i = 0; i < pad.size(); ++i)
            pad[i] = char(i * 7);
        bytes += pad;
    }
    return bytes;
}

} // namespace wdx::test
