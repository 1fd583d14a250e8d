/*
 * Builds small reading pages, feeds them register values and compares the texts, colours and
 * enabled states that result. A test first stores the watched registers that set wiring, ratios
 * and reading modes, then adds items or lets a template build them, hands the item map to the
 * updater, and last fills in values under a page title. Title and watched values both influence
 * the outcome, so the same raw value can show differently. The polar and bar chart tests read the
 * chart frames instead of single labels.
 */
#include "ViewTestPage.h"
#include "widgets/SheetLook.h"

#include "templates/ReadingBarChartTemplate.h"
#include "templates/ReadingPolarChartTemplate.h"
#include "templates/ReadingTableTemplate.h"
#include "widgets/BarChartFrame.h"
#include "widgets/PolarChartFrame.h"

#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtCharts/QBarSet>
#include <QtTest>

using K = VantrelXV3ModbusDefs;

namespace {

// Compared as whole strings with the sheets the labels carry, so a change of even one space in the
// style must be made here too.
const QString blueValue = "QLabel{text-align:left;font-family:Segoe UI;font-size:12px;color:blue}";
const QString greenState = "QLabel{text-align:left;font-family:Segoe UI;font-size:12px;color:green}";
const QString redState = "QLabel{text-align:left;font-family:Segoe UI;font-size:12px;color:red}";

// Shortens the table and chart definitions below; without properties the item gets an empty JSON
// object.
PageItem item(int id, int kind, const QJsonObject &properties = {})
{
    return PageItem{id, ItemDefinition{kind, properties}};
}

} // namespace

class TestReadingPages : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the item's properties, the raw value, the two reading modes, and the text and
    // enabled state expected from them.
    void numberPage_data()
    {
        QTest::addColumn<QString>("properties");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("realTime");
        QTest::addColumn<int>("energy");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("phase present") << R"({"phase": "Ua"})" << QVariant(230.1) << 0 << 0 << "230.100" << true;
        // Wiring index 1, set in numberPage, has no channel Ub, so the value is replaced and the
        // label disabled although a number was read.
        QTest::newRow("phase absent") << R"({"phase": "Ub"})" << QVariant(230.1) << 0 << 0 << "N / A" << false;
        // CT1 / CT2 is 200 / 5 = 40, and 2.5 x 40 = 100.000.
        QTest::newRow("primary scaled") << R"({"phase": "Ia", "primaryType": "currentPrimary"})" << QVariant(2.5f) << 0
                                        << 0 << "100.000" << true;
        // The same item with real-time mode 1 is not multiplied by the ratio.
        QTest::newRow("shown as read") << R"({"phase": "Ia", "primaryType": "currentPrimary"})" << QVariant(2.5f) << 1
                                       << 0 << "2.500" << true;
        // Energy mode 0 shows the value times 100 with one decimal, 12.345 becoming 1234.5; mode 1
        // in the next row shows it as read with three.
        QTest::newRow("energy mode 0") << R"({"phase": "Total", "isEnergy": true})" << QVariant(12.345f) << 0 << 0
                                       << "1234.5" << true;
        QTest::newRow("energy mode 1") << R"({"phase": "Total", "isEnergy": true})" << QVariant(12.345f) << 0 << 1
                                       << "12.345" << true;
        // Integers get no decimals. PT1 and PT2 are both 1.0 here, so scaling would not be
        // noticed; tablePage covers that with a ratio of 2.
        QTest::newRow("integer") << R"({"phase": "Ua", "primaryType": "voltPrimary"})" << QVariant(5) << 0 << 0 << "5"
                                 << true;
        // Without a phase the energy flag has no effect on this page: times 100 would give 150.0.
        // The Dual Source page does apply it without a phase, see dualPage.
        QTest::newRow("plain float") << R"({"isEnergy": true})" << QVariant(1.5) << 0 << 0 << "1.500" << true;
        // Counters the meter holds as integer thousandths come as doubles and keep every
        // digit, also scaled by a ratio or shown times 100.
        QTest::newRow("counter") << R"({})" << QVariant(22904.12) << 0 << 0 << "22904.120" << true;
        // 21999.767 x 40 = 879990.680. The product must stay a double: near 880000 a float moves
        // in steps of 0.0625 and would print 879990.688.
        QTest::newRow("counter primary scaled") << R"({"phase": "Ia", "primaryType": "currentPrimary"})"
                                                << QVariant(21999.767) << 0 << 0 << "879990.680" << true;
        // 44904.137 x 100 = 4490413.7, more digits than a float can hold.
        QTest::newRow("counter energy mode 0")
            << R"({"phase": "Total", "isEnergy": true})" << QVariant(44904.137) << 0 << 0 << "4490413.7" << true;
        QTest::newRow("counter energy mode 1")
            << R"({"phase": "Total", "isEnergy": true})" << QVariant(44904.13) << 0 << 1 << "44904.130" << true;
        // The slot IO21 is stored as "N/A" in numberPage and IO11 as "B0", so only the first of
        // these two rows is disabled.
        QTest::newRow("absent module") << R"({"ioType": "IO21"})" << QVariant(1.5) << 0 << 0 << "N / A" << false;
        QTest::newRow("fitted module") << R"({"ioType": "IO11"})" << QVariant(1.5) << 0 << 0 << "1.500" << true;
    }

    // Checks one label per row in three respects: what it shows, how it is styled, and which raw
    // value the page keeps for it.
    void numberPage()
    {
        QFETCH(QString, properties);
        QFETCH(QVariant, value);
        QFETCH(int, realTime);
        QFETCH(int, energy);
        QFETCH(QString, shown);
        QFETCH(bool, enabled);
        ViewTestPage page;
        // Wiring index 1 (channels Ua, Ia, In, ...), current ratio 40, IO21 empty.
        page.watch({{K::VOLTAGE_WIRING, 1},
                    {K::CT2_SPEC, 5},
                    {K::PT1, 1.0},
                    {K::PT2, 1.0},
                    {K::CT1, 200},
                    {K::CT2, 5},
                    {K::REALTIME_READING, realTime},
                    {K::ENERGY_READING, energy},
                    {K::IO21_MODEL, "N/A"},
                    {K::IO11_MODEL, "B0"}});
        page.add(ItemKind::Label, 1, ViewTestPage::json(properties.toUtf8().constData()));
        page.fill({{1, value}}, "Real-Time Metering", 7);
        auto *label = page.value<QLabel>(1);
        QCOMPARE(label->text(), shown);
        QCOMPARE(label->isEnabled(), enabled);
        // A disabled label carries no sheet of its own at all, so it does not stay blue.
        QCOMPARE(SheetLook::sheet(label), enabled ? blueValue : QString());
        QCOMPARE(page.container(1)->findChild<QLabel *>("name")->isEnabled(), enabled);
        // The page keeps the value as it was read, neither scaled nor replaced, even where "N / A"
        // is shown.
        QCOMPARE(page.edited(1), value);
        // What the sheet text says is what shows: blue 12-pixel value and bold
        // caption, or for an absent channel the page's plain colours in the font the
        // cells were drawn for (the page's own font is larger and would cut them).
        auto *caption = page.container(1)->findChild<QLabel *>("name");
        QCOMPARE(label->font().pixelSize(), 12);
        QVERIFY(caption->font().bold());
        if (enabled) {
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::blue));
        } else {
            // The disabled colour group is compared because that is the one Qt paints a disabled
            // label with.
            for (QLabel *shownLabel : {label, caption})
                QCOMPARE(shownLabel->palette().color(QPalette::Disabled, QPalette::WindowText),
                         page.area->palette().color(QPalette::Disabled, QPalette::WindowText));
        }
    }

    // Covers on/off texts picked from a bit or a plain number, and the effect of an unfitted
    // module on labels and clear buttons.
    void numberStates()
    {
        ViewTestPage page;
        page.watch({{K::IO21_MODEL, "N/A"}, {K::IO11_MODEL, "B0"}});
        page.add(ItemKind::Label, 1, R"({"bitPosition": 2})");
        page.add(ItemKind::Label, 2, R"({"bitPosition": 3})");
        page.add(ItemKind::ReadingLabel, 3, R"({"ioType": "IO11"})");
        page.add(ItemKind::ReadingLabel, 4, R"({"ioType": "IO21"})");
        page.add(ItemKind::Button, 5, R"({"translation": "Clear", "ioType": "IO21"})");
        page.add(ItemKind::Button, 6, R"({"translation": "Clear", "ioType": "IO11"})");
        // The bit position counts from the right end of the text: in "0000000000000100" bit 2 is
        // set and bit 3 is not, so items 1 and 2 read ON and OFF from the same word.
        page.fill({{1, "0000000000000100"}, {2, "0000000000000100"}, {3, 0}, {4, 1}, {5, 0}, {6, 0}}, "DI", 7);
        QCOMPARE(page.value<QLabel>(1)->text(), QString("ON"));
        QCOMPARE(SheetLook::sheet(page.value<QLabel>(1)), greenState);
        QCOMPARE(page.value<QLabel>(2)->text(), QString("OFF"));
        QCOMPARE(SheetLook::sheet(page.value<QLabel>(2)), redState);
        QCOMPARE(page.value<QLabel>(3)->text(), QString("OFF"));
        QVERIFY(page.container(3)->findChild<QLabel *>("name")->isEnabled());
        // The value 1 of item 4 is not shown as a state, because the module check on IO21 comes
        // out on top.
        QCOMPARE(page.value<QLabel>(4)->text(), QString("N / A"));
        QVERIFY(!page.container(5)->findChild<QPushButton *>("clearButton")->isEnabled());
        QVERIFY(page.container(6)->findChild<QPushButton *>("clearButton")->isEnabled());
    }

    void dualPage()
    {
        // A new page for each mode, so nothing is left over from the other one.
        for (int energy : {0, 1}) {
            ViewTestPage page;
            page.watch({{K::ENERGY_READING, energy}});
            // Needs no phase here to be treated as energy: 12.345 shows as 1234.5 in mode 0.
            page.add(ItemKind::Label, 1, R"({"isEnergy": true})");
            page.add(ItemKind::Label, 2, "{}");
            page.fill({{1, 12.345f}, {2, "Source A"}}, "Dual Source", 6);
            QCOMPARE(page.value<QLabel>(1)->text(), energy == 0 ? QString("1234.5") : QString("12.345"));
            QCOMPARE(page.value<QLabel>(2)->text(), QString("Source A"));
            QCOMPARE(page.edited(2), QVariant("Source A"));
            // A counter in integer thousandths keeps its last digit.
            page.fill({{1, 21999.767}, {2, "Source A"}}, "Dual Source", 6);
            QCOMPARE(page.value<QLabel>(1)->text(), energy == 0 ? QString("2199976.7") : QString("21999.767"));
        }
    }

    // Fills one table holding each kind of cell, then fills it again under other titles and with
    // another ratio to see what depends on these.
    void tablePage()
    {
        ViewTestPage page;
        // PT1 / PT2 is 200 / 100 = 2. For a CT2_SPEC of 200 the current ratio is CT1 itself, here
        // 40, without a division by CT2.
        page.watch({{K::CT2_SPEC, 200}, {K::PT1, 200.0}, {K::PT2, 100.0}, {K::CT1, 40}});
        ReadingTableTemplate tmpl;
        QJsonObject volts;
        volts.insert("unit", "V");
        volts.insert("primaryType", "voltPrimary");
        QJsonObject energy;
        energy.insert("unit", "kWh");
        energy.insert("isEnergy", true);
        QJsonObject angle;
        // This unit text is a placeholder that the cell shows as a degree sign.
        angle.insert("unit", "Angle Symbol");
        QJsonObject text = ViewTestPage::json(R"({"intToStringTable": {"0003": "Ia", "0001": "Ua"}})");
        // The tables are keyed by an alarm parameter code. The code filled in below is "0003" for
        // ALARM_2_PARA, and entry "3" brings the division by 100, the current ratio and the unit
        // A.
        QJsonObject scaled = ViewTestPage::json(
            R"({"dependent": "ALARM_1_PARA", "unitTable": {"3": "A"}, "valueTable": {"3": "/100"}, "primaryTable": {"3": "currentPrimary"}})");
        QJsonObject stamped;
        stamped.insert("unit", "V");
        // The group name takes column 0 and the values start at column 1. The items of the last
        // group are checked as label widgets, not as table cells.
        ReadingTableDefinition table{
            "Main",
            {"Channel", "A", "B"},
            {
                ItemGroup{"Row 0", {item(1, ItemKind::TableCell, volts)}},
                ItemGroup{"Row 1", {item(2, ItemKind::TableCell, energy)}},
                ItemGroup{"Row 2", {item(3, ItemKind::PlainCell, angle)}},
                ItemGroup{"Row 3", {item(4, ItemKind::TableCell, volts)}},
                ItemGroup{"Row 4", {item(5, ItemKind::SixCells)}},
                ItemGroup{"Row 5", {item(6, ItemKind::TwoCells)}},
                ItemGroup{"Row 6", {item(K::ALARM_2_PARA, ItemKind::TextCell, text)}},
                ItemGroup{"Row 7", {item(K::ALARM_2_SET, ItemKind::ScaledCell, scaled)}},
                ItemGroup{"Row 8", {item(9, ItemKind::UnitCell, stamped)}},
                ItemGroup{"Row 9", {item(10, ItemKind::NoWidget)}},
                ItemGroup{"Label",
                          {item(11, ItemKind::Label, ViewTestPage::json(R"({"bitmapName": "DI Channels"})")),
                           item(12, ItemKind::ReadingLabel)}},
            }};
        // The template returns the item map, which has to reach the updater before the first fill.
        page.map = tmpl.buildPage(page.area, "Alarm Log", {table});
        page.updater->setItemInfoMap(page.map);
        auto *view = page.area->findChild<QTableView *>("mainTable");
        auto *model = qobject_cast<QStandardItemModel *>(view->model());
        QVERIFY(model);
        // Six cells for the six inputs: the row needs that many columns.
        if (model->columnCount() < 7)
            model->setColumnCount(7);
        // One value for each item, with types mixed on purpose: floats, integers, bit texts and
        // hexadecimal words take different ways to their cell.
        const QVector<ModbusValuePair> values = {{1, 230.5f},
                                                 {2, 12.5f},
                                                 {3, 30.5f},
                                                 {4, 5},
                                                 {5, "1111111111101101"},
                                                 {6, "0A02"},
                                                 {K::ALARM_2_PARA, "0003"},
                                                 {K::ALARM_2_SET, 1234},
                                                 {9, "12.345 * 2023-07-18 10:20:30"},
                                                 {10, 7},
                                                 {11, "0000000000000101"},
                                                 {12, "0000000000000010"}};
        page.fill(values, "Alarm Log", 10);
        // A cell that has no model item reads as an empty string, the same as a cell that was
        // emptied.
        auto cell = [model](int row, int column) {
            return model->item(row, column) ? model->item(row, column)->text() : QString();
        };
        // 230.5 x 2 = 461.000.
        QCOMPARE(cell(0, 1), QString("461.000 V"));
        QCOMPARE(model->item(0, 1)->foreground().color(), QColor(0, 0, 205));
        // No energy mode was stored, which counts as mode 0: 12.5 x 100 = 1250.0.
        QCOMPARE(cell(1, 1), QString("1250.0 kWh"));
        QCOMPARE(cell(2, 1), QString("30.500  ") + QChar(0x00B0));
        // An integer is neither multiplied by the ratio of 2 nor given its unit.
        QCOMPARE(cell(3, 1), QString("5"));
        // The lowest six bits, read from the right end of "1111111111101101": 1, 0, 1, 1, 0, 1.
        const QStringList states = {"ON", "OFF", "ON", "ON", "OFF", "ON"};
        for (int j = 0; j < 6; ++j)
            QCOMPARE(cell(4, 1 + j), states.at(j));
        QCOMPARE(model->item(4, 2)->foreground().color(), QColor(220, 20, 60));
        // The word "0A02" is split into bytes: the low byte 02 picks the text for column 1, the
        // high byte 0A is shown as decimal 10 in column 2.
        QCOMPARE(cell(5, 1), QString("AND Out"));
        QCOMPARE(cell(5, 2), QString("10"));
        QCOMPARE(cell(6, 1), QString("Ia"));
        QCOMPARE(page.edited(K::ALARM_2_PARA), QVariant("0003"));
        // 1234 / 100 x 40, divided by 5 on the alarm log of a low-current CT.
        QCOMPARE(cell(7, 1), QString("98.72A"));
        // The star between the reading and its time gives way to the unit.
        QCOMPARE(cell(8, 1), QString("12.345 V 2023-07-18 10:20:30"));
        // An item with no widget shows "N / A" whatever its value, here 7.
        QCOMPARE(cell(9, 1), QString("N / A"));
        QCOMPARE(model->item(9, 1)->foreground().color(), QColor(112, 128, 144));
        // Bits 0 and 2 are set, and channels are counted from 1.
        QCOMPARE(page.value<QLabel>(11)->text(), QString("Channel 1+Channel 3"));
        QCOMPARE(page.container(11)->findChild<QLabel *>("name")->text(), QString("DI Channels"));
        QCOMPARE(page.value<QLabel>(12)->text(), QString("OFF"));

        // Item 12 gets the same text as before, yet reads ON on this page and OFF on the alarm
        // log, so the title takes part in the choice. With no bit set, item 11 shows "None".
        page.fill({{11, "0000000000000000"}, {12, "0000000000000010"}}, "SOE Log", 10);
        QCOMPARE(page.value<QLabel>(11)->text(), QString("None"));
        QCOMPARE(page.value<QLabel>(12)->text(), QString("ON"));
        // Without the alarm log title the division by 5 is left out: 1234 / 100 x 40 = 493.60. The
        // parameter code is not among these values, so the one from an earlier fill still applies.
        // The low byte FF has no text and empties its cell.
        page.fill({{K::ALARM_2_SET, 1234}, {6, "00FF"}}, "Other", 10);
        QCOMPARE(cell(7, 1), QString("493.60A"));
        QCOMPARE(cell(5, 1), QString());
        QCOMPARE(cell(5, 2), QString("0"));

        // The same values read again after the ratio changed are shown scaled anew.
        page.fill(values, "Alarm Log", 10);
        QCOMPARE(cell(0, 1), QString("461.000 V"));
        // Only PT1 is replaced and PT2 stays 100, so the ratio becomes 4 and 230.5 x 4 = 922.000.
        // The angle has no ratio and keeps its text.
        page.watch({{K::PT1, 400.0}});
        page.fill(values, "Alarm Log", 10);
        QCOMPARE(cell(0, 1), QString("922.000 V"));
        QCOMPARE(cell(2, 1), QString("30.500  ") + QChar(0x00B0));
    }

    // toPolar gives the angle in degrees first and the magnitude second, with angles counted from
    // 0 up to 360 instead of below zero.
    void polar()
    {
        const auto shown = [](float re, float im) { return ViewUpdater::toPolar(re, im); };
        QCOMPARE(QString::number(shown(0, 1).first, 'g', 6), QString("90"));
        // The angle lies a little above 90 and is therefore compared as text with six digits
        // above. With pi cut to 3.141592 a right angle comes out near 90.00002.
        QVERIFY(shown(0, 1).first > 90.0f);
        QCOMPARE(shown(0, 1).second, 1.0f);
        QCOMPARE(QString::number(shown(-1, 0).first, 'g', 6), QString("180"));
        // A plain arc tangent would give -90 here; a full turn is added.
        QCOMPARE(QString::number(shown(0, -1).first, 'g', 6), QString("270"));
        QCOMPARE(shown(1, 0).first, 0.0f);
        // The 3-4-5 triangle: magnitude 5 and an angle of atan(4 / 3) = 53.1301 degrees.
        QCOMPARE(shown(3, 4).second, 5.0f);
        QCOMPARE(QString::number(shown(3, 4).first, 'g', 6), QString("53.1301"));
    }

    // Draws one voltage and one current phasor on the first of three tabs and checks the side text
    // written for them.
    void sequencePhasorPage()
    {
        ViewTestPage page;
        ReadingPolarChartTemplate tmpl;
        PolarChartDefinition definition{SequenceComponents,
                                        {{"Positive", {{"V", Qt::red}, {"I", Qt::blue}}},
                                         {"Negative", {{"V", Qt::red}, {"I", Qt::blue}}},
                                         {"Zero", {{"V", Qt::red}, {"I", Qt::blue}}}}};
        QVector<int> ids;
        // The items are put into the map by hand, since this buildPage is used without taking a
        // map from it. The order of the ids matters: the place in the list decides which phasor
        // part an id stands for.
        for (int i = 100; i < 114; ++i) {
            ids.append(i);
            page.map.insert(i, ItemInfo{ItemKind::PhasorPart, {}, {}});
        }
        tmpl.buildPage(page.area, definition, PolarLabelSet{0, {{"Frequency", 7}}}, SequenceComponents, ids);
        page.updater->setItemInfoMap(page.map);
        // The frequency takes index 0, so the part with id 100 + n sits at index 1 + n; the two
        // assignments below rely on that.
        QVector<ModbusValuePair> values = {{7, 49.98765f}};
        for (int id : ids)
            values.append({id, 0.0f});
        values[1 + 2] = {102, 230.0f}; // voltage real part of tab 0
        values[1 + 9] = {109, 2.0f};   // current at 90 degrees
        page.fill(values, "Sequence", 9);
        // The label is found by the register id in its object name, and 49.98765 is rounded to
        // three decimals.
        QCOMPARE(page.area->findChild<QLabel *>("value7")->text(), QString("49.988"));
        auto *frame = page.area->findChild<PolarChartFrame *>();
        // One set of points for each tab, including the two whose parts are all zero.
        QCOMPARE(frame->data().size(), 3);
        const QString text = frame->sideLabel()->text();
        QVERIFY2(text.contains("Phasor VA:  <font color=\"#0000FF\">230.0 i + 0.0 j</font><br/>"), qPrintable(text));
        QVERIFY(text.contains("Volt A = <font color=\"#0000FF\">230.0 V</font><br/>"));
        // The angle shown is that of the current, 90, less that of the voltage, 0.
        QVERIFY(text.contains(QString("\u03A6 uaia = <font color=\"#0000FF\">90 ") + QChar(0x00B0)));
        QCOMPARE(page.info(102).readValue, QVariant()); // the phasor filler keeps the item map
    }

    // The difference is current less voltage, brought into 0 to 360: 330 - 30 = 300, and 30 - 330
    // = -300, which becomes 60.
    void phaseDifference_data()
    {
        QTest::addColumn<float>("voltageAngle");
        QTest::addColumn<float>("currentAngle");
        QTest::addColumn<QString>("shown");
        QTest::newRow("current behind") << 30.0f << 330.0f << "300";
        QTest::newRow("current ahead") << 330.0f << 30.0f << "60";
    }

    void phaseDifference()
    {
        QFETCH(float, voltageAngle);
        QFETCH(float, currentAngle);
        QFETCH(QString, shown);
        ViewTestPage page;
        ReadingPolarChartTemplate tmpl;
        PolarChartDefinition definition{SequenceComponents, {{"Positive", {{"V", Qt::red}, {"I", Qt::blue}}}}};
        QVector<int> ids;
        for (int i = 100; i < 114; ++i) {
            ids.append(i);
            page.map.insert(i, ItemInfo{ItemKind::PhasorPart, {}, {}});
        }
        tmpl.buildPage(page.area, definition, PolarLabelSet{}, SequenceComponents, ids);
        page.updater->setItemInfoMap(page.map);
        // Turns degrees into radians to make the real and imaginary parts. The short value of pi
        // and the float parts cost some accuracy, hence the tolerance at the end.
        const double v = voltageAngle * 3.141592 / 180.0, c = currentAngle * 3.141592 / 180.0;
        // Ids 102 and 103 are the real and imaginary part of the voltage, 108 and 109 those of the
        // current. The magnitudes of 100 and 1 differ but do not influence the angle.
        page.fill({{102, float(100 * std::cos(v))},
                   {103, float(100 * std::sin(v))},
                   {108, float(std::cos(c))},
                   {109, float(std::sin(c))}},
                  "Sequence", 9);
        const QString text = page.area->findChild<PolarChartFrame *>()->sideLabel()->text();
        const QString marker = QString("\u03A6 uaia = <font color=\"#0000FF\">");
        const int at = text.indexOf(marker);
        // Checked before the number is cut out, as a missing marker would give position -1 and a
        // meaningless piece of text.
        QVERIFY2(at >= 0, qPrintable(text));
        // Takes what follows the marker up to the next space, which is the number without the
        // degree sign.
        const QString number = text.mid(at + marker.length()).section(' ', 0, 0);
        QVERIFY2(qAbs(number.toDouble() - shown.toDouble()) < 0.01, qPrintable(number));
        QVERIFY(text.contains(number + " " + QChar(0x00B0) + "</font><br/>"));
    }

    // Five angles are read but six points drawn: the angle of VAN is the reference and is put in
    // front as 0.
    void phaseAnglePage()
    {
        ViewTestPage page;
        ReadingPolarChartTemplate tmpl;
        PolarChartDefinition definition{PhaseAngles, {{"Angles", {{"VA", Qt::red}}}}};
        const QVector<int> ids = {1, 2, 3, 4, 5};
        for (int id : ids)
            page.map.insert(id, ItemInfo{ItemKind::PhaseAngle, {}, {}});
        tmpl.buildPage(page.area, definition, PolarLabelSet{}, PhaseAngles, ids);
        page.updater->setItemInfoMap(page.map);
        page.fill({{1, 120.0f}, {2, 240.0f}, {3, 330.0f}, {4, 90.0f}, {5, 210.0f}}, "Phase Angles", 9);
        auto *frame = page.area->findChild<PolarChartFrame *>();
        const QVector<PhasorPoint> points = frame->data().value(0);
        QCOMPARE(points.size(), 6);
        // The first three points, the voltages, reach the full radius. The currents after them get
        // half of it, which keeps the two groups apart in the chart.
        const float full = frame->maxMagnitude(0);
        QCOMPARE(points.at(0), PhasorPoint(0.0f, full));
        QCOMPARE(points.at(2), PhasorPoint(240.0f, full));
        QCOMPARE(points.at(3), PhasorPoint(330.0f, full / 2));
        const QString text = frame->sideLabel()->text();
        QVERIFY(text.startsWith(QString("Ph Angle VAN(V AN): <font color=\"#0000FF\">0") + QChar(0x00B0)));
        // The last id, 5, supplies the angle of I C.
        QVERIFY(text.contains(QString("Ph Angle I C(V AN): <font color=\"#0000FF\">210") + QChar(0x00B0)));
    }

    // Checks which values reach the bars: float and double do, an integer leaves its bar at 0.
    void barChartPage()
    {
        ViewTestPage page;
        ReadingBarChartTemplate tmpl;
        BarChartDefinition chart{
            "Harmonics",
            {"2", "3", "4"},
            {item(1, ItemKind::BarValue), item(2, ItemKind::BarValue), item(3, ItemKind::BarValue)}};
        page.map = tmpl.buildPage(page.area, {chart});
        page.updater->setItemInfoMap(page.map);
        // Id 4 belongs to no bar of this chart, and its value changes nothing.
        page.fill({{1, 1.5f}, {2, 7}, {3, 2.5}, {4, 9.0f}}, "Harmonics", 8);
        auto *frame = page.area->findChild<BarChartFrame *>();
        QCOMPARE(frame->barSet()->at(0), 1.5);
        QCOMPARE(frame->barSet()->at(1), 0.0); // an integer sets nothing
        QCOMPARE(frame->barSet()->at(2), 2.5);
        // Bars keep no read value in the item map, unlike the labels, whose raw value can be asked
        // back.
        QVERIFY(page.info(1).readValue.isNull());
    }
};

QTEST_MAIN(TestReadingPages)
#include "tst_reading_pages.moc"
