// Every OvriDC EV page that these templates build, from the built-in page
// model and the sample Parse data: names, properties, item maps, a few exact
// sizes, and a screenshot of each page as a test artefact.
#include "config/AppSetting.h"
#include "models/ovridcev/OvriDCEVModbusDefs.h"
#include "models/ovridcev/OvriDCEVOrganizer.h"
#include "templates/ReadingNumberTemplate.h"
#include "templates/ReadingTableTemplate.h"
#include "templates/SettingTableTemplate.h"
#include "templates/SettingTemplate.h"
#include "widgets/FrameFit.h"
#include "widgets/TitleFrame.h"

#include "widgets/ProgramFonts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using K = OvriDCEVModbusDefs;

// Recreates the tree below from under to and stops with false at the first file that cannot be
// copied. QFile::copy does not overwrite, so a file already present in to counts as a failure too.
// A source without entries gives true, with just the empty target folder made.
bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The rest of the path keeps its leading slash: with from "/a/Parse", the file
        // "/a/Parse/x/y.json" leaves "/x/y.json" to append. This relies on from having no trailing
        // slash.
        const QString target = to + path.mid(from.length());
        if (it.fileInfo().isDir()) {
            // QFile::copy does not create folders, so each listed directory is made in the target
            // for the files below it.
            QDir().mkpath(target);
        } else if (!QFile::copy(path, target)) {
            return false;
        }
    }
    return true;
}

// Gives the folder for the screenshots and makes it if needed. The environment variable wins over
// the macro of the same name set at build time; an unset and an empty variable both fall back to
// the macro.
QString artifactDir()
{
    const QByteArray fromEnvironment = qgetenv("QV_ARTIFACT_DIR");
    const QString dir = fromEnvironment.isEmpty() ? QStringLiteral(QV_ARTIFACT_DIR)
                                                  : QString::fromLocal8Bit(fromEnvironment);
    QDir().mkpath(dir);
    return dir;
}

// Packs a widget's grid position into a QRect as x = column, y = row, width = column span, height
// = row span. QRect(0, 1, 3, 2) therefore reads as column 0, row 1, three columns wide and two
// rows high. A widget that is not directly in the grid gives an empty QRect, which equals no real
// cell.
QRect gridCell(QGridLayout *grid, QWidget *widget)
{
    const int index = grid->indexOf(widget);
    if (index < 0)
        return QRect();
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    return QRect(column, row, columnSpan, rowSpan);
}

} // namespace

// The tests share one organizer and one instance of each template, set up once in initTestCase,
// while each test builds into an area of its own. Members are destroyed in reverse order, so the
// templates go first, then the organizer, and the temporary folder last.
class TestOvriDCEVPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyPageBuildsAndClears_data();
    void everyPageBuildsAndClears();
    void generalPage();
    void deviceInformationPage();
    void readingNumberPages_data();
    void readingNumberPages();
    void systemStatusClock();
    void maxMinTable();

private:
    CommonTemplate *templateFor(int pageKind);
    ItemInfoMap build(QWidget *area, const QString &page);

    QTemporaryDir m_folder;
    // Empty until initTestCase, because the organizer is created after AppSetting has been pointed
    // at the copied data.
    std::unique_ptr<OvriDCEVOrganizer> m_organizer;
    // The templates are members because templateFor hands out their addresses: the instance that
    // built a page is found again by its page kind when the page is cleared.
    SettingTemplate m_setting;
    SettingTableTemplate m_settingTable;
    ReadingNumberTemplate m_readingNumber;
    ReadingTableTemplate m_readingTable;
};

// The order matters: the data is copied first, then AppSetting is given the folder, and then the
// organizer is made and filled. A failure here makes Qt Test skip the page tests, so they can rely
// on m_organizer being set.
void TestOvriDCEVPages::initTestCase()
{
    installProgramFonts(); // the fonts the program draws
    QVERIFY(m_folder.isValid());
    QVERIFY(copyTree(QStringLiteral(QV_DATA_DIR "/Parse"), m_folder.path() + "/Parse"));
    QVERIFY(copyTree(QStringLiteral(QV_DATA_DIR "/User"), m_folder.path() + "/User"));
    QCOMPARE(AppSetting::instance()->initializeAt(m_folder.path()).code, 0);
    m_organizer.reset(new OvriDCEVOrganizer(nullptr));
    // generalPage depends on this version: its overlay is what gives the demand window a maximum
    // of 60.
    m_organizer->organize(QStringLiteral("1.05"));
}

// Returns the shared template for a page kind, or null for a kind that these templates do not
// build. The null is used as the test for whether a page belongs here at all.
CommonTemplate *TestOvriDCEVPages::templateFor(int pageKind)
{
    switch (pageKind) {
    case PageKind::Setting:
        return &m_setting;
    case PageKind::SettingTable:
        return &m_settingTable;
    case PageKind::ReadingNumber:
        return &m_readingNumber;
    case PageKind::ReadingTable:
        return &m_readingTable;
    default:
        return nullptr;
    }
}

// Looks up the kind of the page and lets the matching template fill the area. A page without a
// template leaves the area untouched and gives an empty map, so a caller notices it at its first
// lookup.
ItemInfoMap TestOvriDCEVPages::build(QWidget *area, const QString &page)
{
    CommonTemplate *pageTemplate = templateFor(m_organizer->getPageInfo(page).pageKind);
    return pageTemplate ? pageTemplate->generatePage(area, page, m_organizer.get()) : ItemInfoMap();
}

// Makes one row per buildable page by walking the menu, so the page list comes from the organizer
// and is not repeated here.
void TestOvriDCEVPages::everyPageBuildsAndClears_data()
{
    QTest::addColumn<QString>("page");
    int pages = 0;
    for (const NavigationEntry &entry : m_organizer->getMenuListUnfiltered()) {
        // A menu entry without pages is itself a page and is known by its title.
        const QVector<QString> names = entry.pages.isEmpty() ? QVector<QString>{entry.title} : entry.pages;
        for (const QString &name : names) {
            // everyPageBuildsAndClears calls clearPage on the result of templateFor without a null
            // check, so pages without a template must be kept out here.
            if (templateFor(m_organizer->getPageInfo(name).pageKind)) {
                QTest::newRow(name.toUtf8().constData()) << name;
                ++pages;
            }
        }
    }
    // A page that drops out of the menu would just have no row and fail nowhere; the count turns
    // that into a failure.
    QCOMPARE(pages, 6); // General, Device Information, three reading pages, Max/Min
}

// Takes one page through its whole life: build, compare with the organizer's model, show and save
// a picture, then clear it and check that the area is empty again.
void TestOvriDCEVPages::everyPageBuildsAndClears()
{
    QFETCH(QString, page);
    QWidget area;
    const ItemInfoMap map = build(&area, page);

    // One entry per register of the page, with the item's kind.
    const QVector<int> ids = m_organizer->getPageEnumVec(page);
    QVERIFY(!ids.isEmpty());
    // Comparing sets ignores order and repeats, so a register listed twice on the page still
    // matches its single map entry.
    QCOMPARE(QSet<int>(map.keyBegin(), map.keyEnd()), QSet<int>(ids.begin(), ids.end()));
    // value() would give a default entry for a missing id, which would pass here; the set
    // comparison above has already ruled that out.
    for (int id : ids)
        QVERIFY(!map.value(id).readValue.isValid() && !map.value(id).editedValue.isValid());

    // Item widgets carry their register id and the item's Parse properties.
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const int kind = it.value().kind;
        if (kind >= ItemKind::TableCell)
            continue; // table cells have no widget of their own
        QWidget *container = area.findChild<QWidget *>(QString::number(it.key()));
        QVERIFY2(container, qPrintable(QString("no widget for %1 on %2").arg(it.key()).arg(page)));
        if (kind == ItemKind::Button) {
            QVERIFY(container->findChild<QPushButton *>("clearButton"));
        } else if (kind != ItemKind::Clock) {
            // Searched as QObject because a radio item's "value" is a QButtonGroup, which is not a
            // widget.
            QVERIFY(container->findChild<QObject *>("value"));
        }
    }

    // The keys each kind copies travel on "value" as dynamic properties.
    QVector<SectionGroups> sections = m_organizer->getSettingItems(page);
    // Setting and reading items are joined so that one loop serves both sorts of page.
    sections += m_organizer->getReadingItems(page);
    for (const SectionGroups &section : sections) {
        for (const ItemGroup &group : section.groups) {
            for (const PageItem &item : group.items) {
                QWidget *container = area.findChild<QWidget *>(QString::number(item.registerId));
                // Some items have no container or no "value", such as a clear button, so the
                // checks below first test the pointers.
                QObject *value = container ? container->findChild<QObject *>("value") : nullptr;
                const QJsonObject &properties = item.definition.properties;
                // A dynamic property that was not set reads back as an empty object, so a table
                // with entries that the builder failed to copy shows up as a difference.
                for (const char *key : {"intToStringTable", "stringToStringTable", "rawToStringTable"}) {
                    if (value && properties.contains(key)
                        && (item.definition.itemKind == ItemKind::ComboBox || item.definition.itemKind <= 1))
                        QCOMPARE(value->property(key).value<QJsonObject>(), properties.value(key).toObject());
                }
                if (value && item.definition.itemKind <= ItemKind::ReadingLabel)
                    QCOMPARE(container->findChild<QLabel *>("name")->text(),
                             properties.value("translation").toString());
            }
        }
    }

    // Keeps the picture between 400 x 200 and 1600 x 1200. A hint of 300 x 1500 first becomes 400
    // x 1500 and then 400 x 1200.
    area.resize(area.sizeHint().expandedTo(QSize(400, 200)).boundedTo(QSize(1600, 1200)));
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    // A slash would be taken for a folder: "Max/Min" is saved as "ovridcev-Max-Min.png". replace()
    // changes the string in place, so it works on a copy and page stays usable for the lookup
    // below.
    const QString file = artifactDir() + "/ovridcev-" + QString(page).replace('/', '-').replace(' ', '_') + ".png";
    QVERIFY(area.grab().save(file));

    templateFor(m_organizer->getPageInfo(page).pageKind)->clearPage(&area);
    QVERIFY(!area.layout());
    // Cleared widgets wait for a deferred delete. No event loop is running at this point, so the
    // pending deletes are delivered by hand before the area's children are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(area.children().isEmpty(), qPrintable(page));
}

void TestOvriDCEVPages::generalPage()
{
    QWidget area;
    const ItemInfoMap map = build(&area, QStringLiteral("General"));
    QCOMPARE(map.value(K::PASSWORD).kind, ItemKind::LineEdit);
    QCOMPARE(area.layout()->contentsMargins(), QMargins(5, 5, 5, 5));

    QFrame *section = area.findChild<QFrame *>("mainFrame");
    // Drawn at 180 x 3 by 80 x 10; where the fonts make the groups wider, the frame holds them.
    QCOMPARE(drawnSizeOf(section), QSize(180 * 3, 80 * 10));
    QCOMPARE(section->size(), sizeHoldingLayout(section, QSize(180 * 3, 80 * 10)));
    QCOMPARE(area.findChild<QLabel *>("mainLabel")->text(), QStringLiteral("Main"));
    auto *grid = qobject_cast<QGridLayout *>(section->layout());
    // The widget named after the register is the item's container; its parent is the group frame,
    // and that frame is what sits in the section's grid.
    auto frameOf = [&](int id) { return area.findChild<QWidget *>(QString::number(id))->parentWidget(); };
    QCOMPARE(gridCell(grid, frameOf(K::NET_IP)), QRect(0, 1, 3, 2));
    QCOMPARE(gridCell(grid, frameOf(K::DEMAND_TYPE)), QRect(0, 7, 3, 2)); // widened to the widest row
    // Row 9 is the tenth and last row, which agrees with the section height of 80 x 10.
    QCOMPARE(gridCell(grid, frameOf(K::BACKLIGHT_TIME)), QRect(2, 9, 1, 1));

    // The meter's password is edited, never shown in the clear; no unit label.
    QWidget *password = area.findChild<QWidget *>(QString::number(K::PASSWORD));
    auto *passwordEdit = password->findChild<QLineEdit *>("value");
    QCOMPARE(passwordEdit->echoMode(), QLineEdit::PasswordEchoOnEdit);
    QCOMPARE(password->layout()->count(), 2);

    auto *baud = area.findChild<QWidget *>(QString::number(K::RTU_BAUD))->findChild<QComboBox *>("value");
    QCOMPARE(baud->count(), 8);
    QCOMPARE(baud->itemText(7), QStringLiteral("115200"));
    // One table entry for each of the eight lines in the combo box.
    QCOMPARE(baud->property("intToStringTable").value<QJsonObject>().size(), 8);
    auto *ip = area.findChild<QWidget *>(QString::number(K::NET_IP))->findChild<QLineEdit *>("value");
    QCOMPARE(ip->inputMask(), QStringLiteral("999.999.999.999;_"));
    auto *address = area.findChild<QWidget *>(QString::number(K::MODBUS_ADDRESS))->findChild<QSpinBox *>("value");
    // 247 is the highest address a single Modbus device can have on a serial line.
    QCOMPARE(address->maximum(), 247);
    // The overlay for 1.05 replaced the demand window's range.
    auto *window = area.findChild<QWidget *>(QString::number(K::DEMAND_WINDOW))->findChild<QSpinBox *>("value");
    QCOMPARE(window->maximum(), 60);
    auto *reading = area.findChild<QWidget *>(QString::number(K::REALTIME_READING))->findChild<QButtonGroup *>("value");
    QCOMPARE(reading->buttons().size(), 2);
}

void TestOvriDCEVPages::deviceInformationPage()
{
    QWidget area;
    const ItemInfoMap map = build(&area, QStringLiteral("Device Information"));
    QCOMPARE(map.size(), 9);
    // The size is 180 x 3 by 80 x 4: one row for the title and three for the group, which starts
    // at row 1 below.
    QFrame *section = area.findChild<QFrame *>("mainFrame");
    // One group alone on its row: its title stands above it.
    QCOMPARE(section->size(), QSize(540, 320));
    auto *grid = qobject_cast<QGridLayout *>(section->layout());
    QLabel *title = nullptr;
    // Searching direct children leaves out the name labels of the items, which lie deeper. The
    // loop keeps the last label found, here the single title.
    for (QLabel *label : section->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
        title = label;
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("Basic Information"));
    QCOMPARE(gridCell(grid, title), QRect(0, 0, 1, 1));
    QWidget *serial = area.findChild<QWidget *>(QString::number(K::SERIAL_NUMBER));
    QCOMPARE(gridCell(grid, serial->parentWidget()), QRect(0, 1, 3, 3));
    QCOMPARE(serial->findChild<QLabel *>("name")->text(), QStringLiteral("Serial Number"));
}

// The sizes follow from columns and rows: a section is 260 per column by 60 per row, a group 250
// per column by 60 per row. Real-Time Metering has three columns, hence 780 and 750, and its group
// heights 240 + 120 + 60 add up to the section's 420.
void TestOvriDCEVPages::readingNumberPages_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QSize>("sectionSize");
    QTest::addColumn<QList<QSize>>("groupSizes");
    QTest::newRow("Real-Time Metering") << "Real-Time Metering" << QSize(780, 420)
                                        << QList<QSize>{{750, 240}, {750, 120}, {750, 60}};
    QTest::newRow("Real-Time Energy") << "Real-Time Energy" << QSize(1040, 420)
                                      << QList<QSize>{{1000, 180}, {1000, 180}, {1000, 60}};
    QTest::newRow("System Status") << "System Status" << QSize(520, 240) << QList<QSize>{{500, 180}, {500, 60}};
}

void TestOvriDCEVPages::readingNumberPages()
{
    QFETCH(QString, page);
    QFETCH(QSize, sectionSize);
    QFETCH(QList<QSize>, groupSizes);
    QWidget area;
    build(&area, page);
    TitleFrame *section = area.findChild<TitleFrame *>("mainFrame");
    // The drawn sizes; a box whose items need more room holds them (the least size that
    // does), which the page fit test checks against the screen.
    QCOMPARE(drawnSizeOf(section), sectionSize);
    QCOMPARE(section->size(), sizeHoldingLayout(section, sectionSize));
    QList<QSize> sizes;
    // Groups are direct children of the section and come in the order they were created, so the
    // sizes can be compared as a list with the expected order.
    for (TitleFrame *group : section->findChildren<TitleFrame *>(QString(), Qt::FindDirectChildrenOnly)) {
        sizes << drawnSizeOf(group);
        QCOMPARE(group->size(), sizeHoldingLayout(group, drawnSizeOf(group)));
        // The box starts 15 below the top to leave room for the title and ends 15 short of the
        // right edge. Its bottom meets the frame's: 15 + (height - 15).
        QCOMPARE(group->box()->geometry(), QRect(0, 15, group->width() - 15, group->height() - 15));
    }
    QCOMPARE(sizes, groupSizes);
    QCOMPARE(area.layout()->contentsMargins(), QMargins(10, 10, 10, 10));
}

void TestOvriDCEVPages::systemStatusClock()
{
    QWidget area;
    const ItemInfoMap map = build(&area, QStringLiteral("System Status"));
    QCOMPARE(map.value(K::METER_WRITE_TIME).kind, ItemKind::Clock);
    // METER_WRITE_TIME holds the controls that set the clock, while METER_TIME further down is a
    // plain label that shows it.
    QWidget *clock = area.findChild<QWidget *>(QString::number(K::METER_WRITE_TIME));
    QVERIFY(clock->findChild<QPushButton *>("setTimeButton"));
    QCOMPARE(clock->findChild<QButtonGroup *>("value")->checkedId(), 0);
    QWidget *time = area.findChild<QWidget *>(QString::number(K::METER_TIME));
    QCOMPARE(time->findChild<QLabel *>("name")->text(), QStringLiteral("Device Clock"));
}

// Column 0 holds the row captions, so registers lie in columns 1 to 4, and the last of the 16 rows
// has index 15.
void TestOvriDCEVPages::maxMinTable()
{
    QWidget area;
    const ItemInfoMap map = build(&area, QStringLiteral("Max/Min"));
    QCOMPARE(map.value(K::U_MAX_VALUE).kind, ItemKind::TableCell);
    QCOMPARE(map.value(K::MAXMIN_CLEAR).kind, ItemKind::Button);
    auto *view = area.findChild<QTableView *>("mainTable");
    auto *model = qobject_cast<QStandardItemModel *>(view->model());
    QCOMPARE(model->rowCount(), 16);
    QCOMPARE(model->columnCount(), 5);
    QCOMPARE(model->item(15, 0)->text(), QStringLiteral("P Sum (Demand)"));
    const TableCellMap cells = view->property("indexMap").value<TableCellMap>();
    // Ten rows with four registers and six rows with two make 52 cells in 16 rows.
    QCOMPARE(cells.size(), 10 * 4 + 6 * 2);
    QCOMPARE(cells.value(K::U_MIN_TIME).column, 4);
    QCOMPARE(cells.value(K::U_MAX_VALUE).unit, QStringLiteral("V"));
    QCOMPARE(cells.value(K::DMD_P_SUM_MAX_TIME).row, 15);
    QVERIFY(area.findChild<QFrame *>("buttonFrame")->findChild<QPushButton *>("clearButton"));
    QVERIFY(!area.findChild<QFrame *>("statusFrame"));
}

// QTEST_MAIN supplies the application object itself, which is why the fonts are installed in
// initTestCase here.
QTEST_MAIN(TestOvriDCEVPages)
#include "tst_ovridcev_pages.moc"
