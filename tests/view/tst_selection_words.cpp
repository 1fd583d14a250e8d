#include "view/ItemProperties.h"
#include "view/ViewUpdater.h"

#include <QWidget>
#include <QtTest>

namespace {

// A selection page's item map as the template hands it over: ids in page order.
ItemInfoMap selectionMap(int entries, const QVariant &value = QVariant())
{
    ItemInfoMap map;
    for (int i = 0; i < entries; ++i)
        map.insert(1000 + i, ItemInfo{28, value, value});
    return map;
}

} // namespace

class TestSelectionWords : public QObject
{
    Q_OBJECT

private slots:
    void parameterSelectionOf32Slots()
    {
        QWidget area;
        ViewUpdater updater(nullptr, &area, 0);
        updater.setItemInfoMap(selectionMap(34));
        updater.writeParaList(32, 3, {0x4000, 0x4001, 0x3200});
        const ItemInfoMap map = updater.itemInfoMap();
        QCOMPARE(map.value(1000).editedValue, QVariant(6));
        QCOMPARE(map.value(1001).editedValue, QVariant(16384));
        QCOMPARE(map.value(1002).editedValue, QVariant(16385));
        QCOMPARE(map.value(1003).editedValue, QVariant(12800));
        QCOMPARE(map.value(1004).editedValue, QVariant(0));
        QCOMPARE(map.value(1032).editedValue, QVariant(0));
        const QString text = "0006"
                             "4000"
                             "4001"
                             "3200"
            + QString("0000").repeated(29);
        QCOMPARE(map.value(1033).editedValue, QVariant(text));
        QCOMPARE(text.length(), 132);

        updater.writeParaList(32, 0, {});
        QCOMPARE(updater.itemInfoMap().value(1033).editedValue, QVariant(QString("0000").repeated(33)));
    }

    void dataLogOf38Slots()
    {
        QWidget area;
        ViewUpdater updater(nullptr, &area, 1);
        ItemInfoMap map = selectionMap(38 + 9);
        map[1000].editedValue = "000A";
        map[1001].editedValue = "000A";
        map[1002].editedValue = 15;
        updater.setItemInfoMap(map);
        updater.writeDataLogList(38, 3, {0x4000, 0x4001, 0x3200});
        const ItemInfoMap result = updater.itemInfoMap();
        QCOMPARE(result.value(1000).editedValue, QVariant("030A"));
        QCOMPARE(result.value(1001).editedValue, QVariant("030A"));
        QCOMPARE(result.value(1002).editedValue, QVariant(15));
        QCOMPARE(result.value(1003).editedValue, QVariant(0x4000));
        QCOMPARE(result.value(1040).editedValue, QVariant(0));
        const QString block = result.value(1000 + 38 + 7).editedValue.toString();
        QCOMPARE(block,
                 QString("030A"
                         "000f"
                         "4000"
                         "4001"
                         "3200")
                     + QString("0000").repeated(35));
        QCOMPARE(block.length(), 160);
        QVERIFY(result.value(1000 + 38 + 8).editedValue.isNull()); // write-all text 2 untouched
    }

    void maxRecordCount_data()
    {
        QTest::addColumn<int>("used");
        QTest::addColumn<int>("sectors");
        QTest::addColumn<int>("records");
        QTest::newRow("1 register, 7 sectors") << 1 << 7 << 32767;
        QTest::newRow("114 registers, 100 sectors") << 114 << 100 << 27300;
        QTest::newRow("empty selection") << 0 << 10 << 54610;
        QTest::newRow("empty selection, 1 sector") << 0 << 1 << 5461;
    }

    void maxRecordCount()
    {
        QFETCH(int, used);
        QFETCH(int, sectors);
        QFETCH(int, records);
        QCOMPARE(ViewUpdater::maxRecordCount(used, sectors), records);
    }

    void hexGroups()
    {
        QCOMPARE(ItemProperties::hexTimeFields("230718102030"), QString("1707120a141e"));
        QCOMPARE(ItemProperties::hexWord(0x3200), QString("3200"));
        QCOMPARE(ItemProperties::hexWord(0x12345), QString("12345"));
        QCOMPARE(ItemProperties::hexByte(10), QString("0a"));
        QCOMPARE(ItemProperties::withBit("0000000000000000", 3, '1'), QString("0000000000001000"));
        QCOMPARE(ItemProperties::withField("0000000000000000", 2, "11"), QString("0000000000110000"));
        QCOMPARE(ItemProperties::bitField("0000000000001000", 1), QString("10"));
        QCOMPARE(ItemProperties::bitValue("01", 15), 0);
    }
};

QTEST_MAIN(TestSelectionWords)
#include "tst_selection_words.moc"
