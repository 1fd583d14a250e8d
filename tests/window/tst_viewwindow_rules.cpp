/*
 * Runs the static functions of ViewWindow on fixed inputs and compares their exact results, with
 * tables of rows feeding the checks that have many cases. Log records pass through logCells() into
 * rows of text, and FileGenerator turns such rows into CSV files, which are read back as bytes or
 * parsed into cells again. The last check shows a small real window and puts an InputHold on it.
 * The class has no fields, so the checks hand nothing to one another.
 */
#include "meter/LogRecord.h"
#include "support/CsvRecords.h"
#include "support/TypedElsewhere.h"
#include "window/FileGenerator.h"
#include "window/InputHold.h"
#include "window/ViewWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

// The meter window's rules that need no meter: clock texts, log record ranges, export
// file names, log captions, write-all texts, undelivered records, the CSV writer, and the
// hold on the user's input while an action stands.
class TestViewWindowRules : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot whose name ends in _data first, then runs the slot of the same name
    // once for each row it made; logCaptions(), with no such partner, runs once. Rename the two
    // together, or QFETCH finds none of its columns.
    void clockText_data();
    void clockText();
    void dataLogRange_data();
    void dataLogRange();
    void eventLogRange_data();
    void eventLogRange();
    void exportNameKeepsPeerDataInFolder_data();
    void exportNameKeepsPeerDataInFolder();
    void logCaptions();
    void toggleValue_data();
    void toggleValue();
    void writeAllText_data();
    void writeAllText();
    void undeliveredRecords();
    void logCellTexts_data();
    void logCellTexts();
    void floatCellsInCsv();
    void csvBytesAndReplace();
    void csvCellsReadBackWhole_data();
    void csvCellsReadBackWhole();
    void csvFailures();
    void readGuards();
    void holdKeepsInputMethodTextAndDrops();
};

// The text is seven words of four hex digits: weekday, year, month, day, hour, minute, second.
// They are plain binary numbers, not decimal digits packed in hex, so 2024 is 07e8 and 14 hours is
// 000e.
void TestViewWindowRules::clockText_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("text");
    QTest::newRow("tuesday") << QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)) << "000207e800030005000e00070009";
    QTest::newRow("custom default, a saturday")
        << QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0)) << "000607d000010001000000000000";
    // Sunday is the edge: QDate::dayOfWeek() gives 7 for it, while the text must hold 0000. With
    // Saturday as 0006 in the row above, the weekday runs from 0 to 6.
    QTest::newRow("sunday") << QDateTime(QDate(2024, 3, 10), QTime(23, 59, 59)) << "000007e80003000a0017003b003b";
}

void TestViewWindowRules::clockText()
{
    // QFETCH finds a column by the variable's name and expects the type given to addColumn, so a
    // column renamed or retyped has to change in both slots.
    QFETCH(QDateTime, when);
    QFETCH(QString, text);
    QCOMPARE(ViewWindow::clockText(when), text);
}

// Item 0 takes the newest 50 records, item 1 up to 1000 and item 2 up to 64000 from the spin value
// on. The spin counts from 1 and the returned start from 0, so there the start is spin - 1.
void TestViewWindowRules::dataLogRange_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("used");
    QTest::addColumn<int>("spin");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::newRow("latest 50 of 30") << 0 << 30 << 1 << 0 << 30;
    // The start is 120 - 50 = 70. A spin value left at 100 must not shift it: the next row, with
    // the spin at 1, gives the same range.
    QTest::newRow("latest 50 of 120, stale spin") << 0 << 120 << 100 << 70 << 50;
    QTest::newRow("latest 50 of 120, spin 1") << 0 << 120 << 1 << 70 << 50;
    // Spin 800 gives start 799, which leaves 1500 - 799 = 701 records, fewer than the 1000 asked
    // for, so the count is cut to 701.
    QTest::newRow("1000 from 800 of 1500") << 1 << 1500 << 800 << 799 << 701;
    QTest::newRow("1000 from 1 of 5000") << 1 << 5000 << 1 << 0 << 1000;
    QTest::newRow("64000 from 1 of 100") << 2 << 100 << 1 << 0 << 100;
    QTest::newRow("none in use") << 0 << 0 << 1 << 0 << 0;
    // The start still follows the spin, 50 - 1 = 49, but 10 - 49 would make the count -39. It
    // stops at 0 instead.
    QTest::newRow("spin past used") << 1 << 10 << 50 << 49 << 0;
}

void TestViewWindowRules::dataLogRange()
{
    QFETCH(int, item);
    QFETCH(int, used);
    QFETCH(int, spin);
    QFETCH(int, start);
    QFETCH(int, count);
    QCOMPARE(ViewWindow::dataLogRange(item, used, spin), qMakePair(start, count));
}

// Unlike the data log, the start returned here counts from 1, and the latest is the number of the
// newest event. Both ends belong to the range, so it holds latest - start + 1 events.
void TestViewWindowRules::eventLogRange_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("latest");
    QTest::addColumn<int>("spin");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    // 7 - 10 + 1 would be -2, so the start is lifted to 1 and the count falls to the 7 events
    // there are.
    QTest::newRow("latest 10 of 7") << 0 << 7 << 1 << 1 << 7;
    QTest::newRow("latest 10 of 500") << 0 << 500 << 1 << 491 << 10;
    QTest::newRow("latest 10 of 500, stale spin") << 0 << 500 << 495 << 491 << 10;
    QTest::newRow("latest 50 of 500") << 1 << 500 << 1 << 451 << 50;
    // 800 - 500 + 1 = 301: without the 1 added, the newest event would be left out.
    QTest::newRow("1000 from 500 of 800 ends at the latest") << 2 << 800 << 500 << 500 << 301;
    QTest::newRow("1000 from 1 of 5000") << 2 << 5000 << 1 << 1 << 1000;
    // An empty log keeps the start at 1, not 0; the count of 0 is what says that there is nothing
    // to read.
    QTest::newRow("no events") << 0 << 0 << 1 << 1 << 0;
}

void TestViewWindowRules::eventLogRange()
{
    QFETCH(int, item);
    QFETCH(int, latest);
    QFETCH(int, spin);
    QFETCH(int, start);
    QFETCH(int, count);
    QCOMPARE(ViewWindow::eventLogRange(item, latest, spin), qMakePair(start, count));
}

// A name is the folder, the serial, the page and the time in seconds, joined by underscores. In
// serial and page each slash, backslash or control character becomes one underscore, while spaces
// and dots stay.
void TestViewWindowRules::exportNameKeepsPeerDataInFolder_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "E015-77"
                           << "Max/Min"
                           << "/x/Export/E015-77_Max_Min_1700000000";
    QTest::newRow("slashes") << "../../etc/x"
                             << "Data Log 1 Reading"
                             << "/x/Export/.._.._etc_x_Data Log 1 Reading_1700000000";
    // The null character is added as a QChar because fromUtf8() would end a C string at it. Its
    // underscore and the joining one make the double underscore before P.
    QTest::newRow("backslash and controls") << QString::fromUtf8("a\\b\nc\td") + QChar(0) << "P"
                                            << "/x/Export/a_b_c_d__P_1700000000";
}

void TestViewWindowRules::exportNameKeepsPeerDataInFolder()
{
    QFETCH(QString, serial);
    QFETCH(QString, page);
    QFETCH(QString, name);
    const QString made = ViewWindow::defaultExportName(QStringLiteral("/x/Export/"), serial, page, 1700000000);
    QCOMPARE(made, name);
    // Looks at the result as a path too: whatever the serial holds, the file must lie directly in
    // the export folder, not below or above it.
    QCOMPARE(QFileInfo(made).absolutePath(), QStringLiteral("/x/Export"));
}

void TestViewWindowRules::logCaptions()
{
    const QVector<QPair<int, QString>> chosen{{10, "U"}, {11, "Count"}};
    const QMap<QString, QString> units{{"U", "V"}, {"Count", ""}};
    const LogParameterList one = ViewWindow::logCaptions(chosen, units, false);
    QCOMPARE(one, (LogParameterList{{10, "U [V]"}, {11, "Count"}}));
    // With the flag set, the whole choice is repeated for Avg, Max and Min, so two parameters make
    // six captions. The ids repeat as well, so position tells the entries apart. An empty unit
    // drops the brackets here but leaves the space before them, which the plain captions above do
    // not.
    const LogParameterList four = ViewWindow::logCaptions(chosen, units, true);
    QCOMPARE(four,
             (LogParameterList{{10, "U (Avg) [V]"},
                               {11, "Count (Avg) "},
                               {10, "U (Max) [V]"},
                               {11, "Count (Max) "},
                               {10, "U (Min) [V]"},
                               {11, "Count (Min) "}}));
}

// The value sent is the opposite state, not the edited number: 0 sends 1, and a number other than
// 0, such as 5, sends 0.
void TestViewWindowRules::toggleValue_data()
{
    QTest::addColumn<QVariant>("edited");
    QTest::addColumn<int>("sent");
    QTest::newRow("reads 0") << QVariant(0) << 1;
    QTest::newRow("reads 5") << QVariant(5) << 0;
    QTest::newRow("reads 1 as text") << QVariant("1") << 0;
    // A register not read yet, or a value that is no number, converts to 0: switched on.
    QTest::newRow("null") << QVariant() << 1;
    QTest::newRow("empty text") << QVariant(QString()) << 1;
    QTest::newRow("not a number") << QVariant("abc") << 1;
}

void TestViewWindowRules::toggleValue()
{
    QFETCH(QVariant, edited);
    QFETCH(int, sent);
    QCOMPARE(ViewWindow::toggleValue(edited), sent);
}

// The text needs exactly four hex digits for each register, in upper or lower case: two registers
// take eight, so "000aFFFF" passes and "000a" does not.
void TestViewWindowRules::writeAllText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("registers");
    QTest::addColumn<bool>("ok");
    QTest::newRow("two words") << QVariant("000aFFFF") << 2 << true;
    QTest::newRow("short") << QVariant("000a") << 2 << false;
    QTest::newRow("not hex") << QVariant("000g0000") << 2 << false;
    QTest::newRow("never read") << QVariant() << 2 << false;
    QTest::newRow("empty text") << QVariant("") << 1 << false;
    QTest::newRow("unknown register") << QVariant("0000") << 0 << false;
}

void TestViewWindowRules::writeAllText()
{
    QFETCH(QVariant, value);
    QFETCH(int, registers);
    QFETCH(bool, ok);
    QCOMPARE(ViewWindow::isWriteAllText(value, registers), ok);
}

// A record counts as undelivered when its time stamp is the zero one and its other values are zero
// too, the text "0000" included. Neither sign is enough alone, as the next two records show.
void TestViewWindowRules::undeliveredRecords()
{
    LogRecord zeros{3, {{1, "2000-00-00 00:00:00"}, {2, 0.0f}, {3, 0}, {4, "0000"}}};
    QVERIFY(ViewWindow::isUndeliveredRecord(zeros));
    // Readings of zero under a real time are a real record and must be kept.
    LogRecord real{3, {{1, "2023-07-18 00:03:00"}, {2, 0.0f}, {3, 0}}};
    QVERIFY(!ViewWindow::isUndeliveredRecord(real));
    // One reading other than zero, here 1.5, is enough to keep a record whose stamp is zero.
    LogRecord value{3, {{1, "2000-00-00 00:00:00"}, {2, 1.5f}}};
    QVERIFY(!ViewWindow::isUndeliveredRecord(value));
    // The zero stamp may follow other text, so comparing the whole field with it would miss this
    // record. A null value counts as zero.
    LogRecord stamped{1, {{1, "0.000 * 2000-00-00 00:00:00"}, {2, QVariant()}}};
    QVERIFY(ViewWindow::isUndeliveredRecord(stamped));
}

// The kind travels as an int, a type Qt's metatypes know without a declaration, and is cast back
// in the check.
void TestViewWindowRules::logCellTexts_data()
{
    using Kind = ViewWindow::LogKind;
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("cell");
    // A single-precision value shows the fewest digits that give it back, not the
    // digits of its widening to double.
    QTest::newRow("dual 1.2") << int(Kind::Dual) << QVariant(1.2f) << "1.2";
    QTest::newRow("dual 1.006") << int(Kind::Dual) << QVariant(1.006f) << "1.006";
    QTest::newRow("dual 123456.7") << int(Kind::Dual) << QVariant(123456.7f) << "123456.7";
    // Six significant digits, the default of QString::number(), would turn this into 1.67772e+07;
    // the cell must show all eight digits.
    QTest::newRow("dual 16777216") << int(Kind::Dual) << QVariant(16777216.0f) << "16777216";
    QTest::newRow("dual 3e+38") << int(Kind::Dual) << QVariant(3.0e38f) << "3e+38";
    QTest::newRow("dual -0.1") << int(Kind::Dual) << QVariant(-0.1f) << "-0.1";
    QTest::newRow("dual double") << int(Kind::Dual) << QVariant(1.2) << "1.2";
    QTest::newRow("dual integer") << int(Kind::Dual) << QVariant(42) << "42";
    QTest::newRow("dual text") << int(Kind::Dual) << QVariant("2023-07-18 00:01:00") << "2023-07-18 00:01:00";
    QTest::newRow("event 0.3") << int(Kind::Event) << QVariant(0.3f) << "0.3";
    // The data log keeps its three decimals.
    QTest::newRow("data log 1.23456") << int(Kind::DataLog) << QVariant(1.23456f) << "1.235";
    QTest::newRow("data log 1.2") << int(Kind::DataLog) << QVariant(1.2f) << "1.200";
    // Counters in integer thousandths come as doubles: every digit stays.
    QTest::newRow("data log counter") << int(Kind::DataLog) << QVariant(22904.12) << "22904.120";
    // Passing through single precision would spoil this value: floats near 22000 lie 1/512 apart,
    // so it would become 21999.767578 and show as 21999.768.
    QTest::newRow("data log counter odd") << int(Kind::DataLog) << QVariant(21999.767) << "21999.767";
    QTest::newRow("data log counter negative") << int(Kind::DataLog) << QVariant(-44904.13) << "-44904.130";
}

void TestViewWindowRules::logCellTexts()
{
    QFETCH(int, kind);
    QFETCH(QVariant, value);
    QFETCH(QString, cell);
    // The value stands in the fourth field, after the time stamp and the coded fields.
    const LogRecord record{1, {{1, "2023-07-18 00:01:00"}, {2, 1}, {3, 1}, {4, value}}};
    // Cell 0 is the record number, so field n stands in cell n and four fields make five cells.
    // The two empty objects hold no texts for the codes, which does not change the number of
    // cells.
    const QStringList cells = ViewWindow::logCells(ViewWindow::LogKind(kind), record, QJsonObject(), QJsonObject());
    QCOMPARE(cells.size(), 5);
    QCOMPARE(cells.at(4), cell);
}

// Follows one record from its fields to the bytes on disk. Field 2 is looked up in the modes and
// field 3 in the directions, with the code as a text key: 1 gives "Grid to Generator", 2 gives
// "Import".
void TestViewWindowRules::floatCellsInCsv()
{
    const QJsonObject modes{{"1", "Grid to Generator"}};
    const QJsonObject directions{{"2", "Import"}};
    const LogRecord record{1, {{1, "2023-07-18 00:01:00"}, {2, 1}, {3, 2}, {4, 1.2f}, {5, 1.006f}}};
    const QStringList cells = ViewWindow::logCells(ViewWindow::LogKind::Dual, record, modes, directions);
    QCOMPARE(cells, (QStringList{"1", "2023-07-18 00:01:00", "Grid to Generator", "Import", "1.2", "1.006"}));
    QTemporaryDir dir;
    const QString path = dir.filePath("dual.csv");
    QCOMPARE(FileGenerator().generate(path, {"No.", "Time", "Mode", "Direction", "Grid 1", "Gen 1"}, {cells}), 0);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(),
             QByteArray("No.,Time,Mode,Direction,Grid 1,Gen 1,\n"
                        "1,2023-07-18 00:01:00,Grid to Generator,Import,1.2,1.006,\n"));
}

void TestViewWindowRules::csvBytesAndReplace()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.csv");
    FileGenerator generator;
    QCOMPARE(generator.generate(path, {"A", "B"}, {{"1", "2"}}), 0);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("A,B,\n1,2,\n"));
    // Closed before the second save: a QFile that is open cannot be opened again, and some systems
    // refuse to replace a file still in use.
    f.close();
    // Saved again under the same name (the user confirmed the replacement): the file holds
    // the second save alone. A cell that holds a comma is quoted, so that it stays one cell.
    QCOMPARE(generator.generate(path, {"C"}, {{"x,y"}, {""}}), 0);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("C,\n\"x,y\",\n,\n"));
    // Nothing but the file: the temporary it was written to has taken its name.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"t.csv"});
}

void TestViewWindowRules::csvCellsReadBackWhole_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QByteArray>("line");
    // Cells without a comma, a quote or a line break are written as they are.
    QTest::newRow("plain") << QStringList{"7", "2023-07-18 00:56:09.220", "Voltage Sag", "100", "90", "14"}
                           << QByteArray("7,2023-07-18 00:56:09.220,Voltage Sag,100,90,14,\n");
    QTest::newRow("empty and blanks") << QStringList{"", " ", "a b", "'"} << QByteArray(", ,a b,',\n");
    QTest::newRow("comma") << QStringList{"7", "Voltage Sag, Swell and Interruption", "100", "90", "14"}
                           << QByteArray("7,\"Voltage Sag, Swell and Interruption\",100,90,14,\n");
    // A cell with a quote is wrapped in quotes and its own are doubled: the lone quote becomes
    // four, and the two inside a""b become four between the outer pair.
    QTest::newRow("quote") << QStringList{"2\" pipe", "\"", "a\"\"b"}
                           << QByteArray("\"2\"\" pipe\",\"\"\"\",\"a\"\"\"\"b\",\n");
    QTest::newRow("line feed") << QStringList{"one\ntwo", "x"} << QByteArray("\"one\ntwo\",x,\n");
    QTest::newRow("carriage return") << QStringList{"one\r\ntwo", "x"} << QByteArray("\"one\r\ntwo\",x,\n");
    // A carriage return alone calls for quotes, even as the last character of a cell, since a
    // reader may take it for the end of the line.
    QTest::newRow("lone carriage return") << QStringList{"one\rtwo", "x\r"} << QByteArray("\"one\rtwo\",\"x\r\",\n");
    QTest::newRow("only a comma") << QStringList{","} << QByteArray("\",\",\n");
}

// A row written as CSV reads back, in a spreadsheet, as the same cells under their
// headers: one more, empty, cell at the end of every line, from the comma each cell ends with.
void TestViewWindowRules::csvCellsReadBackWhole()
{
    QFETCH(QStringList, cells);
    QFETCH(QByteArray, line);
    QCOMPARE(FileGenerator::csvLine(cells).toLocal8Bit(), line);
    QStringList header;
    // The header gets as many columns as the row under test, so header and rows read back with
    // equal length.
    for (int c = 0; c < cells.size(); ++c)
        header << QStringLiteral("Column %1").arg(c + 1);
    QTemporaryDir dir;
    const QString path = dir.filePath("row.csv");
    // The row is written twice so that a quote left open, or a line break taken for the end of a
    // record, also shows in the record after it.
    QCOMPARE(FileGenerator().generate(path, header, {cells, cells}), 0);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVector<QStringList> records;
    QString error;
    QVERIFY2(CsvRecords::read(f.readAll(), &records, &error), qPrintable(error));
    QCOMPARE(records,
             (QVector<QStringList>{header + QStringList{""}, cells + QStringList{""}, cells + QStringList{""}}));
}

void TestViewWindowRules::csvFailures()
{
    FileGenerator generator;
    QTemporaryDir dir;
    // A missing folder is not created: the save returns 1, the result for failure, where 0 means
    // written.
    QCOMPARE(generator.generate(dir.filePath("missing/t.csv"), {"A"}, {}), 1);
    QCOMPARE(generator.generate(dir.path(), {"A"}, {}), 1); // a folder
    if (QFile::exists(QStringLiteral("/dev/full"))) {       // a full disk is never a saved file
        // /dev/full opens like a file but refuses what is written for lack of space. Ten bytes may
        // sit in a buffer until they are flushed, so the result has to cover the flush as well as
        // the writes.
        QCOMPARE(generator.generate(QStringLiteral("/dev/full"), {"A", "B"}, {{"1", "2"}}), 1);
        // and a device named as the file is written in place, never replaced by a file
        QVERIFY(!QFileInfo(QStringLiteral("/dev/full")).isFile());
    }
}

void TestViewWindowRules::readGuards()
{
    // The size pins the table to keys 4 and 6, so a guard added elsewhere fails here until this
    // check is changed with it.
    QCOMPARE(readGuardMessages.size(), 2);
    QCOMPARE(readGuardMessages.value(4).message, QStringLiteral("Please Stop Datalog Reading First!"));
    QCOMPARE(readGuardMessages.value(6).message, QStringLiteral("Please Stop Dual Source Reading First!"));
    QVERIFY(!readGuardMessages.contains(5));
}

// While a meter window's action holds the program, what an input method commits and what
// is dropped change no field, as no key does: a page value under the question stays as it
// is written. Released, both reach the field again.
void TestViewWindowRules::holdKeepsInputMethodTextAndDrops()
{
    QWidget window;
    auto *field = new QLineEdit(&window);
    field->setAcceptDrops(true);
    window.show();
    field->setFocus();
    // Declared after the window, so the hold is destroyed first, while the window and its field
    // still exist.
    InputHold hold(&window);
    commitText(field, QStringLiteral("7"));
    dropText(field, QStringLiteral("9"));
    QCOMPARE(field->text(), QString());
    hold.release();
    commitText(field, QStringLiteral("7"));
    dropText(field, QStringLiteral("9"));
    // Exactly "79" also shows that the 7 and 9 sent under the hold were discarded: had they been
    // kept and replayed on release, the field would hold more.
    QCOMPARE(field->text(), QStringLiteral("79"));
}

// QTEST_MAIN supplies main() with the application object that the widgets in the last check need.
// The moc file is included below because the Q_OBJECT class is declared in this source file, not
// in a header.
QTEST_MAIN(TestViewWindowRules)
#include "tst_viewwindow_rules.moc"
