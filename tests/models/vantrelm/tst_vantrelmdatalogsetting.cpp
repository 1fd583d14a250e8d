// The VantrelM data-log setting pages built from the VantrelM page model with
// the real template and filled by the view updater of a VantrelM meter window:
// the records a log holds follow from the registers chosen and the sectors
// given, the sector label counts what logs 1 to 3 leave of the meter's 100
// sectors, and the size of data log 4 is fixed by the meter.

#include "models/vantrelm/VantrelMV4ModbusDefs.h"
#include "models/vantrelm/VantrelMV4Organizer.h"
#include "support/TestWorkFolder.h"
#include "templates/SettingDataLogTemplate.h"
#include "view/ViewUpdater.h"

#include <QLabel>
#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace {

using K = VantrelMV4ModbusDefs;

// The first registers of each log's keys; the other logs' keys stand at the
// same distance from them.
struct LogKeys
{
    int set1, reg, sec;
};
const LogKeys logKeys[4] = {{K::LOG1_SET_1, K::LOG1_REG, K::LOG1_SEC},
                            {K::LOG2_SET_1, K::LOG2_REG, K::LOG2_SEC},
                            {K::LOG3_SET_1, K::LOG3_REG, K::LOG3_SEC},
                            {K::LOG4_SET_1, K::LOG4_REG, K::LOG4_SEC}};

// The log's first setting word as the meter reports it: the registers in use
// in the high byte, the sectors in the low byte.
QString settingWord(int used, int sectors)
{
    return QStringLiteral("%1%2").arg(used, 2, 16, QChar('0')).arg(sectors, 2, 16, QChar('0'));
}

// Selection registers holding `used` registers of catalogue entries, in
// catalogue order, as the meter stores a selection.
QVector<int> selectionOf(const ParaSelectDefinition &definition, int used)
{
    QVector<int> addresses;
    for (const ParaCatalogueClass &c : definition.catalogue) {
        for (const ParaCatalogueEntry &e : c.entries) {
            if (addresses.size() + e.width > used)
                continue;
            addresses << e.startAddress;
            if (e.width == 2)
                addresses << e.startAddress + 1;
        }
    }
    return addresses;
}

} // namespace

class TestVantrelMDataLogSetting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void spaceFigures_data();
    void spaceFigures();

private:
    std::unique_ptr<TestWorkFolder> m_folder;
    std::unique_ptr<VantrelMV4Organizer> m_organizer;
};

void TestVantrelMDataLogSetting::initTestCase()
{
    m_folder.reset(new TestWorkFolder);
    QVERIFY(m_folder->activate());
    m_organizer.reset(new VantrelMV4Organizer);
    QCOMPARE(m_organizer->organize(QStringLiteral("6.13")), 0);
}

void TestVantrelMDataLogSetting::spaceFigures_data()
{
    QTest::addColumn<int>("log");
    QTest::addColumn<int>("used");
    QTest::addColumn<int>("sectors");
    QTest::addColumn<QVector<int>>("sectorsOfLogs123");
    QTest::addColumn<QString>("maxRecord");
    QTest::addColumn<QString>("sectorLabel");
    QTest::addColumn<bool>("sectorsEditable");

    // A record is the chosen registers and 12 words of its own; a sector holds
    // 65536 words of whole records.
    QTest::newRow("nothing chosen, 10 sectors") << 1 << 0 << 10 << QVector<int>{10, 30, 30} << "54610"
                                                << "Sectors (30 remain)" << true;
    QTest::newRow("all 114 registers, 1 sector") << 2 << 114 << 1 << QVector<int>{30, 1, 30} << "273"
                                                 << "Sectors (39 remain)" << true;
    QTest::newRow("logs 1 to 3 at 30 sectors") << 3 << 0 << 30 << QVector<int>{30, 30, 30} << "163830"
                                               << "Sectors (10 remain)" << true;
    QTest::newRow("log 4, 38 registers, 5 sectors") << 4 << 38 << 5 << QVector<int>{30, 30, 30} << "3720"
                                                    << "Sectors" << false;
}

void TestVantrelMDataLogSetting::spaceFigures()
{
    QFETCH(int, log);
    QFETCH(int, used);
    QFETCH(int, sectors);
    QFETCH(QVector<int>, sectorsOfLogs123);
    QFETCH(QString, maxRecord);
    QFETCH(QString, sectorLabel);
    QFETCH(bool, sectorsEditable);

    const QString name = QStringLiteral("Data Log %1").arg(log);
    const LogKeys &keys = logKeys[log - 1];
    QWidget window;
    auto *area = new QWidget(&window);
    auto *updater = new ViewUpdater(&window, area, 1);

    // What the initial pages read of logs 1 to 3, as the meter window hands it on.
    RestrictionValues restriction = updater->restrictionValues();
    for (int i = 0; i < 3; ++i)
        restriction.watched.insert(logKeys[i].sec, settingWord(0, sectorsOfLogs123.at(i)));
    updater->setRestrictionValues(restriction);

    SettingDataLogTemplate page;
    updater->setItemInfoMap(page.generatePage(area, name, m_organizer.get()));
    const QVector<int> selection = selectionOf(m_organizer->getDataLogSelect(name), used);
    QCOMPARE(selection.size(), used);
    QVector<ModbusValuePair> values;
    for (int id : m_organizer->getPageEnumVec(name)) {
        QVariant value;
        if (id >= keys.set1 && id < keys.set1 + m_organizer->getDataLogSelect(name).maxSpace)
            value = selection.value(id - keys.set1, 0);
        else if (id == keys.reg || id == keys.sec)
            value = settingWord(used, sectors);
        values.append({id, value});
    }
    updater->updatePage(name, values, m_organizer->getPageInfo(name).pageKind, area);

    QCOMPARE(area->findChild<QLabel *>("usedValueLabel")->text(), QString::number(used));
    QCOMPARE(area->findChild<QSpinBox *>("sectorSpin")->value(), sectors);
    QCOMPARE(area->findChild<QLabel *>("maxRecordValueLabel")->text(), maxRecord);
    QCOMPARE(area->findChild<QLabel *>("sectorLabel")->text(), sectorLabel);
    QCOMPARE(area->findChild<QSpinBox *>("sectorSpin")->isEnabled(), sectorsEditable);
}

QTEST_MAIN(TestVantrelMDataLogSetting)
#include "tst_vantrelmdatalogsetting.moc"
