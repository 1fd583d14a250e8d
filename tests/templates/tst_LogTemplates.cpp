/*
 * Builds the data log, event log and dual source pages and checks their status columns, read
 * controls, tables and the properties hung on the tables. The data log page comes from the
 * organizer through generatePage or from item groups through buildPage; the other two come from
 * table definitions written here. DebugCapture collects the templates' debug lines in the shared
 * debugLines list, which tells how many items were built into widgets. checkControlsIdle and
 * checkCleared hold what the pages have in common, before a read and after clearPage. checkCleared
 * also delivers the deferred deletes, so a page can be built again on the same widget.
 */
#include "models/ovridcev/OvriDCEVModbusDefs.h"
#include "models/ovridcev/OvriDCEVOrganizer.h"
#include "templates/ReadingDataLogTemplate.h"
#include "templates/ReadingDualTemplate.h"
#include "templates/ReadingEventTemplate.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

using K = OvriDCEVModbusDefs;

namespace {

// Counts the per-item debug lines the templates write.
QStringList debugLines;
// Keeps only the lines with this text; while the handler is installed, other messages are dropped
// and not passed on.
void collectDebug(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.contains("Generate! Size is"))
        debugLines << message;
}

// Empties debugLines and swaps the message handler for as long as it lives. The destructor puts
// the old handler back even when a failed QVERIFY returns early from the test, so later tests
// print as usual. Create it before building the page, or the lines are missed.
struct DebugCapture
{
    QtMessageHandler previous;
    DebugCapture()
    {
        debugLines.clear();
        previous = qInstallMessageHandler(collectDebug);
    }
    ~DebugCapture() { qInstallMessageHandler(previous); }
};

PageItem item(int id, int kind, const QJsonObject &properties = {})
{
    return PageItem{id, ItemDefinition{kind, properties}};
}

// Ids run on from firstId, and each item's translation carries its id: items(110, 3, 28) gives 110
// to 112, "Item 110" to "Item 112".
QVector<PageItem> items(int firstId, int count, int kind)
{
    QVector<PageItem> result;
    for (int i = 0; i < count; ++i)
        result.append(item(firstId + i, kind, QJsonObject{{"translation", QString("Item %1").arg(firstId + i)}}));
    return result;
}

// Counts the items of the frame's layout, spacers included. A missing frame or layout gives -1,
// which keeps it apart from a frame with an empty layout, which gives 0.
int columnCount(QWidget &page, const char *frameName)
{
    auto *frame = page.findChild<QFrame *>(frameName);
    return frame && frame->layout() ? frame->layout()->count() : -1;
}

// The state of a page before any read: only reading can be started, and the table is empty. A
// failed check returns from this helper alone; the test is marked as failed, but the caller goes
// on.
void checkControlsIdle(QWidget &page)
{
    QVERIFY(page.findChild<QPushButton *>("readButton")->isEnabled());
    QVERIFY(!page.findChild<QPushButton *>("stopButton")->isEnabled());
    QVERIFY(!page.findChild<QPushButton *>("saveButton")->isEnabled());
    auto *table = page.findChild<QTableView *>("mainTable");
    QVERIFY(table);
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(table->verticalHeader()->isHidden());
    QVERIFY(table->alternatingRowColors());
    auto *model = page.findChild<QStandardItemModel *>("mainModel");
    // The view must show the very model found by name on the page, since that is the one the tests
    // set titles on.
    QCOMPARE(table->model(), model);
    QCOMPARE(model->rowCount(), 0);
}

// Looks for the names before the deferred deletes are delivered at the end, so clearPage must
// already have taken the widgets off the page. Pointers into the cleared page must not be used
// after this call.
void checkCleared(QWidget &page)
{
    QVERIFY(!page.findChild<QLayout *>("mainLayout"));
    for (const char *name : {"statusFrame", "operateFrame", "readingFrame"})
        QVERIFY(!page.findChild<QFrame *>(name));
    QVERIFY(!page.findChild<QLabel *>("statusLabel"));
    QVERIFY(!page.findChild<QLabel *>("readingLabel"));
    QVERIFY(!page.findChild<QTableView *>("mainTable"));
    QVERIFY(!page.findChild<QStandardItemModel *>("mainModel"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Sets the size itself, so callers need not, and hides the page again at the end. Checks that
// depend on the page's size belong before the call.
void saveShot(QWidget &page, const QString &name)
{
    page.resize(900, 600);
    page.show();
    QCoreApplication::processEvents();
    const QString dir = qEnvironmentVariable("QV_ARTIFACT_DIR", QV_ARTIFACT_DIR);
    QDir().mkpath(dir);
    page.grab().save(dir + "/" + name + ".png");
    page.hide();
}

// The event page as the VantrelX and VantrelM models shape it.
TableDefinition eventDefinition()
{
    QVector<PageItem> sequence = items(200, 50, 18);
    // Two items carry a table with the same key, "1", so the page can keep only one text for it;
    // eventPage expects the later one, "Swell".
    sequence[7].definition.properties.insert("bitToStringTable", QJsonObject{{"1", "Sag"}});
    sequence[31].definition.properties.insert("bitToStringTable", QJsonObject{{"1", "Swell"}});
    // The order of the groups counts: the tests replace the sequence as rows[3] and remove the
    // button group as the last one.
    return TableDefinition{
        {"No.", "Time Stamp", "Reason", "Rating (V)", "Threshold (%)", "Half-cycle"},
        {ItemGroup{"Event Log Status", {item(100, 0, QJsonObject{{"translation", "Latest Event"}})}},
         ItemGroup{"Read Setting", items(110, 3, 28)}, ItemGroup{"Read Area", items(120, 1, 28)},
         ItemGroup{"Read Sequence", sequence},
         ItemGroup{"Button",
                   {item(300, 2, QJsonObject{{"translation", "Clear Event Log"}, {"command", "clear"}}),
                    item(301, 2, QJsonObject{{"translation", "Second"}})}}}};
}

TableDefinition dualDefinition()
{
    // Six values with ids 10 to 15 and one button with id 16 make the seven columns expected in
    // the reading frame.
    QVector<PageItem> reading = items(10, 6, 0);
    reading.append(item(16, 2, QJsonObject{{"translation", "Clear Dual Source Energy"}}));
    QVector<PageItem> sequence = items(100, 45, 18);
    // Items 1 and 10 of the sequence both give a text for the key "0", as items 2 and 10 do for
    // the direction. The test expects the texts of item 10, the later one.
    sequence[1].definition.properties.insert("controlIntToStringTable", QJsonObject{{"0", "Grid"}});
    sequence[2].definition.properties.insert("directionIntToStringTable", QJsonObject{{"0", "Import"}});
    sequence[10].definition.properties.insert("controlIntToStringTable", QJsonObject{{"0", "Generator"}});
    sequence[10].definition.properties.insert("directionIntToStringTable", QJsonObject{{"0", "Export"}});
    return TableDefinition{{"No.", "Time Stamp", "Switching Mode", "Metering Direction", "Energy 1 (To Grid)",
                            "Energy 1 (To Generator)", "Energy 2 (To Grid)", "Energy 2 (To Generator)",
                            "Energy 3 (To Grid)", "Energy 3 (To Generator)"},
                           {ItemGroup{"Dual Source Reading", reading},
                            ItemGroup{"Log Status",
                                      {item(20, 0, QJsonObject{{"translation", "Records"}}),
                                       item(21, 2, QJsonObject{{"translation", "Clear Log"}})}},
                            ItemGroup{"Read Operation", {item(30, 28)}}, ItemGroup{"Read Area", {item(31, 28)}},
                            ItemGroup{"Read Sequence", sequence}}};
}

} // namespace

// Each test makes its own template and page. Several build more than once on the same page, which
// works because clearPage comes before the next build.
class TestLogTemplates : public QObject
{
    Q_OBJECT

private slots:
    // Builds the page from the real organizer, with a translation for three of the status
    // registers only; all six must still get a column.
    void dataLogPageFromTheModel()
    {
        ItemPropertyMap properties;
        properties.insert(K::LOG2_MAX_RECORD, QJsonObject{{"translation", "Max Record"}});
        properties.insert(K::LOG2_USED_RECORD, QJsonObject{{"translation", "Used Record"}});
        properties.insert(K::LOG2_FIRST_TIME, QJsonObject{{"translation", "First Record Time"}});
        OvriDCEVOrganizer organizer;
        // The pages must be built before generatePage can look one up by name.
        organizer.buildPages(properties);
        ReadingDataLogTemplate tmpl;
        QWidget page;
        DebugCapture capture;
        const ItemInfoMap map = tmpl.generatePage(&page, "Data Log 2 Reading", &organizer);

        QCOMPARE(map.size(), 11); // six status values, four read settings, the read window
        // Only the six status values write a line; the read settings and the read window are in
        // the map but get no widget of their own.
        QCOMPARE(debugLines.size(), 6);
        QCOMPARE(columnCount(page, "statusFrame"), 6);
        // The container of a value is named after its register id in decimal and holds a label
        // named "value". Both names are needed to find where a value is shown.
        QVERIFY(page.findChild<QWidget *>(QString::number(K::LOG2_USED_RECORD))->findChild<QLabel *>("value"));
        auto *status = page.findChild<QLabel *>("statusLabel");
        QCOMPARE(status->text(), QString("Data Log 2 Status"));
        // Character 9 of the title is the log's number: "Data Log " takes up places 0 to 8. A
        // title worded otherwise would move it.
        QCOMPARE(status->text().at(9), QChar('2'));
        // The page is not shown yet, so isVisible would be false for every child. isVisibleTo
        // tells whether the label itself is hidden.
        QVERIFY(!status->isVisibleTo(&page));

        // The meter window writes its record request to the two highest ids: the
        // last read setting and the read window.
        const QList<int> keys = map.keys();
        // Compared as sets, so it does not matter which of the two ids is the higher.
        QCOMPARE(QSet<int>({keys.at(keys.size() - 1), keys.at(keys.size() - 2)}),
                 QSet<int>({int(K::LOG123_READ_ALL), int(K::LOG123_READ_WINDOW)}));

        auto *combo = page.findChild<QComboBox *>("readCombo");
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(0), QString("Read Latest 50 Records"));
        QCOMPARE(combo->itemText(1), QString("Read 1000 Records"));
        QCOMPARE(combo->itemText(2), QString("Read 64000 Records"));
        QCOMPARE(combo->currentIndex(), 0);
        // The entries carry no user data, so a choice can be told only by its index or its text.
        QVERIFY(!combo->itemData(0).isValid());
        auto *spin = page.findChild<QSpinBox *>("startNumSpin");
        QVERIFY(!spin->isEnabled());
        QCOMPARE(spin->maximum(), 99);
        auto *startTime = page.findChild<QDateTimeEdit *>("startTimeEdit");
        QVERIFY(!startTime->isEnabled());
        QCOMPARE(startTime->displayFormat(), QString("yyyy-MM-dd HH:mm:ss"));
        checkControlsIdle(page);
        // The data log page starts without titles, unlike the event and dual source pages, whose
        // titles come with their definition.
        QCOMPARE(page.findChild<QStandardItemModel *>("mainModel")->columnCount(), 0);
        saveShot(page, "data_log_read_page");

        tmpl.clearPage(&page);
        checkCleared(page);
        tmpl.clearPage(&page); // nothing left: nothing happens
    }

    // Titles set on a log table before any record (by the template, by the data log's
    // parameter list, by a read emptying the table) widen their columns to show them.
    void titlesWidenTheirColumns()
    {
        OvriDCEVOrganizer organizer;
        organizer.buildPages(ItemPropertyMap());
        ReadingDataLogTemplate tmpl;
        QWidget page;
        tmpl.generatePage(&page, "Data Log 2 Reading", &organizer);
        page.resize(900, 600);
        page.show();
        // Section sizes are checked on a window that is really shown, with its layout and style
        // applied.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *table = page.findChild<QTableView *>("mainTable");
        auto *model = page.findChild<QStandardItemModel *>("mainModel");
        QVERIFY(table && model);
        QHeaderView *header = table->horizontalHeader();
        const QStringList titles = {"No.", "TimeStamp", "Voltage AN (Max) [V]", "Active Energy Import [kWh]"};
        // The first pass sets titles on a new table. The second clears the model first, which
        // removes its columns and titles, so the sections are made anew and must be widened again.
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1)
                model->clear(); // as a read empties the table and puts its titles back
            model->setHorizontalHeaderLabels(titles);
            QCOMPARE(header->count(), titles.size());
            for (int c = 0; c < titles.size(); ++c)
                QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c), qPrintable(titles.at(c)));
            // A short title keeps the default width: columns are never narrowed.
            QCOMPARE(header->sectionSize(0), header->defaultSectionSize());
            // Without this check the test would also pass if every title fitted the default width
            // and nothing had been widened.
            QVERIFY(header->sectionSize(3) > header->defaultSectionSize());
        }
        saveShot(page, "data_log_read_page_titles");
        tmpl.clearPage(&page);
    }

    // Mixes the kinds within and across groups to show that the kind, not the group, decides what
    // gets a column.
    void dataLogStatusColumn()
    {
        ReadingDataLogTemplate tmpl;
        QWidget page;
        DebugCapture capture;
        const QVector<ItemGroup> groups = {ItemGroup{"Data Log 1 Status", items(1, 3, 0) + items(10, 2, 28)},
                                           ItemGroup{"Only Registers", items(20, 3, 28)},
                                           ItemGroup{"Other", {item(30, 12)}}};
        const ItemInfoMap map = tmpl.buildPage(&page, groups);
        // All items are in the map whatever their kind: 3 + 2 from the first group, 3 from the
        // second and 1 from the third.
        QCOMPARE(map.size(), 9);
        QCOMPARE(map.value(30).kind, 12);
        // One line for each of the items 1, 2, 3 and 30. The last is item 30, whose container is
        // empty and so has the size 0 by 0.
        QCOMPARE(debugLines.size(), 4);
        QVERIFY(debugLines.last().contains("QSize(0, 0)"));
        // Kind 0 in named containers, the other kind in an empty one; kind 28 nowhere.
        QCOMPARE(columnCount(page, "statusFrame"), 4);
        QVERIFY(page.findChild<QWidget *>("2"));
        QVERIFY(!page.findChild<QWidget *>("10"));
        QVERIFY(!page.findChild<QWidget *>("30"));
        tmpl.clearPage(&page);
        checkCleared(page);

        // A definition without groups still builds an idle page.
        QVERIFY(tmpl.buildPage(&page, {}).isEmpty());
        // The label exists even without a group to name it; its text is empty.
        QCOMPARE(page.findChild<QLabel *>("statusLabel")->text(), QString());
        tmpl.clearPage(&page);
        checkCleared(page);
    }

    void eventPage()
    {
        ReadingEventTemplate tmpl;
        QWidget page;
        DebugCapture capture;
        const ItemInfoMap map = tmpl.buildPage(&page, eventDefinition());

        QCOMPARE(map.size(), 57);        // 1 + 3 + 1 + 50 + both button items
        QCOMPARE(debugLines.size(), 53); // the label, 50 sequence items and both buttons
        // The label, then the one clear button.
        QCOMPARE(columnCount(page, "statusFrame"), 2);
        // Both button items are in the map, but only the first, id 300, becomes a button, inside a
        // container named after that id.
        const QList<QPushButton *> buttons = page.findChildren<QPushButton *>("clearButton");
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->text(), QString("Clear Event Log"));
        QCOMPARE(buttons.first()->parentWidget()->objectName(), QString("300"));
        QCOMPARE(page.findChild<QLabel *>("statusLabel")->text(), QString("Event Log Status"));

        auto *combo = page.findChild<QComboBox *>("readCombo");
        QCOMPARE(combo->itemText(0), QString("Read Latest 10 Records"));
        QCOMPARE(combo->itemText(1), QString("Read Latest 50 Records"));
        QCOMPARE(combo->itemText(2), QString("Read 1000 Records"));
        QVERIFY(!page.findChild<QSpinBox *>("startNumSpin")->isEnabled());
        QVERIFY(!page.findChild<QDateTimeEdit *>("startTimeEdit"));
        checkControlsIdle(page);

        auto *table = page.findChild<QTableView *>("mainTable");
        auto *model = page.findChild<QStandardItemModel *>("mainModel");
        QCOMPARE(model->columnCount(), 6);
        // Sections count from 0, so 3 is the fourth title.
        QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QString("Rating (V)"));
        // The ids of the sequence hang on the table as a property in the order of the definition,
        // which a plain look at the id map would not give for a sequence out of order.
        const QVector<int> sequence = table->property("readSequence").value<QVector<int>>();
        QCOMPARE(sequence.size(), 50);
        QCOMPARE(sequence.first(), 200);
        QCOMPARE(sequence.last(), 249);
        // Item 7 gives "Sag" and item 31 gives "Swell" for the same key; the later table replaces
        // the earlier one.
        QCOMPARE(table->property("bitToStringTable").toJsonObject(), QJsonObject({{"1", "Swell"}}));

        tmpl.clearPage(&page);
        checkCleared(page);
        // checkCleared does not look for the clear button, so it is checked here.
        QVERIFY(!page.findChild<QPushButton *>("clearButton"));
    }

    void eventPageWithoutTextsOrButton()
    {
        ReadingEventTemplate tmpl;
        QWidget page;
        TableDefinition definition = eventDefinition();
        definition.rows[3].items = items(200, 2, 18);
        // Drops the button group, which leaves 1 + 3 + 1 + 2 = 7 items in the map.
        definition.rows.removeLast();
        const ItemInfoMap map = tmpl.buildPage(&page, definition);
        QCOMPARE(map.size(), 7);
        auto *table = page.findChild<QTableView *>("mainTable");
        // When no item of the sequence has a table, the property stays unset and is not an empty
        // object, so a reader can tell the two apart with isValid.
        QVERIFY(!table->property("bitToStringTable").isValid());
        QCOMPARE(table->property("readSequence").value<QVector<int>>(), QVector<int>({200, 201}));
        QVERIFY(!page.findChild<QPushButton *>("clearButton"));
        tmpl.clearPage(&page);

        // Not even a fourth group: the sequence is empty, but set.
        QVERIFY(tmpl.buildPage(&page, TableDefinition{}).isEmpty());
        QVERIFY(page.findChild<QTableView *>("mainTable")->property("readSequence").value<QVector<int>>().isEmpty());
        tmpl.clearPage(&page);
        checkCleared(page);
    }

    void dualSourcePage()
    {
        ReadingDualTemplate tmpl;
        QWidget page;
        DebugCapture capture;
        const ItemInfoMap map = tmpl.buildPage(&page, dualDefinition());

        // Only the reading group (7 items) and the log status group (2) enter the map. The ids of
        // the other three groups are found on the table's properties alone.
        QCOMPARE(map.size(), 9);
        QVERIFY(!map.contains(30) && !map.contains(100));
        QCOMPARE(columnCount(page, "readingFrame"), 7);
        QCOMPARE(columnCount(page, "statusFrame"), 2);
        // One button in each column group: id 16 under the readings and id 21 under the log
        // status.
        QCOMPARE(page.findChildren<QPushButton *>("clearButton").size(), 2);
        QCOMPARE(page.findChild<QLabel *>("readingLabel")->text(), QString("Dual Source Reading"));
        QCOMPARE(page.findChild<QLabel *>("statusLabel")->text(), QString("Log Status"));
        QVERIFY(!page.findChild<QLabel *>("statusLabel")->isVisibleTo(&page));
        // One line per column, 7 + 2. Unlike on the event page, the 45 items of the sequence write
        // none.
        QCOMPARE(debugLines.size(), 9);

        QVERIFY(!page.findChild<QComboBox *>("readCombo"));
        QVERIFY(!page.findChild<QSpinBox *>("startNumSpin"));
        QVERIFY(!page.findChild<QDateTimeEdit *>("startTimeEdit"));
        QCOMPARE(page.findChild<QFrame *>("operateFrame")->layout()->count(), 3);
        checkControlsIdle(page);

        auto *table = page.findChild<QTableView *>("mainTable");
        QCOMPARE(page.findChild<QStandardItemModel *>("mainModel")->columnCount(), 10);
        // A group of one item is still stored as a vector, so readers handle every group alike.
        QCOMPARE(table->property("readOperation").value<QVector<int>>(), QVector<int>({30}));
        QCOMPARE(table->property("readArea").value<QVector<int>>(), QVector<int>({31}));
        QCOMPARE(table->property("readSequence").value<QVector<int>>().size(), 45);
        // The texts of item 10 replace those of items 1 and 2, which came earlier in the sequence.
        QCOMPARE(table->property("controlIntToStringTable").toJsonObject(), QJsonObject({{"0", "Generator"}}));
        QCOMPARE(table->property("directionIntToStringTable").toJsonObject(), QJsonObject({{"0", "Export"}}));
        saveShot(page, "dual_source_page");

        tmpl.clearPage(&page);
        checkCleared(page);
    }

    // Items of kinds 28 and 12 among the readings stay in the map, but only the item of kind 0
    // gets a column.
    void dualSourceOddItems()
    {
        ReadingDualTemplate tmpl;
        QWidget page;
        DebugCapture capture;
        TableDefinition definition = dualDefinition();
        definition.rows[0].items = {item(1, 28), item(2, 12), item(3, 0)};
        const ItemInfoMap map = tmpl.buildPage(&page, definition);
        QCOMPARE(map.value(1).kind, 28);
        QCOMPARE(map.value(2).kind, 12);
        QCOMPARE(columnCount(page, "readingFrame"), 1);
        QCOMPARE(debugLines.size(), 4); // items 2 and 3, then the status column's two
        // The first line is that of item 2: kind 12 is reported with the size 0 by 0 though no
        // column is added, while item 1, of kind 28, is not reported.
        QVERIFY(debugLines.first().contains("QSize(0, 0)"));
        tmpl.clearPage(&page);

        // Fewer than five groups: the vectors are set and empty.
        QVERIFY(tmpl.buildPage(&page, TableDefinition{}).isEmpty());
        auto *table = page.findChild<QTableView *>("mainTable");
        QVERIFY(table->property("readArea").value<QVector<int>>().isEmpty());
        // With no sequence there is no text table to store, so this property stays unset.
        QVERIFY(!table->property("controlIntToStringTable").isValid());
        tmpl.clearPage(&page);
        checkCleared(page);
    }
};

QTEST_MAIN(TestLogTemplates)
#include "tst_LogTemplates.moc"
