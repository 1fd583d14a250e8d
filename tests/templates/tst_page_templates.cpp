// The page templates built from hand-made page records: placement of groups
// and items, exact sizes, table cells and cell maps, and tearing pages down,
// also from inside a click of one of the page's own buttons.
#include "templates/ReadingNumberTemplate.h"
#include "widgets/SheetLook.h"
#include "templates/ReadingTableTemplate.h"
#include "templates/SettingTableTemplate.h"
#include "templates/SettingTemplate.h"
#include "widgets/FrameFit.h"
#include "widgets/TitleFrame.h"

#include "widgets/ProgramFonts.h"

#include <QApplication>

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Kinds are passed as bare numbers so that tests can also use kinds a template has no builder for.
// Fields not set here keep their defaults.
PageItem item(int id, int kind, const QJsonObject &properties = QJsonObject())
{
    PageItem result;
    result.registerId = id;
    result.definition.itemKind = kind;
    result.definition.properties = properties;
    return result;
}

// The name is what a layout string refers to, so it has to match the part before the semicolon
// exactly for the group's items to be placed.
ItemGroup group(const QString &name, const QVector<PageItem> &items)
{
    ItemGroup result;
    result.name = name;
    result.items = items;
    return result;
}

SectionGroups section(const QString &name, const QVector<ItemGroup> &groups)
{
    SectionGroups result;
    result.section = name;
    result.groups = groups;
    return result;
}

// Each inner list is one row of groups, written as "name;rows*columns". "Communication Channel
// 1;1*4" is one row high and four columns wide, which gridCell reports as width 4 and height 1.
GroupLayout layout(const QString &sectionName, const QVector<QVector<QString>> &rows)
{
    GroupLayout result;
    result.section = sectionName;
    result.rows = rows;
    return result;
}

// Sets the vertical and the horizontal margin of each level to the same value, so one number per
// level is enough to recognise it in the checks.
LayoutMargins margins(int page, int sectionMargin, int groupMargin)
{
    LayoutMargins result;
    result.pageVertical = result.pageHorizontal = page;
    result.sectionVertical = result.sectionHorizontal = sectionMargin;
    result.groupVertical = result.groupHorizontal = groupMargin;
    return result;
}

// The "translation" property is the text that the built widget shows.
QJsonObject caption(const QString &text) { return QJsonObject{{"translation", text}}; }

// Position and span of a widget in a grid layout.
QRect gridCell(QGridLayout *grid, QWidget *widget)
{
    const int index = grid->indexOf(widget);
    if (index < 0)
        return QRect();
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    return QRect(column, row, columnSpan, rowSpan);
}

// Delivers the pending deferred deletes of all objects at once. Most tests run without an event
// loop of their own, so deleteLater would otherwise not have taken effect when they check.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

} // namespace

// The class holds no state: the tests make their own areas and templates and can run alone or in
// any order. Their records are written by hand, so the expected cells and sizes can be worked out
// from the numbers in the test itself.
class TestPageTemplates : public QObject
{
    Q_OBJECT

private slots:
    void settingPlacementWithoutTitles();
    void settingTitlesWhenEveryRowHoldsOneGroup();
    void settingEdgeCases();
    void settingItemsWithoutBuilder();
    void debugLinePerPlacedItem();
    void readingNumberPlacement();
    void readingNumberClockAndButtons();
    void settingTable();
    void settingTableRowLongerThanHeaders();
    void settingTableLaidOutAndDrawnOnceWhenShown();
    void readingTableCellsAndMaps();
    void readingTableStatusSection_data();
    void readingTableStatusSection();
    void clearRemovesEverythingAndDeletesLater();
    void tearDownInsideButtonClick();
    void buildReplacesForeignLayout();
};

// Covers placement on a page where some rows hold two groups. The rows are 1, 2, 2 and 2 high, so
// they start at grid rows 0, 1, 3 and 5 and end at 7, and the widest is 4 columns. The last group
// of a narrower row is widened to fill it.
void TestPageTemplates::settingPlacementWithoutTitles()
{
    const QVector<SectionGroups> sections{
        section("Main",
                {group("Communication Channel 1", {item(1, 0, caption("Baud"))}), group("Wiring", {item(2, 8)}),
                 group("PT / CT Ratios", {item(3, 10)}), group("Real-Time", {item(4, 4)}),
                 group("Demand", {item(5, 12), item(6, 12), item(7, 12)}), group("Dual Source", {item(8, 6)})})};
    const QVector<GroupLayout> layouts{layout("Main",
                                              {{"Communication Channel 1;1*4"},
                                               {"Wiring;2*1", "PT / CT Ratios;2*3"},
                                               {"Real-Time;2*1", "Demand;2*2"},
                                               {"Dual Source;2*3"}})};
    QWidget area;
    SettingTemplate page;
    // Three different margins, so that a value used at the wrong level is noticed.
    const ItemInfoMap map = page.buildPage(&area, sections, layouts, margins(3, 4, 10));
    // The keys come out in ascending order whatever the order of building, so they compare with a
    // sorted list.
    QCOMPARE(map.keys(), QList<int>({1, 2, 3, 4, 5, 6, 7, 8}));
    QCOMPARE(map.value(5).kind, 12);
    QVERIFY(!map.value(5).readValue.isValid() && !map.value(5).editedValue.isValid());

    auto *mainLayout = area.findChild<QVBoxLayout *>("mainLayout");
    QVERIFY(mainLayout);
    QCOMPARE(area.layout(), mainLayout);
    QCOMPARE(mainLayout->contentsMargins(), QMargins(3, 3, 3, 3));
    QCOMPARE(mainLayout->alignment(), Qt::AlignLeft | Qt::AlignTop);
    // The update button, the section's label and the section's frame, in this order.
    QCOMPARE(mainLayout->count(), 3);
    auto *update = qobject_cast<QPushButton *>(mainLayout->itemAt(0)->widget());
    QCOMPARE(update->objectName(), QStringLiteral("updateButton"));
    QCOMPARE(update->text(), QStringLiteral("Update"));
    QCOMPARE(update->size(), QSize(120, 30));
    QCOMPARE(SheetLook::sheet(update),
             QStringLiteral("QPushButton{font-family:Segoe UI;font:bold;font-size:16px;color:rgb(65,105,225)}"));
    QCOMPARE(mainLayout->itemAt(1)->widget()->objectName(), QStringLiteral("mainLabel"));
    auto *sectionFrame = qobject_cast<QFrame *>(mainLayout->itemAt(2)->widget());
    QCOMPARE(sectionFrame->objectName(), QStringLiteral("mainFrame"));
    // Four columns of 180 and seven rows of 80 give 720 x 560.
    QCOMPARE(sectionFrame->size(), QSize(180 * 4, 80 * 7));
    QCOMPARE(sectionFrame->frameShape(), QFrame::Box);

    auto *grid = qobject_cast<QGridLayout *>(sectionFrame->layout());
    QCOMPARE(grid->contentsMargins(), QMargins(4, 4, 4, 4));
    // The lambda is called on the spot with 5, so this is the container of item 5 itself; frameOf
    // below gives the group frame around an item.
    QWidget *container = [&](int id) { return area.findChild<QWidget *>(QString::number(id)); }(5);
    auto frameOf = [&](int id) { return area.findChild<QWidget *>(QString::number(id))->parentWidget(); };
    QCOMPARE(gridCell(grid, frameOf(1)), QRect(0, 0, 4, 1));
    QCOMPARE(gridCell(grid, frameOf(2)), QRect(0, 1, 1, 2));
    QCOMPARE(gridCell(grid, frameOf(3)), QRect(1, 1, 3, 2));
    QCOMPARE(gridCell(grid, frameOf(4)), QRect(0, 3, 1, 2));
    // "Real-Time" takes one column and "Demand" two, which leaves one of the four columns free;
    // the last group of the row gets it.
    QCOMPARE(gridCell(grid, frameOf(5)), QRect(1, 3, 3, 2)); // widened from 2 to 3
    QCOMPARE(gridCell(grid, frameOf(8)), QRect(0, 5, 4, 2)); // widened from 3 to 4
    // No titles on a page where some row holds two groups.
    for (QLabel *label : sectionFrame->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        QFAIL(qPrintable("unexpected title " + label->text()));

    // Items keep the group's own columns: "Demand" fills two per row.
    auto *demandGrid = qobject_cast<QGridLayout *>(frameOf(5)->layout());
    // A setting page gives its groups no margins of their own: the group margin of 10 passed above
    // does not appear here.
    QCOMPARE(demandGrid->contentsMargins(), QMargins(0, 0, 0, 0));
    // With two columns, items 5 and 6 fill the first row and item 7 starts the second.
    QCOMPARE(gridCell(demandGrid, container), QRect(0, 0, 1, 1));
    QCOMPARE(gridCell(demandGrid, area.findChild<QWidget *>("6")), QRect(1, 0, 1, 1));
    QCOMPARE(gridCell(demandGrid, area.findChild<QWidget *>("7")), QRect(0, 1, 1, 1));
}

// Covers the page where no row holds more than one group: each group then gets a title in a grid
// row of its own above it. In "First" the titles take rows 0 and 3, "NULL" takes rows 1 and 2 and
// "Network" takes row 4.
void TestPageTemplates::settingTitlesWhenEveryRowHoldsOneGroup()
{
    const QVector<SectionGroups> sections{
        section("First", {group("NULL", {item(1, 0)}), group("Network", {item(2, 10), item(3, 10)})}),
        section("Second", {group("Other", {item(4, 0)})})};
    const QVector<GroupLayout> layouts{layout("First", {{"NULL;2*2"}, {"Network;1*1"}}),
                                       layout("Second", {{"Other;1*3"}})};
    QWidget area;
    SettingTemplate page;
    page.buildPage(&area, sections, layouts, LayoutMargins());
    // Frames of equal name come back in the order they were created, which is the order of the
    // sections.
    const QList<QFrame *> sectionFrames = area.findChildren<QFrame *>("mainFrame");
    QCOMPARE(sectionFrames.size(), 2);
    QFrame *first = sectionFrames.at(0);
    auto *grid = qobject_cast<QGridLayout *>(first->layout());
    // Item labels have the same type but lie deeper, so a search of direct children finds just the
    // titles.
    QList<QLabel *> titles = first->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(titles.size(), 2);
    QCOMPARE(titles.at(0)->text(), QStringLiteral("NULL")); // an ordinary title
    QCOMPARE(SheetLook::sheet(titles.at(0)), QString(CommonTemplate::captionStyle));
    QCOMPARE(gridCell(grid, titles.at(0)), QRect(0, 0, 1, 1));
    QCOMPARE(gridCell(grid, area.findChild<QWidget *>("1")->parentWidget()), QRect(0, 1, 2, 2));
    QCOMPARE(gridCell(grid, titles.at(1)), QRect(0, 3, 1, 1));
    // "Network" is the last of its row and narrower than the widest: widened to 2.
    QCOMPARE(gridCell(grid, area.findChild<QWidget *>("2")->parentWidget()), QRect(0, 4, 2, 1));
    // Two columns of 180, and five rows of 80: two title rows, two rows for "NULL" and one for
    // "Network".
    QCOMPARE(first->size(), QSize(360, 80 * 5));
    // Three columns give 540, and one title row plus one group row give 160. The width of a
    // section does not depend on the other section.
    QCOMPARE(sectionFrames.at(1)->size(), QSize(540, 160));
}

// One template builds into three areas that are destroyed without clearPage, so a build must not
// depend on what became of the area before it.
void TestPageTemplates::settingEdgeCases()
{
    SettingTemplate page;
    {
        QWidget area;
        page.buildPage(&area, {}, {}, LayoutMargins());
        QCOMPARE(area.layout()->count(), 1); // only the "Update" button
        QVERIFY(area.findChild<QPushButton *>("updateButton"));
    }
    {
        // A section without layout: its label and a 0 x 0 frame.
        QWidget area;
        // Groups are placed by way of the layout rows. Without a layout none is reached, so item 1
        // gets no widget although its record is there.
        page.buildPage(&area, {section("Lonely", {group("G", {item(1, 0)})})}, {}, LayoutMargins());
        QCOMPARE(area.findChild<QLabel *>("mainLabel")->text(), QStringLiteral("Lonely"));
        QCOMPARE(area.findChild<QFrame *>("mainFrame")->size(), QSize(0, 0));
        QVERIFY(!area.findChild<QWidget *>("1"));
    }
    {
        // A title that names no group, and two identical strings in one row:
        // the first ends the row.
        QWidget area;
        const ItemInfoMap map = page.buildPage(
            &area, {section("Main", {group("Twin", {item(1, 0)}), group("G", {item(2, 0)})})},
            {layout("Main", {{"Missing;1*2", "Twin;1*1", "Twin;1*1"}, {"G;1*1"}})}, LayoutMargins());
        QFrame *sectionFrame = area.findChild<QFrame *>("mainFrame");
        auto *grid = qobject_cast<QGridLayout *>(sectionFrame->layout());
        // QLabel is a QFrame as well, so titles would be counted here. The first row names three
        // groups, which rules titles out, and the four frames are those of "Missing", the two
        // twins and "G".
        const QList<QFrame *> groupFrames = sectionFrame->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(groupFrames.size(), 4);
        QCOMPARE(gridCell(grid, groupFrames.at(0)), QRect(0, 0, 2, 1)); // empty but placed
        // A name without a matching group still reserves its two columns, but there are no items
        // to put in them.
        QCOMPARE(groupFrames.at(0)->findChildren<QWidget *>().size(), 0);
        QCOMPARE(gridCell(grid, groupFrames.at(1)), QRect(2, 0, 1, 1));
        // The second twin starts a new row, widened to the widest so far (2);
        // the row then counts 4 columns, which widens the next row to 4.
        QCOMPARE(gridCell(grid, groupFrames.at(2)), QRect(0, 1, 2, 1));
        QCOMPARE(gridCell(grid, groupFrames.at(3)), QRect(0, 2, 4, 1));
        // The size uses the final column count of 4 and the three grid rows: 180 x 4 by 80 x 3.
        QCOMPARE(sectionFrame->size(), QSize(720, 240));
        // "Twin" is placed twice, but both placements write the entry of register 1, so the map
        // holds just the registers 1 and 2.
        QCOMPARE(map.size(), 2);
    }
}

// Covers kinds for which the setting page has no builder and two items that share a register. Such
// items still count in the map and in the grid, so the items after them keep their places.
void TestPageTemplates::settingItemsWithoutBuilder()
{
    QWidget area;
    SettingTemplate page;
    const ItemInfoMap map = page.buildPage(
        &area, {section("Main", {group("G", {item(1, 1), item(2, 13), item(3, 28), item(4, 0), item(4, 8)})})},
        {layout("Main", {{"G;2*2"}})}, LayoutMargins());
    QCOMPARE(map.value(1).kind, 1);
    QCOMPARE(map.value(2).kind, 13);
    QCOMPARE(map.value(3).kind, 28);
    QCOMPARE(map.value(4).kind, 8); // the later item with the same id wins
    // Both widgets are built and carry the same name; the map can hold just one entry for the
    // register.
    QCOMPARE(area.findChildren<QWidget *>("4").size(), 2);
    QWidget *groupFrame = area.findChild<QWidget *>("4")->parentWidget();
    auto *grid = qobject_cast<QGridLayout *>(groupFrame->layout());
    // The group is declared 2*2 but has five items: with two columns the fifth goes to a third row
    // and is not dropped.
    QCOMPARE(grid->count(), 5);
    // Kinds without builder: empty, unnamed containers that still take a cell.
    for (int i = 0; i < 3; ++i) {
        // Items fill the grid row by row, so the item at index i is in row i / 2 and column i % 2:
        // index 2 is in row 1, column 0.
        QWidget *container = grid->itemAtPosition(i / 2, i % 2)->widget();
        QVERIFY(container->objectName().isEmpty());
        QVERIFY(container->children().isEmpty());
    }
}

// An expected message that does not arrive fails the test, so these lines are checks and not just
// a way to keep the log quiet. They have to be registered before the page is built and must match
// to the space.
void TestPageTemplates::debugLinePerPlacedItem()
{
    QWidget area;
    SettingTemplate page;
    QTest::ignoreMessage(QtDebugMsg, "\"5\"   \"Baud\"  Generate! Size is  QSize(62, 25)");
    // A kind without builder is logged as well, with an empty text and a size of 0 x 0.
    QTest::ignoreMessage(QtDebugMsg, "\"6\"   \"\"  Generate! Size is  QSize(0, 0)");
    page.buildPage(&area, {section("Main", {group("G", {item(5, 4, caption("Baud")), item(6, 13)})})},
                   {layout("Main", {{"G;1*2"}})}, LayoutMargins());
}

// Covers a reading page, where groups are stacked with titles of their own and keep their width.
// The rows are 4, 4, 3 and 2 high, so the groups start at grid rows 0, 4, 8 and 11 and end at 13,
// and the widest has 4 columns.
void TestPageTemplates::readingNumberPlacement()
{
    const QVector<SectionGroups> sections{section(
        "Main",
        {group("Basic", {item(1, 1, caption("Ua")), item(2, 1), item(3, 1), item(4, 1)}), group("Power", {item(5, 0)}),
         group("Advanced", {item(6, 9), item(12, 0)}), group("Demand", {item(7, 0)})})};
    const QVector<GroupLayout> layouts{
        layout("Main", {{"Basic;4*3"}, {"Power;4*3"}, {"Advanced;3*4"}, {"Demand;2*4"}})};
    QWidget area;
    ReadingNumberTemplate page;
    const ItemInfoMap map = page.buildPage(&area, sections, layouts, margins(10, 6, 5));
    QCOMPARE(map.size(), 8);
    // A reading page has no update button, and the section's name stands on its box and not in a
    // separate label.
    QVERIFY(!area.findChild<QPushButton *>("updateButton"));
    QVERIFY(!area.findChild<QLabel *>("mainLabel"));

    TitleFrame *sectionBox = area.findChild<TitleFrame *>("mainFrame");
    QVERIFY(sectionBox);
    // Drawn at 260 x 4 by 60 x 13; the four fixed group boxes with the grid's margins and
    // spacing need more height than that, so the box holds them rather than cutting the last.
    QCOMPARE(drawnSizeOf(sectionBox), QSize(260 * 4, 60 * 13));
    QCOMPARE(sectionBox->size(), sizeHoldingLayout(sectionBox, QSize(260 * 4, 60 * 13)));
    // Makes sure that the example really needs the extra room. The group heights 240 + 240 + 180 +
    // 120 already fill the drawn 780, so the margins and the spacing go beyond it.
    QVERIFY(sectionBox->height() > 60 * 13);
    QCOMPARE(sectionBox->title()->text(), QStringLiteral("Main"));
    QCOMPARE(sectionBox->box()->geometry(), QRect(0, 15, sectionBox->width() - 15, sectionBox->height() - 15));
    auto *grid = qobject_cast<QGridLayout *>(sectionBox->layout());
    QCOMPARE(grid->contentsMargins(), QMargins(6, 6, 6, 6));

    // The cast gives null if an item's parent is not a titled box, so the helper also relies on
    // groups being built that way.
    auto boxOf = [&](int id) {
        return qobject_cast<TitleFrame *>(area.findChild<QWidget *>(QString::number(id))->parentWidget());
    };
    // Three columns of 250 and four rows of 60.
    QCOMPARE(boxOf(1)->size(), QSize(750, 240));
    // The group keeps its three columns although the widest row has four: there is no widening
    // here as on a setting page.
    QCOMPARE(gridCell(grid, boxOf(1)), QRect(0, 0, 3, 4));
    QCOMPARE(boxOf(5)->size(), QSize(750, 240));
    QCOMPARE(gridCell(grid, boxOf(5)), QRect(0, 4, 3, 4));
    // "Advanced" is found through item 12 because its first item, of kind 9, gets no widget. The
    // size is four columns of 250 by three rows of 60.
    QCOMPARE(boxOf(12)->size(), QSize(1000, 180));
    QCOMPARE(gridCell(grid, boxOf(12)), QRect(0, 8, 4, 3));
    QCOMPARE(boxOf(7)->size(), QSize(1000, 120));
    QCOMPARE(gridCell(grid, boxOf(7)), QRect(0, 11, 4, 2));
    QCOMPARE(boxOf(1)->title()->text(), QStringLiteral("Basic"));
    QCOMPARE(SheetLook::sheet(boxOf(1)->title()), QString(CommonTemplate::captionStyle));
    // The box is 15 smaller than the frame each way: 750 - 15 = 735 and 240 - 15 = 225.
    QCOMPARE(boxOf(1)->box()->geometry(), QRect(0, 15, 735, 225));
    // Unlike a setting page, a reading page uses the group margin, the 5 passed above.
    QCOMPARE(boxOf(1)->layout()->contentsMargins(), QMargins(5, 5, 5, 5));

    // Kind 1 is a label here; kind 9 gets nothing on a reading page.
    QCOMPARE(area.findChild<QWidget *>("1")->findChild<QLabel *>("name")->text(), QStringLiteral("Ua"));
    QVERIFY(!area.findChild<QWidget *>("6"));
    // The register is still recorded, so the map can hold ids for which no widget exists.
    QCOMPARE(map.value(6).kind, 9);
    auto *basicGrid = qobject_cast<QGridLayout *>(boxOf(1)->layout());
    // "Basic" has three columns, so the fourth item is the first one of the second row.
    QCOMPARE(gridCell(basicGrid, area.findChild<QWidget *>("4")), QRect(0, 1, 1, 1));

    // A section without layout: a 0 x 0 box.
    QWidget empty;
    page.buildPage(&empty, {section("None", {})}, {}, LayoutMargins());
    QCOMPARE(empty.findChild<TitleFrame *>("mainFrame")->size(), QSize(0, 0));
}

// Covers the two items on a reading page that act on the meter, the clock and the clear button,
// and then checks that a button is gone from the page before it is deleted.
void TestPageTemplates::readingNumberClockAndButtons()
{
    QWidget area;
    ReadingNumberTemplate page;
    // The clock is given a caption on purpose: it has fixed texts of its own, and the missing
    // "name" label below shows that the caption is not used.
    const ItemInfoMap map = page.buildPage(&area,
                                           {section("Main",
                                                    {group("Clock", {item(30, 13, caption("ignored"))}),
                                                     group("Button", {item(31, 2, caption("Clear Max/Min"))})})},
                                           {layout("Main", {{"Clock;3*2"}, {"Button;1*1"}})}, LayoutMargins());
    QCOMPARE(map.value(30).kind, 13);
    QWidget *clock = area.findChild<QWidget *>("30");
    // The group of radio buttons is an object without a place on screen, held as a child of the
    // container so that it can be found under the name "value" like an input field.
    auto *group = clock->findChild<QButtonGroup *>("value");
    QVERIFY(group);
    QCOMPARE(group->checkedId(), 0);
    QCOMPARE(group->button(0)->text(), QStringLiteral("Use Current Time"));
    QCOMPARE(group->button(1)->text(), QStringLiteral("Use Custom Time"));
    auto *edit = clock->findChild<QDateTimeEdit *>("customTimeEdit");
    QCOMPARE(edit->displayFormat(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The custom time starts from a fixed date and not from the present, so a new page looks the
    // same whenever it is built.
    QCOMPARE(edit->dateTime(), QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    // Building leaves this label empty; the time has to be filled in afterwards.
    QVERIFY(clock->findChild<QLabel *>("currentTimeLabel")->text().isEmpty());
    auto *setTime = clock->findChild<QPushButton *>("setTimeButton");
    QCOMPARE(setTime->text(), QStringLiteral("Set Device Clock"));
    QCOMPARE(setTime->parentWidget(), clock);
    QVERIFY(!clock->findChild<QLabel *>("name"));
    auto *grid = qobject_cast<QGridLayout *>(clock->layout());
    QCOMPARE(gridCell(grid, setTime), QRect(0, 2, 1, 1));
    QCOMPARE(gridCell(grid, edit), QRect(1, 1, 1, 1));

    // The QPointer turns null when the button is deleted, so it tells "taken off the page" apart
    // from "deleted": after clearPage the button can no longer be found, and after flushDeletes it
    // no longer exists.
    QPointer<QPushButton> clear = area.findChild<QPushButton *>("clearButton");
    QVERIFY(clear);
    QCOMPARE(clear->text(), QStringLiteral("Clear Max/Min"));
    page.clearPage(&area);
    QVERIFY(!area.findChild<QPushButton *>("clearButton"));
    QVERIFY(!area.findChild<TitleFrame *>("mainFrame"));
    QVERIFY(!area.layout());
    flushDeletes();
    QVERIFY(clear.isNull());
}

// Covers a table of settings: the first header is for the row names, so the items of a row start
// in column 1. The group called "Setting" is taken out of the rows and put in a frame between the
// button and the table.
void TestPageTemplates::settingTable()
{
    TableDefinition table;
    table.headers = QStringList{"Parameter", "Enable", "Limit", "Delay"};
    table.rows = {group("Over Voltage", {item(1, 4, caption("On")), item(2, 28), item(3, 10)}),
                  group("Setting", {item(10, 4, caption("Alarm Enable")), item(11, 8)}),
                  group("setting", {item(4, 0), item(5, 5)}), group("Under Current", {item(6, 8), item(7, 12)})};
    // The span starts in the row "Over Voltage" and also covers column 2 of the row below, which
    // belongs to item 5.
    CellSpan span;
    span.row = 0;
    span.column = 2;
    span.rowSpan = 2;
    span.columnSpan = 1;
    QWidget area;
    SettingTableTemplate page;
    const ItemInfoMap map = page.buildPage(&area, table, {span});
    // Items 7 and 11 are of kinds that are not built in their places, yet they have entries; only
    // the kind 28 cell is left out of the map.
    QCOMPARE(map.keys(), QList<int>({1, 3, 4, 5, 6, 7, 10, 11})); // no entry for kind 28

    auto *mainLayout = area.findChild<QVBoxLayout *>("mainLayout");
    QCOMPARE(mainLayout->alignment(), Qt::AlignCenter);
    QCOMPARE(mainLayout->itemAt(0)->widget()->objectName(), QStringLiteral("updateButton"));
    QCOMPARE(mainLayout->itemAt(1)->widget()->objectName(), QStringLiteral("settingFrame"));
    auto *tableWidget = qobject_cast<QTableWidget *>(mainLayout->itemAt(2)->widget());
    QCOMPARE(tableWidget->objectName(), QStringLiteral("mainTableWidget"));
    // Four groups less "Setting" leave three rows.
    QCOMPARE(tableWidget->rowCount(), 3);
    QCOMPARE(tableWidget->columnCount(), 4);
    QVERIFY(tableWidget->verticalHeader()->isHidden());
    QVERIFY(tableWidget->alternatingRowColors());
    QCOMPARE(tableWidget->horizontalHeaderItem(3)->text(), QStringLiteral("Delay"));
    QCOMPARE(tableWidget->item(0, 0)->text(), QStringLiteral("Over Voltage"));
    // The row named "setting" in lower case stays in the table, so a row name that differs just in
    // case is not taken for the special group.
    QCOMPARE(tableWidget->item(1, 0)->text(), QStringLiteral("setting")); // exact comparison
    QCOMPARE(tableWidget->item(2, 0)->text(), QStringLiteral("Under Current"));
    QCOMPARE(tableWidget->cellWidget(0, 1)->objectName(), QStringLiteral("1"));
    QVERIFY(!tableWidget->cellWidget(0, 2)); // kind 28: empty, shifts nothing
    // Item 3 is the third item, so it stays in column 3 even though the cell before it is empty.
    QCOMPARE(tableWidget->cellWidget(0, 3)->objectName(), QStringLiteral("3"));
    QVERIFY(tableWidget->cellWidget(2, 2)->objectName().isEmpty()); // spin box: no builder here
    QCOMPARE(tableWidget->rowSpan(0, 2), 2);

    auto *frame = area.findChild<QFrame *>("settingFrame");
    QCOMPARE(frame->layout()->contentsMargins(), QMargins(5, 5, 5, 5));
    QCOMPARE(frame->findChild<QWidget *>("10")->findChild<QCheckBox *>("value")->text(),
             QStringLiteral("Alarm Enable"));
    QVERIFY(frame->findChild<QWidget *>("11") == nullptr); // only check boxes are built there
    // The layout still has two entries, although item 11 cannot be found by its id.
    QCOMPARE(frame->layout()->count(), 2);

    // clearPage must take the widgets off the page at once: the names are looked up without
    // flushing the deletes first.
    page.clearPage(&area);
    for (const char *name : {"mainLayout", "settingFrame", "updateButton", "mainTableWidget", "1"})
        QVERIFY(!area.findChild<QObject *>(name));

    // Without a "Setting" group the table follows the button.
    QWidget plain;
    TableDefinition noSetting;
    noSetting.headers = QStringList{"Name", "A"};
    noSetting.rows = {group("Row", {item(1, 0)})};
    page.buildPage(&plain, noSetting, {});
    QVERIFY(!plain.findChild<QFrame *>("settingFrame"));
    // Index 0 is the update button; with no setting frame the table moves up to index 1.
    QCOMPARE(plain.layout()->itemAt(1)->widget()->objectName(), QStringLiteral("mainTableWidget"));
}

// Covers input that does not fit the table: three items for a single item column, and a span that
// starts at row 5 of a table with one row. The build has to come through both.
void TestPageTemplates::settingTableRowLongerThanHeaders()
{
    TableDefinition table;
    table.headers = QStringList{"Name", "A"};
    table.rows = {group("Row", {item(1, 0), item(2, 0), item(3, 4)})};
    CellSpan outside;
    outside.row = 5;
    outside.column = 0;
    outside.rowSpan = 1;
    outside.columnSpan = 2;
    QWidget area;
    SettingTableTemplate page;
    const ItemInfoMap map = page.buildPage(&area, table, {outside});
    auto *tableWidget = area.findChild<QTableWidget *>("mainTableWidget");
    // The headers alone set the number of columns; a longer row does not add any.
    QCOMPARE(tableWidget->columnCount(), 2);
    QCOMPARE(tableWidget->cellWidget(0, 1)->objectName(), QStringLiteral("1"));
    // Items without a column are left out rather than placed outside the table.
    QCOMPARE(map.keys(), QList<int>({1}));
    QVERIFY(!area.findChild<QWidget *>("2"));
    QVERIFY(!area.findChild<QWidget *>("3"));
}

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    // Returning false lets the event go on to the widget. Returning true would stop the painting
    // that is being counted.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Where the table put its cell widgets and how far it scrolls.
QVector<QRect> tableGeometry(QTableWidget *table)
{
    // The second QRect is not a rectangle: it just carries the two scroll ranges as four numbers,
    // so that they can be compared together with the geometries.
    QVector<QRect> geometry{table->viewport()->geometry(), table->horizontalHeader()->geometry(),
                            QRect(table->horizontalScrollBar()->minimum(), table->horizontalScrollBar()->maximum(),
                                  table->verticalScrollBar()->minimum(), table->verticalScrollBar()->maximum())};
    // Cells are visited row by row and those without a widget are skipped, so two lists taken from
    // the same table line up entry by entry.
    for (int row = 0; row < table->rowCount(); ++row)
        for (int column = 0; column < table->columnCount(); ++column)
            if (QWidget *cell = table->cellWidget(row, column))
                geometry << cell->geometry();
    return geometry;
}

} // namespace

// The table is sized to its contents while its page is hidden; shown, it stands as it
// would after laying itself out again, and its cells are drawn once.
void TestPageTemplates::settingTableLaidOutAndDrawnOnceWhenShown()
{
    TableDefinition table;
    table.headers = QStringList{"Limit", "Enable", "Set Point", "AND", "Output"};
    // Each row gets its own block of ids: n = 2 gives the row "#3" with registers 21 to 24. The
    // third item is a check box in even rows; in odd rows it is of another kind and lies under the
    // span from the row above.
    for (int n = 0; n < 6; ++n)
        table.rows.append(
            group(QStringLiteral("#%1").arg(n + 1),
                  {item(10 * n + 1, 4, caption("On")), item(10 * n + 2, 10),
                   item(10 * n + 3, n % 2 == 0 ? 4 : 0, caption("AND")), item(10 * n + 4, 4, caption("To DO211"))}));
    QVector<CellSpan> spans;
    // Joins the rows two by two in the "AND" column: pair 1 starts at row 2 and covers rows 2 and
    // 3.
    for (int pair = 0; pair < 3; ++pair) {
        CellSpan span;
        span.row = 2 * pair;
        span.column = 3;
        span.rowSpan = 2;
        span.columnSpan = 1;
        spans.append(span);
    }
    // As in a meter window: the page is built hidden in a window on screen, then shown.
    QWidget window;
    window.resize(900, 500);
    auto *area = new QWidget(&window);
    area->resize(window.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The area has to be hidden after the window is on screen and before the page is built, so
    // that the table sizes itself while it is not visible.
    area->hide();
    SettingTableTemplate page;
    page.buildPage(area, table, spans);
    auto *tableWidget = area->findChild<QTableWidget *>("mainTableWidget");
    PaintCounter counter;
    // A table paints its cells on its viewport, so the filter goes there. It is installed before
    // the area is shown, so that the first paint is counted.
    tableWidget->viewport()->installEventFilter(&counter);
    area->show();
    // Runs the event loop until the first paint arrives. The long limit is for slow machines and
    // costs nothing when the paint comes early.
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints >= 1, 20000);
    QTest::qWait(50); // a second paint would come here
    // A second paint would mean that the table was laid out again after it was first drawn.
    QCOMPARE(counter.paints, 1);

    for (int column = 0; column < tableWidget->columnCount(); ++column)
        QVERIFY(tableWidget->columnWidth(column) >= tableWidget->horizontalHeader()->sectionSizeHint(column));
    // Starts at column 1 because column 0 holds the captions, which are table items and not
    // widgets. visualRect is the place the table itself works out for the cell, so a widget left
    // at an old position differs from it.
    for (int row = 0; row < tableWidget->rowCount(); ++row)
        for (int column = 1; column < tableWidget->columnCount(); ++column)
            if (QWidget *cell = tableWidget->cellWidget(row, column))
                QCOMPARE(cell->geometry(), tableWidget->visualRect(tableWidget->model()->index(row, column)));
    const QVector<QRect> shown = tableGeometry(tableWidget);
    // updateGeometries is a protected slot, so it is called by name. If the table had been shown
    // half laid out, this call would move something and the comparison after it would fail.
    QVERIFY(QMetaObject::invokeMethod(tableWidget, "updateGeometries"));
    QCOMPARE(tableGeometry(tableWidget), shown);
}

// Covers a page with two reading tables. It keeps apart two ways of counting: the model has as
// many cells as each kind needs, while the cell map gives each item one column. It also follows
// the groups that are not data rows, "Button", "Label" and "Save Button".
void TestPageTemplates::readingTableCellsAndMaps()
{
    ReadingTableDefinition first;
    first.title = "Maximum";
    first.headers = QStringList{"Channel", "Value", "Time"};
    // Leaving out "Button", "Label" and "Save Button" gives three data rows: "Ia", "Ib" and "Ic".
    first.rows = {group("Ia",
                        {item(1, 25,
                              QJsonObject{{"unit", "A"},
                                          {"primaryType", "CT"},
                                          {"isEnergy", true},
                                          {"unitTable", QJsonObject{{"0", "A"}}},
                                          {"dependent", "MODE"}}),
                         item(2, 22), item(3, 18)}),
                  group("Button", {item(40, 2, caption("Clear")), item(41, 0)}),
                  group("Ib",
                        {item(4, 25, QJsonObject{{"valueTable", QJsonObject{{"1", 2}}}}), item(5, 23), item(6, 24),
                         item(7, 5), item(8, 27)}),
                  group("Label", {item(50, 0, caption("Status")), item(51, 6)}),
                  group("Save Button", {item(99, 2)}),
                  group("Ic", {item(9, 28), item(10, 26, QJsonObject{{"unitTable", QJsonObject{{"9", "x"}}}})})};
    ReadingTableDefinition second;
    // Register 3 is used in this table and in the first one, with different kinds, to see what is
    // shared between tables and what is not.
    second.title = "Minimum";
    second.headers = QStringList{"Channel", "Value"};
    second.rows = {group("Ua", {item(11, 18), item(3, 27)}), group("Label", {item(52, 1)})};

    QWidget area;
    ReadingTableTemplate page;
    const ItemInfoMap map = page.buildPage(&area, "Max/Min", {first, second});
    // The save button is recorded under id 0 with kind 3; the id and kind given in its group are
    // not used.
    QCOMPARE(map.value(0).kind, 3);
    QVERIFY(!map.contains(99));
    QCOMPARE(map.value(3).kind, 27); // the later item wins
    QCOMPARE(map.value(40).kind, 2);
    QCOMPARE(map.value(41).kind, 0);
    // Items of "Label" groups are recorded even though this page shows no status section and
    // builds no widgets for them.
    QCOMPARE(map.value(51).kind, 6);
    QCOMPARE(map.value(7).kind, 5);

    const QList<QTableView *> views = area.findChildren<QTableView *>("mainTable");
    QCOMPARE(views.size(), 2);
    QTableView *view = views.at(0);
    QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(view->verticalHeader()->isHidden());
    QVERIFY(view->alternatingRowColors());
    auto *model = qobject_cast<QStandardItemModel *>(view->model());
    QCOMPARE(model->objectName(), QStringLiteral("mainModel"));
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Time"));
    QCOMPARE(model->item(0, 0)->text(), QStringLiteral("Ia"));
    // The longest row decides the width. The kinds 25, 22 and 18 take 1, 6 and 1 cells, which with
    // the caption makes 9.
    QCOMPARE(model->columnCount(), 1 + 1 + 6 + 1); // row "Ia": 1 + 6 + 1 cells after the caption
    QVERIFY(model->item(0, 8) && model->item(0, 8)->text().isEmpty());
    QCOMPARE(model->item(1, 0)->text(), QStringLiteral("Ib"));
    QVERIFY(model->item(1, 5)); // 1 + 2 + 1 + 0 + 1 cells
    // A shorter row is not filled up: "Ib" ends at index 5 and has no item after it.
    QVERIFY(!model->item(1, 6));

    const QVariant indexMap = view->property("indexMap");
    QCOMPARE(QByteArray(indexMap.typeName()), QByteArray("TableCellMap"));
    // The meta type name "ItemInfoMap" stands for TableCellMap, not for the C++ type ItemInfoMap
    // that buildPage returns. Code that looks the type up by this name depends on it.
    QCOMPARE(QMetaType::type("ItemInfoMap"), qMetaTypeId<TableCellMap>());
    const TableCellMap cells = indexMap.value<TableCellMap>();
    // Just the data rows are in the cell map: the registers of the button, label and save groups
    // are missing.
    QCOMPARE(cells.keys(), QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    QCOMPARE(cells.value(1).unit, QStringLiteral("A"));
    QCOMPARE(cells.value(1).primaryType, QStringLiteral("CT"));
    QVERIFY(cells.value(1).isEnergy);
    QCOMPARE(cells.value(2).column, 2);
    QCOMPARE(cells.value(3).column, 3); // a column per item, whatever its cells
    QCOMPARE(cells.value(4).row, 1);    // "Button" takes no data row
    QCOMPARE(cells.value(8).column, 5);
    QCOMPARE(cells.value(10).row, 2);
    QCOMPARE(cells.value(10).column, 2);
    // Table properties come from the first item of their kinds, even without the key.
    QCOMPARE(view->property("unitTable").value<QJsonObject>(), (QJsonObject{{"0", "A"}}));
    // Item 4 has a valueTable, but item 1 comes first and has none, so the property is empty. In
    // the same way the unitTable above is that of item 1 and not the one of item 10.
    QCOMPARE(view->property("valueTable").value<QJsonObject>(), QJsonObject());
    QCOMPARE(view->property("dependent"), QVariant(QStringLiteral("MODE")));
    QCOMPARE(view->property("intToStringTable").value<QJsonObject>(), QJsonObject());
    // The property is set although no item has the key; it differs in this from the second table,
    // where such properties do not exist at all.
    QVERIFY(view->property("primaryTable").isValid());

    // The second table starts at row 0 and holds only its own registers.
    QTableView *secondView = views.at(1);
    const TableCellMap secondCells = secondView->property("indexMap").value<TableCellMap>();
    // Register 3 is in the cell maps of both tables, while the map of the page has one entry for
    // it.
    QCOMPARE(secondCells.keys(), QList<int>({3, 11}));
    QCOMPARE(secondCells.value(11).row, 0);
    QVERIFY(!secondView->property("unitTable").isValid());

    // Frames: table first, then its button row and save button.
    QFrame *frame = qobject_cast<QFrame *>(view->parentWidget());
    QCOMPARE(frame->objectName(), QStringLiteral("mainFrame"));
    QCOMPARE(frame->layout()->itemAt(0)->widget(), view);
    QCOMPARE(frame->layout()->itemAt(1)->widget()->objectName(), QStringLiteral("buttonFrame"));
    QCOMPARE(frame->layout()->itemAt(2)->widget()->objectName(), QStringLiteral("saveButton"));
    QCOMPARE(frame->findChild<QPushButton *>("clearButton")->text(), QStringLiteral("Clear"));
    QVERIFY(!area.findChild<QFrame *>("statusFrame")); // not a status page
    QVERIFY(!area.findChild<QWidget *>("50"));
    auto *mainLayout = area.findChild<QVBoxLayout *>("mainLayout");
    // Two tables, each with a label and a frame.
    QCOMPARE(mainLayout->count(), 4);
    QCOMPARE(mainLayout->itemAt(0)->widget()->objectName(), QStringLiteral("mainLabel"));
    QCOMPARE(qobject_cast<QLabel *>(mainLayout->itemAt(2)->widget())->text(), QStringLiteral("Minimum"));

    // The model is not a widget and has to be removed as well, so its name is in the list.
    page.clearPage(&area);
    for (const char *name :
         {"mainLayout", "mainFrame", "mainLabel", "mainTable", "mainModel", "saveButton", "clearButton", "buttonFrame"})
        QVERIFY2(!area.findChild<QObject *>(name), name);
    flushDeletes();
    QVERIFY(area.children().isEmpty());
    // A new build starts again from empty maps.
    const ItemInfoMap again = page.buildPage(&area, "Max/Min", {second});
    QCOMPARE(again.keys(), QList<int>({3, 11, 52}));
}

// Lists page names with the title expected for the status section; an empty title means that there
// must be none. The rows show that "SOE Log 2" counts in spite of its ending, that the wiring log
// gets a title of its own although its name also ends in "Alarm Log", and that lower case does not
// match.
void TestPageTemplates::readingTableStatusSection_data()
{
    QTest::addColumn<QString>("pageName");
    QTest::addColumn<QString>("status");
    QTest::newRow("plain") << "Max/Min" << QString();
    QTest::newRow("alarm") << "Alarm Log"
                           << "Status";
    QTest::newRow("soe") << "SOE Log 2"
                         << "Status";
    QTest::newRow("wiring") << "Independent Wiring Alarm Log"
                            << "Setting";
    QTest::newRow("case") << "alarm log" << QString();
}

// Builds two tables that have nothing but "Label" groups, so what the page shows of these items
// can be checked apart from any data rows.
void TestPageTemplates::readingTableStatusSection()
{
    QFETCH(QString, pageName);
    QFETCH(QString, status);
    ReadingTableDefinition a;
    a.title = "A";
    a.rows = {group("Label", {item(1, 0, caption("One")), item(2, 8)})};
    ReadingTableDefinition b;
    b.title = "B";
    b.rows = {group("Label", {item(3, 1, caption("Three"))})};
    QWidget area;
    ReadingTableTemplate page;
    page.buildPage(&area, pageName, {a, b});
    auto *label = area.findChild<QLabel *>("statusLabel");
    auto *frame = area.findChild<QFrame *>("statusFrame");
    if (status.isEmpty()) {
        // On other pages neither the label nor the frame may exist, and there is nothing more to
        // check.
        QVERIFY(!label && !frame);
        return;
    }
    QCOMPARE(label->text(), status);
    auto *mainLayout = area.layout();
    // The status section stands below the tables: its label is the last but one in the layout and
    // its frame the last.
    QCOMPARE(mainLayout->itemAt(mainLayout->count() - 2)->widget(), label);
    QCOMPARE(mainLayout->itemAt(mainLayout->count() - 1)->widget(), frame);
    // "Label" groups of every table share the one status frame, in order.
    QCOMPARE(frame->layout()->count(), 3);
    QCOMPARE(frame->layout()->itemAt(0)->widget()->objectName(), QStringLiteral("1"));
    // Item 2 has no builder here but keeps its place with an unnamed container, so item 3 stays
    // third.
    QVERIFY(frame->layout()->itemAt(1)->widget()->objectName().isEmpty());
    QCOMPARE(frame->layout()->itemAt(2)->widget()->objectName(), QStringLiteral("3"));

    // An empty page still shows its status section.
    QWidget empty;
    // The section follows from the page name alone, so it appears even without a table, and the
    // map stays empty.
    QCOMPARE(page.buildPage(&empty, pageName, {}).size(), 0);
    QVERIFY(empty.findChild<QFrame *>("statusFrame"));
}

// Checks the two steps of clearing. The widgets leave the area during the call, so a new page can
// be built right away, but they live on until deferred deletes are handled, so code still running
// in one of them is not cut off.
void TestPageTemplates::clearRemovesEverythingAndDeletesLater()
{
    QWidget area;
    SettingTemplate page;
    page.buildPage(&area, {section("Main", {group("G", {item(1, 8), item(2, 12)})})}, {layout("Main", {{"G;1*2"}})},
                   LayoutMargins());
    QPointer<QWidget> container = area.findChild<QWidget *>("1");
    QPointer<QPushButton> update = area.findChild<QPushButton *>("updateButton");
    page.clearPage(&area);
    // Out of the tree at once, deleted on the next turn of the event loop.
    QVERIFY(!area.findChild<QWidget *>("1"));
    QVERIFY(!area.findChild<QPushButton *>("updateButton"));
    QVERIFY(!area.layout());
    // Both pointers are still set here, which shows that clearPage did not delete the widgets
    // directly.
    QVERIFY(container && update);
    flushDeletes();
    QVERIFY(!container && !update);
    QVERIFY(area.children().isEmpty());
    page.clearPage(&area); // nothing left: nothing happens
}

void TestPageTemplates::tearDownInsideButtonClick()
{
    // The meter window regenerates a page from inside a click of the page's own
    // "Update" button, waiting in a local event loop on the way.
    QWidget area;
    SettingTemplate page;
    const QVector<SectionGroups> sections{section("Main", {group("G", {item(1, 8)})})};
    const QVector<GroupLayout> layouts{layout("Main", {{"G;1*1"}})};
    page.buildPage(&area, sections, layouts, LayoutMargins());
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));

    // Goes to null when the old button is deleted. It is used inside the click to see that the
    // button lives and after it to see that it is gone.
    QPointer<QPushButton> clicked = area.findChild<QPushButton *>("updateButton");
    bool handled = false;
    // The slot takes the local variables by reference. That works because outer.exec below does
    // not return until the click has been handled.
    QObject::connect(clicked.data(), &QPushButton::clicked, &area, [&] {
        page.clearPage(&area);
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        // Qt holds a deferred delete back until control returns to the loop it was asked for in.
        // This loop is nested deeper, so it handles other events but must leave the clicked button
        // alone.
        loop.exec();
        page.buildPage(&area, sections, layouts, LayoutMargins());
        // The button whose click is still running must be alive.
        QVERIFY(clicked);
        // Uses the button itself and not just the pointer to it.
        clicked->text();
        // Set last, because a failed QVERIFY leaves just the slot and not the test. The check
        // after the loop then fails as well, as it does if the slot is never called.
        handled = true;
    });
    // The click arrives through the running event loop, as a user's would.
    QEventLoop outer;
    // The timer fires once outer.exec is running. mouseClick returns after the slot has finished,
    // so the loop is left only when the page has been rebuilt.
    QTimer::singleShot(0, &outer, [&] {
        QTest::mouseClick(clicked.data(), Qt::LeftButton);
        outer.quit();
    });
    outer.exec();
    QVERIFY(handled);
    // Back outside the click the old button may be deleted; the macro handles events until that
    // has happened.
    QTRY_VERIFY(!clicked);
    QPushButton *fresh = area.findChild<QPushButton *>("updateButton");
    QVERIFY(fresh);
    // A second button would mean that the cleared page had left something in the area.
    QCOMPARE(area.findChildren<QPushButton *>("updateButton").size(), 1);
    QCOMPARE(area.layout()->itemAt(0)->widget(), fresh);
}

// Covers building into an area that already has a layout, first one the templates did not make,
// then one of another template. A widget holds a single layout and Qt refuses to set a second, so
// the build has to remove the old one first.
void TestPageTemplates::buildReplacesForeignLayout()
{
    QWidget area;
    // Passing the area as parent installs the layout in it and makes the area its owner.
    new QVBoxLayout(&area);
    ReadingNumberTemplate reading;
    reading.buildPage(&area, {}, {}, LayoutMargins());
    QCOMPARE(area.layout()->objectName(), QStringLiteral("mainLayout"));
    ReadingTableTemplate table;
    table.buildPage(&area, "x", {}); // without a clear in between
    // The layout of the reading page must be out of the tree at once, or two of the same name
    // would be found.
    QCOMPARE(area.findChildren<QVBoxLayout *>("mainLayout").size(), 1);
}

// The tests see the fonts the program draws.
int main(int argc, char **argv)
{
    // The fonts are installed after the application object exists and before a page is built,
    // because the sizes of widgets with text depend on the font.
    QApplication app(argc, argv);
    installProgramFonts();
    TestPageTemplates test;
    // The result is the exit code of the program: it is not zero if a test fails.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_page_templates.moc"
