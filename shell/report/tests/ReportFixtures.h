/*
 * Shared fixtures for the report tests: a drawn logo, both as an image and as JPEG bytes, sample
 * hospital details written into a Session, deterministic ReportData for the grouped charges layout
 * and the receipt layout, and the captions a receipt names. The data builders derive every cell
 * from counters with modular arithmetic. The same arguments therefore always give the same rows,
 * and tests can recompute expected totals and sequences from them.
 */
#pragma once

#include "Format.h"
#include "Report.h"
#include "Session.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace wdx::test {

// A small logo: a rounded blue square with a white cross, as hospitals often use.
inline QImage sampleLogo()
{
    // ARGB filled transparent so only the rounded square and the cross are opaque; the 240 x 220
    // pixel size is what the heading test compares against.
    QImage img(240, 220, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The 220-wide square starts at x = 10, leaving 10 transparent pixels at each side of the
    // 240-wide image.
    path.addRoundedRect(QRectF(10, 0, 220, 220), 36, 36);
    p.fillPath(path, QColor(0x1f, 0x5f, 0x9f));
    p.fillRect(QRectF(95, 35, 50, 150), Qt::white);
    p.fillRect(QRectF(45, 85, 150, 50), Qt::white);
    p.end();
    return img;
}

// JPEG carries no alpha channel, so the logo is first drawn over a white RGB32 image of the same
// size, and that flat copy is encoded at quality 92.
inline QByteArray sampleLogoJpeg()
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImage flat(sampleLogo().size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    // The temporary QPainter ends with this statement, so the drawing is finished before the image
    // is saved.
    QPainter(&flat).drawImage(0, 0, sampleLogo());
    flat.save(&buf, "JPG", 92);
    return bytes;
}

inline void fillHospital(Session& s)
{
    s.HospitalName = QStringLiteral("Green Valley General Hospital");
    s.HospitalAddress = QStringLiteral("14 Canal Road, Model Town, Lahore");
    s.HospitalPhone = QStringLiteral("Phone: 042-35761234, 042-35761235");
}

// Columns of the grouped example: the six detail columns in order, then the two group columns.
inline ReportData chargesData(int departments, int consultants, int linesEach)
{
    static const QStringList deps = {"Cardiology",   "General Medicine", "Gynaecology",
                                     "Orthopaedics", "Paediatrics",      "Radiology"};
    static const QStringList docs = {"Dr. Ayesha Rahman", "Dr. Imran Qureshi", "Dr. Sara Malik",
                                     "Dr. Usman Tariq"};
    static const QStringList names = {"Ahmed Khan",  "Bilal Hussain", "Fatima Noor", "Hina Aslam",
                                      "Kamran Ali",  "Maryam Javed",  "Nadia Shah",  "Omar Farooq",
                                      "Rabia Iqbal", "Zainab Akhtar"};
    static const QStringList items = {"Consultation fee",
                                      "ECG",
                                      "X-Ray chest PA",
                                      "Blood CP",
                                      "Dressing",
                                      "Ultrasound abdomen",
                                      "Bed charges (general ward)"};
    ReportData d;
    d.columns =
        QStringList{"PRNO", "PName", "Dat", "Details", "Qty", "Amount", "DepName", "Consultant"};
    // n counts lines across all departments and consultants and drives every derived value, so
    // rows differ even where the group indices repeat.
    int n = 0;
    for (int dep = 0; dep < departments; ++dep) {
        for (int doc = 0; doc < consultants; ++doc) {
            for (int i = 0; i < linesEach; ++i, ++n) {
                // qty cycles 1, 2, 3 and rate takes nine steps of 150 from 250 to 1450; for n = 1,
                // qty is 2, rate is 250 + 150 * 7 = 1300 and the amount is 2600.
                const int qty = 1 + (n % 3);
                const double rate = 250.0 + 150.0 * ((n * 7) % 9);
                // The PR number is 100 + n zero-padded to five digits, so text order equals line
                // order. The consultant index is (doc + dep), so each department starts one
                // consultant further along the list than the one before.
                d.addRow({QStringLiteral("202501-%1").arg(100 + n, 5, 10, QLatin1Char('0')),
                          names.at(n % names.size()), QDate(2025, 1, 1).addDays(n % 28),
                          items.at((n * 3) % items.size()), qty, qty * rate,
                          deps.at(dep % deps.size()), docs.at((doc + dep) % docs.size())});
            }
        }
    }
    return d;
}

inline ReportData receiptData(int lines)
{
    static const QStringList tests = {"Complete Blood Count (CBC) with ESR and peripheral smear",
                                      "Blood Sugar Random", "Liver Function Tests",
                                      "Urine Complete Examination", "Lipid Profile"};
    ReportData d;
    d.columns = QStringList{"Name", "Qty", "Amount"};
    // Amounts cycle 350, 450, 550, 650, so two lines total 800. The first test name is long enough
    // to wrap on the receipt.
    for (int i = 0; i < lines; ++i)
        d.addRow({tests.at(i % tests.size()), 1, 350.0 + 100 * (i % 4)});
    return d;
}

inline void fillReceipt(Report& r)
{
    r.setCaption("LbNo", "10452");
    r.setCaption("LbDate", "14-Jan-2025 10:42");
    r.setCaption("LbPRNO", "202501-00231");
    r.setCaption("LbName", "Muhammad Ahmed Khan s/o Abdul Rehman");
    r.setCaption("LbDisc", "100.00");
    r.setCaption("LbNet", "1,800.00");
    r.setCaption("LbUser", "User: Reception / 3");
}

} // namespace wdx::test
