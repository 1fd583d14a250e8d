#include "ViewTestPage.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

using K = VantrelXV3ModbusDefs;

namespace {
// The line edit under test and the spin box it depends on.
const int editId = K::PT1;
const int dependentId = K::CURRENT_WIRING;
} // namespace

// Counts the paint events of the widget it filters.
struct PaintCount : QObject
{
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

class TestSettingValues : public QObject
{
    Q_OBJECT

private slots:
    void labelTexts_data()
    {
        QTest::addColumn<QString>("properties");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        const QString onOff = R"({"intToStringTable": {"0": "Off", "1": "On"}})";
        QTest::newRow("int table hit") << onOff << QVariant(1) << "On";
        QTest::newRow("int table miss") << onOff << QVariant(2) << "";
        QTest::newRow("string table miss") << R"({"stringToStringTable": {"A": "Alpha"}})" << QVariant("B") << "N/A";
        QTest::newRow("string table hit") << R"({"stringToStringTable": {"A": "Alpha"}})" << QVariant("A") << "Alpha";
        QTest::newRow("bit table miss") << R"({"bitToStringTable": {"0001": "Lost"}})" << QVariant("0002") << "N/A";
        QTest::newRow("float") << "{}" << QVariant(1.5f) << "1.500";
        QTest::newRow("double") << "{}" << QVariant(230.1) << "230.100";
        QTest::newRow("integer") << "{}" << QVariant(7) << "7";
        QTest::newRow("missing value") << "{}" << QVariant() << "";
    }

    void labelTexts()
    {
        QFETCH(QString, properties);
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        ViewTestPage page;
        page.add(ItemKind::Label, 1, ViewTestPage::json(properties.toUtf8().constData()));
        page.fill({{1, value}});
        QCOMPARE(page.value<QLabel>(1)->text(), shown);
        QCOMPARE(page.info(1).readValue, value);
        QCOMPARE(page.edited(1), value);
    }

    void bitItems_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("bits");
        QTest::addColumn<bool>("checked");
        QTest::newRow("bit 0") << 0 << "0000000000000001" << true;
        QTest::newRow("bit 15 reads the first character") << 15 << "1000000000000000" << true;
        QTest::newRow("bit 1 clear") << 1 << "1111111111111101" << false;
        QTest::newRow("short text reads 0") << 3 << "1" << false;
    }

    void bitItems()
    {
        QFETCH(int, position);
        QFETCH(QString, bits);
        QFETCH(bool, checked);
        ViewTestPage page;
        page.add(ItemKind::BitCheckBox, 1,
                 ViewTestPage::json(QByteArray("{\"bitmapName\": \"B\", \"bitPosition\": ")
                                    + QByteArray::number(position) + "}"));
        page.add(
            ItemKind::BitRadio, 2,
            ViewTestPage::json(
                QByteArray(
                    "{\"bitmapName\": \"B\", \"intToStringTable\": {\"0\": \"No\", \"1\": \"Yes\"}, \"bitPosition\": ")
                + QByteArray::number(position) + "}"));
        page.fill({{1, bits}, {2, bits}});
        QCOMPARE(page.value<QCheckBox>(1)->isChecked(), checked);
        QCOMPARE(page.value<QButtonGroup>(2)->checkedId(), checked ? 1 : 0);
    }

    void bitComboField()
    {
        ViewTestPage page;
        page.add(ItemKind::BitComboBox, 1,
                 R"({"bitmapName": "B", "bitPosition": 1, "rawToStringTable": {"00": "A", "10": "B", "N/A": "N/A"}})");
        page.fill({{1, "0000000000001000"}});
        auto *combo = page.value<QComboBox>(1);
        QCOMPARE(combo->currentText(), QString("B"));
        QVERIFY(combo->isEnabled());
        page.fill({{1, "0000000000000100"}}); // field 01: not in the table
        QCOMPARE(combo->currentText(), QString("N/A"));
        QVERIFY(!combo->isEnabled());
    }

    void comboSelection()
    {
        ViewTestPage page;
        page.add(ItemKind::ComboBox, 1, R"({"intToStringTable": {"0": "9600", "1": "19200"}})");
        page.add(ItemKind::ComboBox, 2, R"({"stringToStringTable": {"A": "Alpha", "B": "Beta"}})");
        page.fill({{1, 1}, {2, "B"}});
        QCOMPARE(page.value<QComboBox>(1)->currentText(), QString("19200"));
        QCOMPARE(page.value<QComboBox>(2)->currentText(), QString("Beta"));
        page.fill({{1, 5}, {2, "C"}});
        QCOMPARE(page.value<QComboBox>(1)->currentText(), QString("19200")); // no entry: selection kept
        QVERIFY(page.value<QComboBox>(1)->isEnabled());
        QVERIFY(!page.value<QComboBox>(2)->isEnabled());
    }

    // A box marked not read and then read as 1 is drawn ticked at once: its state is
    // checked and it is repainted (setChecked on a box left partially checked changes
    // the state without drawing it, until the pointer passes over it). Twice: a check
    // box and a bit of a bit field.
    void readBoxIsDrawnAsRead_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("properties");
        QTest::addColumn<QVariant>("read");
        QTest::newRow("check box") << int(ItemKind::CheckBox) << "{}" << QVariant(1);
        QTest::newRow("bit check box") << int(ItemKind::BitCheckBox) << R"({"bitmapName": "B", "bitPosition": 2})"
                                       << QVariant(QStringLiteral("0000000000000100"));
    }
    void readBoxIsDrawnAsRead()
    {
        QFETCH(int, kind);
        QFETCH(QString, properties);
        QFETCH(QVariant, read);
        ViewTestPage page;
        page.add(kind, 1, ViewTestPage::json(properties.toLatin1().constData()));
        page.fill({{1, QVariant()}}); // not read: the partial mark
        auto *box = page.value<QCheckBox>(1);
        QCOMPARE(box->checkState(), Qt::PartiallyChecked);
        PaintCount paints;
        box->installEventFilter(&paints);
        page.window->resize(300, 200);
        page.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.window.get()));
        QTRY_VERIFY2_WITH_TIMEOUT(paints.count > 0, "the box was never drawn", 10000);
        QCoreApplication::processEvents();
        paints.count = 0;
        page.fill({{1, read}});
        QCOMPARE(box->checkState(), Qt::Checked);
        QVERIFY(!box->isTristate());
        QTRY_VERIFY2_WITH_TIMEOUT(paints.count > 0, "the box read as 1 is not drawn again: it still shows the mark",
                                  5000);
    }

    void otherEditors()
    {
        ViewTestPage page;
        page.add(ItemKind::CheckBox, 1, "{}");
        page.add(ItemKind::Radio, 2, R"({"intToStringTable": {"0": "A", "1": "B", "2": "C"}})");
        page.add(ItemKind::IpEdit, 3, "{}");
        page.add(ItemKind::SpinBox, 4, R"({"range": {"min": "0", "max": "99"}})");
        page.add(ItemKind::TimeHourMinute, 5, "{}");
        page.add(ItemKind::DateTimeDayTime, 6, "{}");
        page.add(ItemKind::Button, 7, R"({"translation": "Clear"})");
        page.fill({{1, 3}, {2, 2}, {3, "192.168.001.010"}, {4, 42}, {5, "08:30"}, {6, "15 10:20:30"}, {7, 1}});
        QVERIFY(page.value<QCheckBox>(1)->isChecked());
        QCOMPARE(page.value<QButtonGroup>(2)->checkedId(), 2);
        QCOMPARE(page.value<QLineEdit>(3)->text(), QString("192.168.001.010"));
        QCOMPARE(page.value<QSpinBox>(4)->value(), 42);
        QCOMPARE(page.value<QDateTimeEdit>(5)->time(), QTime(8, 30));
        QCOMPARE(page.value<QDateTimeEdit>(6)->dateTime().toString("dd HH:mm:ss"), QString("15 10:20:30"));
        // A radio value that names no button and a text that is no time change nothing; a value
        // of nothing shows that nothing was read. None fails.
        page.fill({{1, QVariant()}, {2, 9}, {3, QVariant()}, {4, QVariant()}, {5, "bad"}, {7, QVariant()}});
        QCOMPARE(page.value<QCheckBox>(1)->checkState(), Qt::PartiallyChecked);
        QCOMPARE(page.value<QLineEdit>(3)->text(), QString("...")); // the address's mask, no digit
        QCOMPARE(page.value<QSpinBox>(4)->text().trimmed(), QString());
        QCOMPARE(page.value<QButtonGroup>(2)->checkedId(), 2);
        QCOMPARE(page.value<QDateTimeEdit>(5)->time(), QTime(8, 30));
        const ItemInfoMap map = page.updater->itemInfoMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            QCOMPARE(it->editedValue, it->readValue);
        QVERIFY(page.info(7).readValue.isNull());
    }

    void dependentScaling_data()
    {
        QTest::addColumn<QString>("properties");
        QTest::addColumn<QString>("pageName");
        QTest::addColumn<int>("ct2Spec");
        QTest::addColumn<QVariant>("raw");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");

        QTest::newRow("/1000") << R"({"valueTable": {"1": "/1000"}})"
                               << "General" << 5 << QVariant(12345) << "12.345"
                               << "";
        QTest::newRow("/10") << R"({"valueTable": {"1": "/10"}})"
                             << "General" << 5 << QVariant(12345) << "1234.5"
                             << "";
        QTest::newRow("/1") << R"({"valueTable": {"1": "/1"}})"
                            << "General" << 5 << QVariant(12345) << "12345"
                            << "";
        QTest::newRow("no slash") << R"({"valueTable": {"1": "1000"}})"
                                  << "General" << 5 << QVariant(12345) << "12345.000"
                                  << "";
        QTest::newRow("ratio without value table") << R"({"primaryTable": {"1": "currentPrimary"}})"
                                                   << "General" << 5 << QVariant(12345) << "12345.000"
                                                   << "";
        QTest::newRow("current ratio") << R"({"primaryTable": {"1": "currentPrimary"}, "valueTable": {"1": "/1000"}})"
                                       << "General" << 5 << QVariant(1000) << "40.000"
                                       << "";
        QTest::newRow("Alarm, CT 333") << R"({"primaryTable": {"1": "currentPrimary"}, "valueTable": {"1": "/1000"}})"
                                       << "Alarm" << 333 << QVariant(1000) << "8.000"
                                       << "";
        QTest::newRow("Alarm, CT 5") << R"({"primaryTable": {"1": "currentPrimary"}, "valueTable": {"1": "/1000"}})"
                                     << "Alarm" << 5 << QVariant(1000) << "40.000"
                                     << "";
        QTest::newRow("longer Alarm name") << R"({"primaryTable": {"1": "powerPrimary"}, "valueTable": {"1": "/1000"}})"
                                           << "Alarm Setting" << 333 << QVariant(1000) << "80.000"
                                           << "";
        QTest::newRow("Alarm voltage") << R"({"primaryTable": {"1": "voltPrimary"}, "valueTable": {"1": "/1000"}})"
                                       << "Alarm" << 333 << QVariant(1000) << "2.000"
                                       << "";
        QTest::newRow("range and resolution")
            << R"({"primaryTable": {"1": "currentPrimary"}, "valueTable": {"1": "/1000"}, "rangeTable": {"1": "0~100"}})"
            << "Alarm" << 333 << QVariant(1000) << "8.000"
            << "Range : 0~800, Resolution : 0.008";
        QTest::newRow("4096 steps") << R"({"rangeTable": {"1": "0~20"}, "fixedRangeTable": {"1": "x"}})"
                                    << "General" << 5 << QVariant(2048) << "10.000"
                                    << "Range : 0~20";
        QTest::newRow("divisor 0") << R"({"valueTable": {"1": "/0"}})"
                                   << "General" << 5 << QVariant(5) << "0"
                                   << "";
        QTest::newRow("range without tilde") << R"({"valueTable": {"1": "/10"}, "rangeTable": {"1": "100"}})"
                                             << "General" << 5 << QVariant(55) << "5.5"
                                             << "";
        // Nothing read shows nothing, not a zero the meter never sent.
        QTest::newRow("missing value") << R"({"valueTable": {"1": "/100"}})"
                                       << "General" << 5 << QVariant() << ""
                                       << "";
    }

    void dependentScaling()
    {
        QFETCH(QString, properties);
        QFETCH(QString, pageName);
        QFETCH(int, ct2Spec);
        QFETCH(QVariant, raw);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        ViewTestPage page;
        // current ratio 40, volt ratio 2 under both CT specifications
        page.watch(
            {{K::CT2_SPEC, ct2Spec}, {K::PT1, 200.0}, {K::PT2, 100.0}, {K::CT1, ct2Spec == 5 ? 200 : 40}, {K::CT2, 5}});
        page.add(ItemKind::SpinBox, dependentId, R"({"range": {"min": "0", "max": "9"}})");
        QJsonObject edit = ViewTestPage::json(properties.toUtf8().constData());
        edit.insert("dependent", "CURRENT_WIRING");
        page.add(ItemKind::LineEdit, editId, edit);
        page.fill({{dependentId, 1}, {editId, raw}}, pageName);
        QCOMPARE(page.value<QLineEdit>(editId)->text(), text);
        QCOMPARE(page.value<QLineEdit>(editId)->toolTip(), toolTip);
    }

    void dependentValidator()
    {
        ViewTestPage page;
        page.watch({{K::CT2_SPEC, 333}, {K::CT1, 40}});
        page.add(ItemKind::SpinBox, dependentId, R"({"range": {"min": "0", "max": "9"}})");
        page.add(
            ItemKind::LineEdit, editId,
            R"({"dependent": "CURRENT_WIRING", "primaryTable": {"1": "currentPrimary"}, "valueTable": {"1": "/1000"}, "rangeTable": {"1": "0~100"}})");
        page.fill({{dependentId, 1}, {editId, 1000}}, "Alarm");
        const auto *validator = qobject_cast<const QDoubleValidator *>(page.value<QLineEdit>(editId)->validator());
        QVERIFY(validator);
        QCOMPARE(validator->bottom(), 0.0);
        QCOMPARE(validator->top(), 800.0);
        QCOMPARE(validator->decimals(), 3);
    }

    void dependentListedLaterReadsZero()
    {
        ViewTestPage page;
        page.add(ItemKind::LineEdit, editId,
                 R"({"dependent": "CURRENT_WIRING", "valueTable": {"0": "/10", "1": "/1000"}})");
        page.add(ItemKind::SpinBox, dependentId, R"({"range": {"min": "0", "max": "9"}})");
        page.fill({{editId, 12345}, {dependentId, 1}});
        QCOMPARE(page.value<QLineEdit>(editId)->text(), QString("1234.5"));
        page.fill({{editId, 12345}, {dependentId, 1}});
        QCOMPARE(page.value<QLineEdit>(editId)->text(), QString("12.345"));
    }

    void ratedLimits()
    {
        ViewTestPage page;
        page.watch({{K::VOLTAGE_WIRING, 3}, {K::CT2_SPEC, 200}});
        page.add(ItemKind::LineEdit, 1, R"({"translation": "Rated Voltage", "range": {"min": "10", "max": "9999"}})");
        page.add(ItemKind::LineEdit, 2,
                 R"({"translation": "Rated Current", "floatRange": {"min": "0.01", "max": "9.99"}})");
        page.add(ItemKind::LineEdit, 3, R"({"translation": "CT1", "range": {"min": "1", "max": "50000"}})");
        // A CT1 of another range shows the range it takes, which its refusal names too.
        page.add(ItemKind::LineEdit, 4, R"({"translation": "CT1", "range": {"min": "1", "max": "65535"}})");
        page.fill({{1, 400}, {2, 1.0f}, {3, 100}, {4, 100}});
        auto *voltage = page.value<QLineEdit>(1);
        QCOMPARE(qobject_cast<const QIntValidator *>(voltage->validator())->top(), 690);
        QCOMPARE(voltage->toolTip(), QString("Range : 10~690"));
        auto *current = page.value<QLineEdit>(2);
        QCOMPARE(current->text(), QString("1.00"));
        QCOMPARE(float(qobject_cast<const QDoubleValidator *>(current->validator())->top()), 1.2f);
        QCOMPARE(current->toolTip(), QString("Range : 0.01~1.2"));
        QCOMPARE(page.value<QLineEdit>(3)->toolTip(), QString("Range : 1~50000 or 5~50000"));
        QCOMPARE(page.value<QLineEdit>(4)->toolTip(), QString("Range : 1~65535"));
        QCOMPARE(qobject_cast<const QIntValidator *>(page.value<QLineEdit>(4)->validator())->top(), 65535);
    }

    void independentWiringLocks()
    {
        for (int enable : {1, 0}) {
            ViewTestPage page;
            page.watch({{K::INDEPENDENT_ENABLE, enable}});
            page.add(ItemKind::ComboBox, 1, R"({"isIICLocked": "1", "intToStringTable": {"0": "A", "1": "B"}})");
            page.add(ItemKind::Radio, 2, R"({"isIICLocked": true, "intToStringTable": {"0": "A", "1": "B"}})");
            page.fill({{1, 1}, {2, 1}});
            QCOMPARE(page.value<QComboBox>(1)->currentText(), QString("B"));
            QCOMPARE(page.value<QComboBox>(1)->isEnabled(), enable == 0);
            QCOMPARE(page.value<QButtonGroup>(2)->buttons().first()->isEnabled(), enable == 0);
            QCOMPARE(page.container(2)->findChild<QLabel *>("name")->isEnabled(), enable == 0);
        }
    }

    void moduleSections()
    {
        ViewTestPage page;
        page.watch({{K::IO21_MODEL, "E1"}, {K::IO31_MODEL, "N/A"}});
        auto *fitted = new QLabel("MDX-IO21", page.area);
        fitted->setObjectName("mainLabel");
        auto *absent = new QLabel("MDX-IO31", page.area);
        absent->setObjectName("mainLabel");
        auto *word = new QLabel("MDX-IO Module", page.area);
        word->setObjectName("mainLabel");
        auto *plain = new QLabel("Network", page.area);
        plain->setObjectName("mainLabel");
        page.fill({});
        page.fill({});
        QCOMPARE(fitted->text(), QString("MDX-IO21 <font color=\"#3CB371\">(Available)</font>"));
        QCOMPARE(absent->text(), QString("MDX-IO31 <font color=\"#DC143C\">(Unavailable)</font>"));
        QCOMPARE(word->text(), QString("MDX-IO Module <font color=\"#DC143C\">(Unavailable)</font>"));
        QCOMPARE(plain->text(), QString("Network"));
    }

    void otherKindsFillNothing()
    {
        ViewTestPage page;
        page.add(ItemKind::Label, 1, "{}");
        page.value<QLabel>(1)->setText("kept");
        page.fill({{1, 5}}, "General", 8);
        QCOMPARE(page.value<QLabel>(1)->text(), QString("kept"));
        QVERIFY(page.info(1).readValue.isNull());
        page.fill({{1, 5}}, "General", 42);
        QVERIFY(page.info(1).readValue.isNull());
    }
};

QTEST_MAIN(TestSettingValues)
#include "tst_setting_values.moc"
