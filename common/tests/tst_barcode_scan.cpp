#include "ScanDetector.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

using namespace wdx;

// The scan detector as the line entries use it: timed key events into real boxes, the filter
// deciding what was a scan.
class TestBarcodeScan : public QObject {
    Q_OBJECT
private slots:
    void detector_data();
    void detector();
    void untimedKeysAreTyping();
};

// One step: a key (text, or "\n" for Enter) `gap` milliseconds after the one before.
struct Step {
    QString text;
    int gap;
};
Q_DECLARE_METATYPE(QList<Step>)

static QList<Step> burst(const QString& text, int gap, int firstGap = 500)
{
    QList<Step> out;
    for (qsizetype i = 0; i < text.size(); ++i)
        out.append({text.mid(i, 1), i == 0 ? firstGap : gap});
    return out;
}

static QList<Step> enter(int gap)
{
    return {{QStringLiteral("\n"), gap}};
}

void TestBarcodeScan::detector_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<bool>("inQty");      // the keys land in the Qty box, which holds "2"
    QTest::addColumn<QString>("scanned"); // what the line entry is handed; empty: typing
    QTest::addColumn<QString>("codeBox"); // the boxes afterwards
    QTest::addColumn<QString>("qtyBox");
    QTest::addColumn<int>("enters"); // Enter keys that reached the box

    QTest::newRow("fast with Enter")
        << burst("8901234567893", 8) + enter(12) << false << "8901234567893"
        << ""
        << "2" << 0;
    QTest::newRow("typed slowly") << burst("8901", 120) + enter(150) << false << ""
                                  << "8901"
                                  << "2" << 1;
    QTest::newRow("fast without Enter") << burst("S1234", 5) << false << ""
                                        << "S1234"
                                        << "2" << 0;
    QTest::newRow("Enter too late") << burst("S1234", 5) + enter(31) << false << ""
                                    << "S1234"
                                    << "2" << 1;
    QTest::newRow("at the limits") << burst("S123", 30) + enter(30) << false << "S123"
                                   << ""
                                   << "2" << 0;
    QTest::newRow("a pause mid-way")
        << burst("S12", 5) + burst("345", 5, 200) + enter(5) << false << ""
        << "S12345"
        << "2" << 1;
    QTest::newRow("3 characters") << burst("S12", 5) + enter(5) << false << ""
                                  << "S12"
                                  << "2" << 1;
    QTest::newRow("a scan inside Qty")
        << burst("8901234567893", 8) + enter(8) << true << "8901234567893"
        << ""
        << "2" << 0;
}

void TestBarcodeScan::detector()
{
    QFETCH(QList<Step>, steps);
    QFETCH(bool, inQty);
    QFETCH(QString, scanned);
    QFETCH(QString, codeBox);
    QFETCH(QString, qtyBox);
    QFETCH(int, enters);

    QWidget form;
    auto* code = new QLineEdit(&form);
    auto* qty = new QLineEdit(QStringLiteral("2"), &form);
    QStringList got;
    new ScanFilter(
        {code, qty}, [&](const QString& s) { got << s; }, &form);
    int returns = 0;
    for (QLineEdit* box : {code, qty})
        connect(box, &QLineEdit::returnPressed, this, [&] { ++returns; });
    QLineEdit* target = inQty ? qty : code;
    target->end(false);

    qint64 ms = 100000;
    for (const Step& s : steps) {
        ms += s.gap;
        const bool isEnter = s.text == QLatin1String("\n");
        QKeyEvent press(QEvent::KeyPress, isEnter ? Qt::Key_Return : int(s.text.at(0).unicode()),
                        Qt::NoModifier, isEnter ? QStringLiteral("\r") : s.text);
        press.setTimestamp(ulong(ms));
        QApplication::sendEvent(target, &press);
    }
    QCOMPARE(got, scanned.isEmpty() ? QStringList() : QStringList{scanned});
    QCOMPARE(code->text(), inQty ? QString() : codeBox);
    QCOMPARE(qty->text(), inQty ? qtyBox : QStringLiteral("2"));
    QCOMPARE(returns, enters);
}

// Key events with no time of their own (a test's key clicks, a platform that stamps none) are
// typing: nothing a person enters is ever taken for a scan.
void TestBarcodeScan::untimedKeysAreTyping()
{
    QLineEdit box;
    QStringList got;
    new ScanFilter(
        {&box}, [&](const QString& s) { got << s; }, &box);
    QTest::keyClicks(&box, QStringLiteral("8901234567893"));
    QTest::keyClick(&box, Qt::Key_Return);
    QVERIFY(got.isEmpty());
    QCOMPARE(box.text(), QStringLiteral("8901234567893"));
}

QTEST_MAIN(TestBarcodeScan)
#include "tst_barcode_scan.moc"
