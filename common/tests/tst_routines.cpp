/*
 * Tests the shared routines from Routines against a small Wards table that each test creates. Each
 * test opens a TestDatabase and creates Wards through the dialect's DDL expansion, so the column
 * types suit the engine. It fills rows with addWard and then checks next numbers, sums, lookups,
 * filling lists and grids, random keys, key filters, text encoding and file renaming. Values go in
 * as bound parameters throughout, and one test checks that names with quotes and semicolons come
 * back unchanged through each routine.
 */
#include "Database.h"
#include "Dialect.h"
#include "Format.h"
#include "GridModel.h"
#include "Routines.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTableView>
#include <QTemporaryDir>

using namespace wdx;
using namespace wdx::test;

// The shared routines on the engine of this pass, over a small ward table.
class TestRoutines : public QObject {
    Q_OBJECT
private slots:
    void shownRounding_data();
    void shownRounding();
    void nextNumber_data();
    void nextNumber();
    void nextNumberOnTextColumnUsesTextOrder();
    void sums_data();
    void sums();
    void sumOverManyRowsKeepsDoublePrecision();
    void lookups();
    void valuesWithQuotesRoundTrip_data();
    void valuesWithQuotesRoundTrip();
    void readRowFillsBlanks();
    void fillListEntries();
    void fillListWithNoRowsStaysEmpty();
    void fillGrid();
    void fillGridWithNoRows();
    void randomKeys();
    void keyFilters_data();
    void keyFilters();
    void encodeText();
    void files();
};

namespace {
void makeWards(Database& db)
{
    // The dialect expands the brace placeholders into the engine's own column types, so this same
    // text works on each engine.
    db.exec(db.dialect().expandDdl(QStringLiteral(
        "CREATE TABLE Wards (WID INTEGER PRIMARY KEY, WName {TEXT}, Code {TEXT}, Rate {MONEY}, "
        "RNDT {TEXT}, TmpRNDT {TEXT})")));
}
void addWard(Database& db, int id, const QVariant& name, const QVariant& rate, const QString& code = {})
{
    // An empty code is stored as null rather than an empty string, which the text-order test
    // depends on.
    db.exec("insert into Wards (WID, WName, Rate, Code) values (?, ?, ?, ?)",
            {id, name, rate, code.isEmpty() ? QVariant() : QVariant(code)});
}
} // namespace

void TestRoutines::nextNumber_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<qint64>("expected");
    // On an empty table the next number starts at 1.
    QTest::newRow("empty table") << QList<int>{} << qint64(1);
    // The next number is one past the highest value, not past the count or the last row inserted:
    // 41 gives 42.
    QTest::newRow("highest 41") << QList<int>{3, 41, 7} << qint64(42);
}

void TestRoutines::nextNumber()
{
    QFETCH(QList<int>, ids);
    QFETCH(qint64, expected);
    TestDatabase t(false);
    makeWards(t.db());
    for (int id : ids)
        addWard(t.db(), id, "W", 1.0);
    QCOMPARE(NextNumber(t.db(), "Wards", "WID"), expected);
    // A filter that matches no rows starts at 1 again.
    QCOMPARE(NextNumberWhere(t.db(), "Wards", "WID", "WName = ?", {"nobody"}), qint64(1));
}

void TestRoutines::nextNumberOnTextColumnUsesTextOrder()
{
    TestDatabase t(false);
    makeWards(t.db());
    addWard(t.db(), 1, "A", 1.0, "9");
    addWard(t.db(), 2, "B", 1.0, "10");
    // The null code does not count as the last value, so the text maximum is "9", and 9 + 1 gives
    // 10.
    addWard(t.db(), 3, "C", 1.0); // a null code is not the last
    // "9" sorts after "10" as text: the next code is 10.
    QCOMPARE(NextNumber(t.db(), "Wards", "Code"), qint64(10));
}

void TestRoutines::sums_data()
{
    QTest::addColumn<QVariantList>("rates");
    QTest::addColumn<QString>("shown");
    // SumColumn returns the total as shown text rounded to whole units; no rows and a lone null
    // both show 0.
    QTest::newRow("no rows") << QVariantList{} << "0";
    QTest::newRow("single null") << QVariantList{QVariant()} << "0";
    // 10.3 + 10.3 is 20.6, shown as 21.
    QTest::newRow("10.3 + 10.3") << QVariantList{10.3, 10.3} << "21";
    QTest::newRow("10.6") << QVariantList{10.6} << "11";
    // -2.5 shows as -3, so halves go away from zero.
    QTest::newRow("negative half") << QVariantList{-2.5} << "-3";
}

void TestRoutines::sums()
{
    QFETCH(QVariantList, rates);
    QFETCH(QString, shown);
    TestDatabase t(false);
    makeWards(t.db());
    int id = 1;
    for (const QVariant& r : rates)
        addWard(t.db(), id++, "W", r);
    QCOMPARE(SumColumn(t.db(), "select Rate from Wards"), shown);
    // A query of many rows and a single summed row give the same text, so SumColumn adds whatever
    // rows the query returns.
    QCOMPARE(SumColumn(t.db(), "select sum(Rate) from Wards"), shown);
}

void TestRoutines::sumOverManyRowsKeepsDoublePrecision()
{
    TestDatabase t(false);
    makeWards(t.db());
    Transaction tx(t.db());
    for (int i = 1; i <= 3; ++i)
        addWard(t.db(), i, "W", 16777216.0 + 0.5);
    tx.commit();
    // A single-precision total would lose the halves past 16.7 million.
    QCOMPARE(SumValue(t.db(), "select sum(Rate) from Wards"), 3 * 16777216.5);
}

void TestRoutines::lookups()
{
    TestDatabase t(false);
    makeWards(t.db());
    addWard(t.db(), 1, "Surgical", 100.0);
    addWard(t.db(), 2, "Medical", QVariant());
    addWard(t.db(), 3, "Children", 50.0);
    QCOMPARE(LookupValue(t.db(), "Wards", "WName", "WID = ?", {2}).toString(), QString("Medical"));
    // A null column reads as a null QVariant, while a missing row below reads as an invalid one.
    QVERIFY(LookupValue(t.db(), "Wards", "Rate", "WID = ?", {2}).isNull());
    QVERIFY(!LookupValue(t.db(), "Wards", "WName", "WID = ?", {9}).isValid());
    // LastValue takes the last row in the given order; by WID that is Children.
    QCOMPARE(LastValue(t.db(), "Wards", "WName", "WID > ?", "WID", {0}).toString(), QString("Children"));
    // No matching row reads as 0 through toInt.
    QCOMPARE(LastValue(t.db(), "Wards", "WName", "WID > ?", "WID", {5}).toInt(), 0);
    // The order text is used as written: by Rate descending with nulls last, the null-rated
    // Medical comes last.
    QCOMPARE(LastValue(t.db(), "Wards", "WName", "WID > ?", "Rate desc nulls last, WID", {0}).toString(),
             QString("Medical"));
    QCOMPARE(CountRecords(t.db(), "Wards", "Rate is not null"), qint64(2));
    QCOMPARE(CountRecords(t.db(), "Wards", ""), qint64(3));
    // Lowercase "surgical" matches "Surgical", so this comparison ignores case on the engine under
    // test.
    QVERIFY(RecordExists(t.db(), "Wards", "WID", "WName = ?", {"surgical"}));
    QVERIFY(!QueryHasRows(t.db(), "select WID from Wards where WID = ?", {99}));
}

void TestRoutines::valuesWithQuotesRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    // Each name holds quotes or semicolons and must pass through every routine below as a bound
    // value and come back unchanged.
    QTest::newRow("quote") << "St. John's";
    QTest::newRow("semicolon") << "Ward; drop table Wards";
    QTest::newRow("both") << "a'; --";
}

void TestRoutines::valuesWithQuotesRoundTrip()
{
    QFETCH(QString, name);
    TestDatabase t(false);
    makeWards(t.db());
    addWard(t.db(), 1, name, 1.0);
    QCOMPARE(LookupValue(t.db(), "Wards", "WName", "WName = ?", {name}).toString(), name);
    QCOMPARE(CountRecords(t.db(), "Wards", "WName = ?", {name}), qint64(1));
    QVERIFY(RecordExists(t.db(), "Wards", "WID", "WName = ?", {name}));
    QCOMPARE(ReadRow(t.db(), "select WName from Wards where WName = ?", 1, {name})[0].toString(), name);
    QComboBox list;
    FillList(t.db(), "select WID, WName from Wards where WName = ?", {name}, &list, true, false);
    // A list entry joins the id and the name with six spaces.
    QCOMPARE(list.currentText(), "1      " + name);
    // One row matches the name, so the next number is 2.
    QCOMPARE(NextNumberWhere(t.db(), "Wards", "WID", "WName = ?", {name}), qint64(2));
}

void TestRoutines::readRowFillsBlanks()
{
    TestDatabase t(false);
    makeWards(t.db());
    addWard(t.db(), 1, QVariant(), 5.0);
    // With a count of 2 only the first two values are read; a null among them, and anything past
    // the count, come back as a single space.
    const RowBuffer row = ReadRow(t.db(), "select WID, WName, Rate from Wards", 2);
    QCOMPARE(row[0].toInt(), 1);
    QCOMPARE(row[1].toString(), QString(" ")); // null
    QCOMPARE(row[2].toString(), QString(" ")); // not asked for
    // No matching row still yields a buffer of single spaces.
    const RowBuffer none = ReadRow(t.db(), "select WID from Wards where WID = ?", 1, {7});
    QCOMPARE(none[0].toString(), QString(" "));
}

void TestRoutines::fillListEntries()
{
    TestDatabase t(false);
    makeWards(t.db());
    addWard(t.db(), 7, "Surgical", 1.0, "S");
    addWard(t.db(), 12345, "Long number", 1.0, "L");
    QComboBox combo;
    // The first flag shows the name after the id and the second adds a leading blank entry, so 2
    // rows give 3 entries with the blank one selected.
    FillList(t.db(), "select WID, WName from Wards order by WID", {}, &combo, true, true);
    QCOMPARE(combo.count(), 3);
    QCOMPARE(combo.itemText(0), QString("  "));
    QCOMPARE(combo.itemText(1), QString("7      Surgical"));
    QCOMPARE(combo.currentIndex(), 0);
    combo.setCurrentIndex(2);
    QCOMPARE(SelectedId(&combo), qint64(12345)); // any length, from the item data
    // ListEntryId reads the id back from the front of an entry's text.
    QCOMPARE(ListEntryId("7      Surgical"), qint64(7));

    QListWidget list;
    FillList3(t.db(), "select WID, WName, Code from Wards order by WID", {}, &list, true, false);
    QCOMPARE(list.item(0)->text(), QString("7      Surgical      S"));
    QCOMPARE(SelectedId(&list), qint64(7));
    // With the first flag off only the id is shown, and AppendList adds at the end without
    // clearing the list.
    AppendList(t.db(), "select WID, WName from Wards where WID = ?", {7}, &list, false, false);
    QCOMPARE(list.count(), 3);
    QCOMPARE(list.item(2)->text(), QString("7"));
}

void TestRoutines::fillListWithNoRowsStaysEmpty()
{
    TestDatabase t(false);
    makeWards(t.db());
    QComboBox combo;
    combo.addItem("old");
    // Filling clears the old entries first; with no rows no blank entry is added either, and
    // nothing is selected.
    FillList(t.db(), "select WID, WName from Wards", {}, &combo, true, true);
    QCOMPARE(combo.count(), 0);
    QCOMPARE(combo.currentIndex(), -1);
}

void TestRoutines::fillGrid()
{
    TestDatabase t(false);
    makeWards(t.db());
    addWard(t.db(), 1, "Surgical", QVariant());
    addWard(t.db(), 2, "Medical", 12.5);
    QTableView grid;
    QCOMPARE(
        FillGrid(t.db(), "select WID, WName, Rate as DailyRate from Wards order by WID", {}, &grid),
        2);
    auto* m = grid.model();
    // Four columns: a hidden serial column S.NO ahead of the three selected ones.
    QCOMPARE(m->columnCount(), 4);
    QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QString("S.NO"));
    // Headings are spelled as the query spells them, on both engines.
    QCOMPARE(m->headerData(2, Qt::Horizontal).toString(), QString("WName"));
    QCOMPARE(m->headerData(3, Qt::Horizontal).toString(), QString("DailyRate"));
    // The serial column counts rows from 1, so the second row holds 2.
    QCOMPARE(m->data(m->index(1, 0)).toInt(), 2);
    QCOMPARE(m->data(m->index(0, 3)).toInt(), 0); // null shown 0
    QCOMPARE(m->data(m->index(1, 3)).toDouble(), 12.5);
    QVERIFY(grid.isColumnHidden(0));
}

void TestRoutines::fillGridWithNoRows()
{
    TestDatabase t(false);
    makeWards(t.db());
    QTableView grid;
    QCOMPARE(FillGrid(t.db(), "select WID, WName from Wards", {}, &grid), 0);
    QCOMPARE(grid.model()->rowCount(), 0);
    // With no rows the header still has S.NO plus the two selected columns.
    QCOMPARE(grid.model()->columnCount(), 3); // the header row keeps its columns
}

void TestRoutines::randomKeys()
{
    TestDatabase t(false);
    makeWards(t.db());
    QSet<QString> seen;
    // 200 keys are drawn; all must be distinct, 20 characters long, start with a capital and hold
    // only capitals and digits.
    for (int i = 0; i < 200; ++i) {
        const QString key = NewRandomKey(t.db(), 20, "Wards");
        QCOMPARE(key.size(), 20);
        QVERIFY(key.at(0).isUpper());
        for (QChar c : key)
            QVERIFY((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
        seen.insert(key);
    }
    QCOMPARE(seen.size(), 200);
    // NewTempKey gives the requested length as well.
    QCOMPARE(NewTempKey(t.db(), 8, "Wards", "Wards").size(), 8);
}

void TestRoutines::keyFilters_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("numeric");
    QTest::addColumn<int>("safe");
    QTest::addColumn<int>("safeSlash");
    // Each row lists what DigitsOnly, NumericKey, SafeTextKey and SafeTextKeySlash return for the
    // key; 0 means the key is refused.
    QTest::newRow("5") << int('5') << int('5') << int('5') << int('5') << int('5');
    QTest::newRow(".") << int('.') << 0 << int('.') << int('.') << int('.');
    // Backspace (8) and Enter (13) pass every filter.
    QTest::newRow("backspace") << 8 << 8 << 8 << 8 << 8;
    QTest::newRow("enter") << 13 << 13 << 13 << 13 << 13;
    QTest::newRow("quote") << int('\'') << 0 << 0 << 0 << 0;
    // Only the slash variant lets '/' through.
    QTest::newRow("slash") << int('/') << 0 << 0 << 0 << int('/');
    QTest::newRow("a") << int('a') << 0 << 0 << int('a') << int('a');
    // Each of these punctuation keys is refused by all four filters.
    for (char c : QByteArray("*&;:\","))
        QTest::newRow(QByteArray(1, c).constData()) << int(c) << 0 << 0 << 0 << 0;
}

void TestRoutines::keyFilters()
{
    QFETCH(int, key);
    QFETCH(int, digits);
    QFETCH(int, numeric);
    QFETCH(int, safe);
    QFETCH(int, safeSlash);
    QCOMPARE(DigitsOnly(key), digits);
    QCOMPARE(NumericKey(key), numeric);
    QCOMPARE(SafeTextKey(key), safe);
    QCOMPARE(SafeTextKeySlash(key), safeSlash);
}

void TestRoutines::encodeText()
{
    // Two bytes a character: three letters are six bytes, eight Base64 characters.
    QCOMPARE(EncodeText("abc"), QString("YQBiAGMA"));
    QCOMPARE(DecodeText("YQBiAGMA"), QString("abc"));
    // Letters outside ASCII survive the round trip.
    const QString mixed = QString::fromUtf8("Kelpo ü €");
    QCOMPARE(DecodeText(EncodeText(mixed)), mixed);
}

void TestRoutines::files()
{
    // TempFileName creates the file rather than just a name, so the test removes it.
    const QString temp = TempFileName();
    QVERIFY(QFileInfo(temp).fileName().startsWith("per"));
    QVERIFY(QFile::exists(temp));
    QFile::remove(temp);

    QTemporaryDir dir;
    auto touch = [&](const QString& n) {
        QFile f(dir.filePath(n));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(n.toUtf8());
    };
    touch("WDXMono.jpg");
    touch("clinic.jpg");
    touch("clinic_small.png");
    touch("other.txt");
    // Files whose names start with the old stem are renamed to the new stem with the rest of the
    // name kept, and an existing target is deleted first.
    RenameFiles(dir.path(), "clinic", "WDXMono");
    QVERIFY(QFile::exists(dir.filePath("WDXMono.jpg")));
    QFile renamed(dir.filePath("WDXMono.jpg"));
    QVERIFY(renamed.open(QIODevice::ReadOnly));
    QCOMPARE(renamed.readAll(), QByteArray("clinic.jpg")); // the old WDXMono.jpg was deleted first
    QVERIFY(QFile::exists(dir.filePath("WDXMono_small.png")));
    // Files without the stem are left alone.
    QVERIFY(QFile::exists(dir.filePath("other.txt")));
}

void TestRoutines::shownRounding_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("shown");
    // Halves round away from zero, and doubles stored just below a half, such as 2.675 and 1.005,
    // still round up.
    QTest::newRow("half up") << 2.5 << 0 << "3";
    QTest::newRow("half away below zero") << -2.5 << 0 << "-3";
    QTest::newRow("2.675 stored low") << 2.675 << 2 << "2.68";
    QTest::newRow("1.005 stored low") << 1.005 << 2 << "1.01";
    // Totals in the tens of millions, and even a billion, keep their cents.
    QTest::newRow("ledger total keeps its cents") << 25499322.28 << 2 << "25499322.28";
    QTest::newRow("a billion and a cent") << 1000000000.01 << 2 << "1000000000.01";
    // 0.004 is under half a cent and shows as 0.00.
    QTest::newRow("below half a cent") << 0.004 << 2 << "0.00";
}

void TestRoutines::shownRounding()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, shown);
    QCOMPARE(formatAmount(value, decimals), shown);
}

WARDEX_TEST_MAIN(TestRoutines)
#include "tst_routines.moc"
