/*
 * Checks how the OvriDC EV meter's pages are built, filled with register values and edited, using
 * real widgets and values given in the code. The build() helper asks the organizer for a page's
 * kind and ids, lets the matching template create the widgets, hands the resulting item map to a
 * ViewUpdater and fills the page once. Tests then find widgets by object name and compare what
 * they show; those that edit start tracking first and read the outcome back from the item map. The
 * work folder and organizer are set up once in initTestCase() and shared, while pages are local to
 * the test that builds them.
 */
#include "models/ovridcev/OvriDCEVModbusDefs.h"
#include "models/ovridcev/OvriDCEVOrganizer.h"
#include "support/MessageBoxAnswers.h"
#include "support/TestWorkFolder.h"
#include "pages/PageKind.h"
#include "templates/ReadingDataLogTemplate.h"
#include "templates/ReadingEventTemplate.h"
#include "templates/ReadingNumberTemplate.h"
#include "templates/ReadingTableTemplate.h"
#include "templates/SettingDataLogTemplate.h"
#include "templates/SettingParaTemplate.h"
#include "templates/SettingTemplate.h"
#include "view/ViewUpdater.h"
#include "widgets/ParaTreeView.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

using K = OvriDCEVModbusDefs;
using Values = QMap<int, QVariant>;

namespace {

// Stands at file scope because captureMessage(), a plain function as qInstallMessageHandler()
// requires, has no object to store into.
QStringList capturedMessages;

// Keeps just the text and passes nothing on to the handler it replaces, so debug output is missing
// from the test log while it is installed.
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &text) { capturedMessages << text; }

} // namespace

class TestOvriDCEVPages : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWorkFolder> folder;
    // Declared after the folder and therefore destroyed before it.
    std::unique_ptr<OvriDCEVOrganizer> organizer;

    // One built page in a stand-in meter window.
    struct Built
    {
        // Owns area and, through it, the page's widgets. Members are destroyed in reverse order,
        // so the template goes before the widgets do.
        std::unique_ptr<QWidget> window;
        QWidget *area = nullptr;
        ViewUpdater *updater = nullptr;
        std::unique_ptr<CommonTemplate> tmpl;
        QString name;
        int kind = 0;
        // One pair for each id of the page, in the organizer's order. fill() and track() both pass
        // this list, so a later fill() repeats the input of the first.
        QVector<ModbusValuePair> values;

        // Serves for models and button groups as well as widgets, because findChild() takes any
        // QObject type. The result is null if nothing in the area has that name and type.
        template <class T>
        T *find(const QString &objectName) const
        {
            return area->findChild<T *>(objectName);
        }
        // An item's row is a widget named with the decimal id, and the control holding its data is
        // named "value". The search takes two steps because "value" alone would match a control in
        // some other row. Null means that the row is missing or that its control is not a T.
        template <class T>
        T *value(int id) const
        {
            QWidget *c = area->findChild<QWidget *>(QString::number(id));
            return c ? c->findChild<T *>("value") : nullptr;
        }
        // Reads the updater's map and not the widget, so a check made with it shows that an edit
        // got through to the data to be written.
        QVariant edited(int id) const { return updater->itemInfoMap().value(id).editedValue; }
        void fill() { updater->updatePage(name, values, kind, area); }
        void track() { updater->trackPage(values, kind, area); }
    };

    // Needs a page whose kind is one of the six in the switch, since tmpl stays null for others
    // and is used right after it. ReadingEvent is not among them; eventPage() puts its page
    // together by hand.
    std::unique_ptr<Built> build(const QString &name, const Values &values, ViewUpdater *shared = nullptr)
    {
        auto page = std::make_unique<Built>();
        page->window.reset(new QWidget);
        page->area = new QWidget(page->window.get());
        page->updater = shared ? shared : new ViewUpdater(page->window.get(), page->area, 2);
        page->name = name;
        page->kind = organizer->getPageInfo(name).pageKind;
        switch (page->kind) {
        case PageKind::Setting:
            page->tmpl.reset(new SettingTemplate);
            break;
        case PageKind::SettingPara:
            page->tmpl.reset(new SettingParaTemplate);
            break;
        case PageKind::SettingDataLog:
            page->tmpl.reset(new SettingDataLogTemplate);
            break;
        case PageKind::ReadingDataLog:
            page->tmpl.reset(new ReadingDataLogTemplate);
            break;
        case PageKind::ReadingNumber:
            page->tmpl.reset(new ReadingNumberTemplate);
            break;
        case PageKind::ReadingTable:
            page->tmpl.reset(new ReadingTableTemplate);
            break;
        default:
            break;
        }
        // Creating the widgets and the item map is one call, and both must be in place before
        // fill(): it looks the widgets up in the area, and edited() reads the map.
        page->updater->setItemInfoMap(page->tmpl->generatePage(page->area, name, organizer.get()));
        // Ids for which the test gave no value are included too. QMap::value() returns an invalid
        // QVariant for them, which is how an item that was not read is presented to the updater.
        for (int id : organizer->getPageEnumVec(name))
            page->values.append({id, values.value(id)});
        page->fill();
        return page;
    }

private slots:
    void initTestCase()
    {
        folder.reset(new TestWorkFolder);
        // A failed check in initTestCase() makes Qt Test skip the test functions, so none of them
        // runs with a null organizer.
        QVERIFY(folder->activate());
        organizer.reset(new OvriDCEVOrganizer);
        QCOMPARE(organizer->organize("1.00"), 0);
    }

    void generalSettings()
    {
        auto page = build("General",
                          {{K::RTU_BAUD, 4},
                           {K::RTU_PARITY, 3},
                           {K::DHCP_FLAG, 1},
                           {K::PT1, 400},
                           {K::NET_IP, "192.168.001.020"},
                           {K::MODBUS_ADDRESS, 17},
                           {K::REALTIME_READING, 1}});
        // The register holds a code and the combo box shows its text: 4 stands for 19200 and 3 for
        // 9600. Choosing "9600" further down must therefore put 3 into the map.
        QCOMPARE(page->value<QComboBox>(K::RTU_BAUD)->currentText(), QString("19200"));
        QCOMPARE(page->value<QComboBox>(K::RTU_PARITY)->currentText(), QString("Even"));
        QVERIFY(page->value<QCheckBox>(K::DHCP_FLAG)->isChecked());
        QCOMPARE(page->value<QLineEdit>(K::PT1)->text(), QString("400"));
        QCOMPARE(page->value<QLineEdit>(K::NET_IP)->text(), QString("192.168.001.020"));
        QCOMPARE(page->value<QSpinBox>(K::MODBUS_ADDRESS)->value(), 17);
        QCOMPARE(page->value<QButtonGroup>(K::REALTIME_READING)->checkedId(), 1);
        // Never read: shown as nothing, and nothing counts as edited.
        QCOMPARE(page->value<QLineEdit>(K::TCP_PORT)->text(), QString());
        // Starting to track must not itself mark anything as edited. The loop below checks this
        // for the whole map, including ids that have no value.
        page->track();
        const ItemInfoMap map = page->updater->itemInfoMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            QCOMPARE(it->editedValue, it->readValue);
        page->value<QComboBox>(K::RTU_BAUD)->setCurrentText("9600");
        QCOMPARE(page->edited(K::RTU_BAUD), QVariant(3));
        page->value<QLineEdit>(K::PT1)->setText("380");
        QCOMPARE(page->edited(K::PT1), QVariant(380));
    }

    // The same page built again into the same area is filled in its new widgets,
    // never in the ones of the page before, which wait to be deleted.
    void rebuiltPageIsFilled()
    {
        QWidget window;
        auto *area = new QWidget(&window);
        ViewUpdater updater(&window, area, 2);
        SettingTemplate tmpl;
        const PageInfo info = organizer->getPageInfo("General");
        QPointer<QLineEdit> previous;
        // Round 0 only fills; rounds 1 and 2 also look back at the field before. Because the value
        // is 100 + round, round 1 must show 101 in the new field while the old one still reads
        // 100, so a fill that hits the wrong widget shows up in the texts.
        for (int round = 0; round < 3; ++round) {
            updater.setItemInfoMap(tmpl.generatePage(area, "General", organizer.get()));
            QVector<ModbusValuePair> values;
            for (int id : organizer->getPageEnumVec("General"))
                values.append({id, id == K::PT1 ? QVariant(100 + round) : QVariant()});
            updater.updatePage("General", values, info.pageKind, area);
            auto *edit = area->findChild<QWidget *>(QString::number(K::PT1))->findChild<QLineEdit *>("value");
            QCOMPARE(edit->text(), QString::number(100 + round));
            if (previous) {
                // A QPointer turns null when its object is deleted. That it is still set shows the
                // old field living on beside the new one, which is the situation this test needs.
                QVERIFY(previous && previous != edit);
                QCOMPARE(previous->text(), QString::number(100 + round - 1));
            }
            previous = edit;
            tmpl.clearPage(area);
        }
        // Carries out the pending deletions here, while the window and its area still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A part of the page built after the page was first filled (as a large page builds
    // the sections the user scrolls to) is filled in its own widgets.
    void grownPageIsFilled()
    {
        QWidget window;
        auto *area = new QWidget(&window);
        ViewUpdater updater(&window, area, 2);
        SettingTemplate tmpl;
        const PageInfo info = organizer->getPageInfo("General");
        updater.setItemInfoMap(tmpl.generatePage(area, "General", organizer.get()));
        // Takes the finished PT1 row out of the page so that it can act as the part built later.
        // Once setParent(nullptr) has detached it from the area, the unique_ptr is its only owner.
        std::unique_ptr<QWidget> later(area->findChild<QWidget *>(QString::number(K::PT1)));
        QVERIFY(later);
        later->setParent(nullptr);
        QVector<ModbusValuePair> values;
        for (int id : organizer->getPageEnumVec("General"))
            values.append({id, id == K::PT1 ? QVariant(230) : QVariant()});
        // PT1 has a value but no row in the area yet, so this fill cannot reach it. The updater
        // must not hold on to that failed lookup, or the second fill would miss the row as well.
        updater.updatePage("General", values, info.pageKind, area);

        auto *section = new QFrame(area);
        later->setParent(section);
        // The section is now the row's parent and will delete it, so the unique_ptr has to let go;
        // otherwise the row would have two owners. The field must still be empty, which proves
        // that the first fill did not touch it.
        QLineEdit *edit = later.release()->findChild<QLineEdit *>("value");
        QVERIFY(edit && edit->text().isEmpty());
        updater.updatePage("General", values, info.pageKind, area);
        QCOMPARE(edit->text(), QStringLiteral("230"));
    }

    void deviceInformation()
    {
        auto page = build("Device Information", {{K::SERIAL_NUMBER, "EV2300001"}, {K::FIRMWARE_VERSION, "1.05"}});
        // Text values reach the labels as read, with no number formatting: "1.05" stays "1.05".
        QCOMPARE(page->value<QLabel>(K::SERIAL_NUMBER)->text(), QString("EV2300001"));
        QCOMPARE(page->value<QLabel>(K::FIRMWARE_VERSION)->text(), QString("1.05"));
    }

    void realTimeMetering()
    {
        // OvriDC EV readings are shown as read: the family has no primary ratios.
        auto page = build("Real-Time Metering", {{K::U_200MS, 230.1f}, {K::I1_200MS, 2.5f}, {K::P_SUM_200MS, 7}});
        // Floats get three decimals and integers none, so 230.1f becomes "230.100" and 7 stays
        // "7". The formatting is for display only; the map keeps the float itself.
        QCOMPARE(page->value<QLabel>(K::U_200MS)->text(), QString("230.100"));
        QCOMPARE(page->value<QLabel>(K::I1_200MS)->text(), QString("2.500"));
        QCOMPARE(page->value<QLabel>(K::P_SUM_200MS)->text(), QString("7"));
        QCOMPARE(page->edited(K::U_200MS), QVariant(230.1f));
    }

    void maxMin()
    {
        auto page = build("Max/Min", {{K::U_MAX_VALUE, 12.5f}, {K::U_MAX_TIME, "2023-07-18 10:20:30"}});
        auto *model = page->find<QStandardItemModel>("mainModel");
        QVERIFY(model);
        // A table page keeps its texts in a model and not in a label per item: the value joined
        // with its unit is in column 1, and its time is in column 2 of the same row.
        QCOMPARE(model->item(0, 1)->text(), QString("12.500 V"));
        QCOMPARE(model->item(0, 2)->text(), QString("2023-07-18 10:20:30"));
    }

    void customRead()
    {
        // The stored count of 6 bytes does not end the list after three words, as the fifth word
        // is still taken. 0x3000 and 0x3001 together are one parameter, 0x3200 and 0x3202 are one
        // each, and 0x1234 is dropped. That gives three entries using four words and leaves 40 - 4
        // = 36.
        auto page = build("Custom Read",
                          {{K::CUSTOM_SET_BYTE, 6},
                           {K::CUSTOM_SET_1, 0x3000},
                           {K::CUSTOM_SET_2, 0x3001},
                           {K::CUSTOM_SET_3, 0x3200},
                           {K::CUSTOM_SET_4, 0x1234},
                           {K::CUSTOM_SET_5, 0x3202}});
        auto *right = page->find<ParaTreeView>("rightTree");
        QCOMPARE(right->getRightList().size(), 3);
        QCOMPARE(right->getRightList().at(0).second.first().first, int(K::U_200MS));
        QCOMPARE(right->getRightList().at(2).second.first().first, int(K::U_INT_200MS) + 2);
        QCOMPARE(page->find<QLabel>("usedValueLabel")->text(), QString("4"));
        QCOMPARE(page->find<QLabel>("remainValueLabel")->text(), QString("36"));

        page->track();
        page->fill(); // a later fill rebuilds the write-all text from the read list
        // The write-all text is a byte count followed by 40 address words in hex. Four words are 8
        // bytes, hence "0008", then come the four addresses and 36 zero words. With four digits a
        // word, 41 words make 164 characters.
        const QString expected = "0008"
                                 "3000"
                                 "3001"
                                 "3200"
                                 "3202"
            + QString("0000").repeated(36);
        QCOMPARE(page->edited(K::CUSTOM_WRITE_ALL).toString(), expected);
        QCOMPARE(expected.length(), 164);
        QCOMPARE(page->edited(K::CUSTOM_SET_BYTE), QVariant(8));
        // Dropping 0x1234 leaves no gap: 0x3202 moves up from the fifth word to the fourth, and
        // the fifth becomes 0.
        QCOMPARE(page->edited(K::CUSTOM_SET_4), QVariant(0x3202));
        QCOMPARE(page->edited(K::CUSTOM_SET_5), QVariant(0));

        // A selection beyond the block is refused with the warning and never composed.
        QString seen;
        // Arranged before the call because the box opens inside writeParaList(). The 41 words are
        // one more than the 40 that fit.
        closeNextMessageBox(&seen);
        page->updater->writeParaList(40, 41, QVector<int>(41, 0x3200));
        QCOMPARE(seen, QString("Warning|Space is Not Enough!"));
        QCOMPARE(page->edited(K::CUSTOM_WRITE_ALL).toString(), expected);
    }

    void customReadEmpty()
    {
        // A count of 0 means an empty selection even though the first word still holds a valid
        // address. The write-all text is then 41 zero words: the count and 40 unused places.
        auto page = build("Custom Read", {{K::CUSTOM_SET_BYTE, 0}, {K::CUSTOM_SET_1, 0x3000}});
        QVERIFY(page->find<ParaTreeView>("rightTree")->getRightList().isEmpty());
        QCOMPARE(page->find<QLabel>("remainValueLabel")->text(), QString("40"));
        page->track();
        page->fill();
        QCOMPARE(page->edited(K::CUSTOM_WRITE_ALL).toString(), QString("0000").repeated(41));
    }

    void dataLogSetting()
    {
        // In "0305" the high byte is the number of parameter words, 3, and the low byte the
        // sectors, 5. Write-all text 1 holds that word, the interval (15 is 000F) and 114 address
        // places, here 3 used and 111 zero. Text 2 holds the mode word and two times of six hex
        // bytes each, starting with the two-digit year: 17 07 12 0A 14 1E is 2023-07-18 10:20:30.
        Values values = {{K::LOG1_SET_1, 0x3000},
                         {K::LOG1_SET_2, 0x3001},
                         {K::LOG1_SET_3, 0x3200},
                         {K::LOG1_REG, "0305"},
                         {K::LOG1_SEC, "0305"},
                         {K::LOG1_INTERVAL, 15},
                         {K::LOG1_MODE, 2},
                         {K::LOG1_START_TIME, "2023-07-18 10:20:30"},
                         {K::LOG1_END_TIME, "2023-08-01 00:00:00"},
                         {K::LOG1_WRITE_ALL_1,
                          "0305000F"
                          "3000"
                          "3001"
                          "3200"
                              + QString("0000").repeated(111)},
                         {K::LOG1_WRITE_ALL_2,
                          "0002"
                          "1707120A141E"
                          "170801000000"}};
        auto page = build("Data Log 1", values);
        QCOMPARE(page->find<QSpinBox>("sectorSpin")->value(), 5);
        QVERIFY(page->find<QSpinBox>("sectorSpin")->isEnabled());
        // The free sectors follow the three logs' sector words once the window hands
        // them over after a read: log 1 takes 5 of the 100 sectors, logs 2 and 3 30 and 20.
        RestrictionValues restriction = page->updater->restrictionValues();
        // The object is a copy, so these words count only after setRestrictionValues(). The
        // sectors are in the low bytes: 0x05, 0x1E and 0x14 are 5, 30 and 20, leaving 45.
        restriction.watched.insert(K::LOG1_SEC, "0305");
        restriction.watched.insert(K::LOG2_SEC, "0A1E");
        restriction.watched.insert(K::LOG3_SEC, "0614");
        page->updater->setRestrictionValues(restriction);
        page->fill();
        QCOMPARE(page->find<QLabel>("sectorLabel")->text(), QString("Sectors (45 remain)"));
        QCOMPARE(page->find<QLabel>("usedValueLabel")->text(), QString("3"));
        // The divisor is 12 plus 2 for each parameter word, so 12 + 2 * 3 = 18. Dividing first
        // matters because the remainder is dropped per sector: 65536 / 18 is 3640, times 5 is
        // 18200, whereas multiplying first would give 18204.
        QCOMPARE(page->find<QLabel>("maxRecordValueLabel")->text(), QString::number(65536 / 18 * 5));
        QCOMPARE(page->find<QButtonGroup>("timeButtonGrp")->checkedId(), 2);
        QCOMPARE(page->find<QSpinBox>("intervalSpin")->value(), 15);
        QCOMPARE(page->find<QDateTimeEdit>("startEdit")->dateTime(), QDateTime(QDate(2023, 7, 18), QTime(10, 20, 30)));
        // This field takes only the hour and minute of the start time, so 10:20:30 appears as
        // 10:20 with zero seconds.
        QCOMPARE(page->find<QDateTimeEdit>("afterEdit")->time(), QTime(10, 20));
        QCOMPARE(page->find<QDateTimeEdit>("endEdit")->dateTime(), QDateTime(QDate(2023, 8, 1), QTime(0, 0)));

        page->track();
        page->find<QSpinBox>("sectorSpin")->setValue(10);
        QCOMPARE(page->edited(K::LOG1_SEC), QVariant("030a"));
        // Edited numbers are written in lower case and the rest of the text is left as read. The
        // new sector byte is therefore "0a", while the interval keeps its "000F" until it is
        // edited itself and becomes "0014".
        QVERIFY(page->edited(K::LOG1_WRITE_ALL_1).toString().startsWith("030a000F30003001"));
        QCOMPARE(page->find<QLabel>("maxRecordValueLabel")->text(), QString::number(65536 / 18 * 10));

        page->find<QSpinBox>("intervalSpin")->setValue(20);
        QCOMPARE(page->edited(K::LOG1_INTERVAL), QVariant(20));
        QVERIFY(page->edited(K::LOG1_WRITE_ALL_1).toString().startsWith("030a001430003001"));

        page->find<QButtonGroup>("timeButtonGrp")->button(1)->click();
        QCOMPARE(page->edited(K::LOG1_MODE), QVariant(1));
        QVERIFY(page->edited(K::LOG1_WRITE_ALL_2).toString().startsWith("0001"));
        page->find<QDateTimeEdit>("afterEdit")->setTime(QTime(8, 5)); // mode 1: no change
        // Characters 10 to 13 are the start time's hour and minute, behind four digits of mode and
        // six of date. They still read 0A14, which is 10:20.
        QCOMPARE(page->edited(K::LOG1_WRITE_ALL_2).toString().mid(10, 4), QString("0A14"));
        page->find<QButtonGroup>("timeButtonGrp")->button(2)->click();
        page->find<QDateTimeEdit>("afterEdit")->setTime(QTime(9, 6));
        // In mode 2 the new time replaces just the hour and minute bytes with 09 and 06; the date
        // 170712 and the seconds 1E stay.
        QCOMPARE(page->edited(K::LOG1_WRITE_ALL_2).toString(),
                 QString("0002"
                         "17071209061E"
                         "170801000000"));

        page->find<QDateTimeEdit>("startEdit")->setDateTime(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
        QCOMPARE(page->edited(K::LOG1_START_TIME), QVariant("180102030405"));
        page->find<QDateTimeEdit>("endEdit")->setDateTime(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58)));
        // Both edits end up in the one text, a byte per field: 2024-12-31 23:59:58 is 18 0c 1f 17
        // 3b 3a. The length stays at 4 + 12 + 12 = 28 digits.
        QCOMPARE(page->edited(K::LOG1_WRITE_ALL_2).toString(),
                 QString("0002"
                         "180102030405"
                         "180c1f173b3a"));
        QCOMPARE(page->edited(K::LOG1_WRITE_ALL_2).toString().length(), 28);

        // The selection changes: the parameter words and write-all text 1 follow.
        page->updater->writeDataLogList(114, 1, {0x3200});
        // The parameter count in the high byte drops from 3 to 1 in both words. The low bytes
        // differ because the sector spin box changed LOG1_SEC only, so LOG1_REG still has the 05
        // that was read.
        QCOMPARE(page->edited(K::LOG1_REG), QVariant("0105"));
        QCOMPARE(page->edited(K::LOG1_SEC), QVariant("010a"));
        const QString block = page->edited(K::LOG1_WRITE_ALL_1).toString();
        // Two leading words and 114 address places make 116 words, or 464 digits. The 113 places
        // behind 3200 must be zero, so nothing of the earlier, longer selection may remain.
        QCOMPARE(block.length(), 464);
        QCOMPARE(block,
                 QString("010a"
                         "0014"
                         "3200")
                     + QString("0000").repeated(113));
        QCOMPARE(page->edited(K::LOG1_SET_1), QVariant(0x3200));
        QCOMPARE(page->edited(K::LOG1_SET_2), QVariant(0));
        // One parameter word makes the divisor 14: 65536 / 14 is 4681, times the 10 sectors set
        // above is 46810.
        QCOMPARE(page->find<QLabel>("maxRecordValueLabel")->text(), QString::number(65536 / 14 * 10));

        QString seen;
        closeNextMessageBox(&seen);
        page->updater->writeDataLogList(114, 115, QVector<int>(115, 0x3200));
        QCOMPARE(seen, QString("Warning|Space is Not Enough!"));
        QCOMPARE(page->edited(K::LOG1_WRITE_ALL_1).toString(), block);
    }

    void dataLog4Setting()
    {
        auto page = build("Data Log 4", {{K::LOG4_SEC, "0A64"}});
        QVERIFY(!page->find<QSpinBox>("sectorSpin")->isEnabled());
        QCOMPARE(page->find<QLabel>("sectorLabel")->text(), QString("Sectors"));
        QCOMPARE(page->find<QSpinBox>("sectorSpin")->value(), 100);
        // The divisor follows the parameter words that were read, not the 0A in the sector word.
        // None were read here, so it is 12: 65536 / 12 is 5461, times 100 sectors is 546100.
        QCOMPARE(page->find<QLabel>("maxRecordValueLabel")->text(), QString("546100"));
    }

    void dataLogReading()
    {
        auto setting = build("Data Log 1", {});
        auto page = build("Data Log 1 Reading",
                          {{K::LOG1_MAX_RECORD, 64000}, {K::LOG1_USED_RECORD, 1234}, {K::LOG123_READ_STATUS, "0001"}});
        QCOMPARE(page->value<QLabel>(K::LOG1_MAX_RECORD)->text(), QString("64000"));
        QCOMPARE(page->value<QLabel>(K::LOG123_READ_STATUS)->text(), QString("0001"));
        auto *spin = page->find<QSpinBox>("startNumSpin");
        QCOMPARE(spin->minimum(), 1);
        // The upper limit comes from the 1234 used records, not from the capacity of 64000.
        QCOMPARE(spin->maximum(), 1234);
        QCOMPARE(page->find<QComboBox>("readCombo")->property("usedRecord"), QVariant(1234));
        auto *model = page->find<QStandardItemModel>("mainModel");
        QCOMPARE(model->columnCount(), 2);
        QCOMPARE(model->horizontalHeaderItem(1)->text(), QString("TimeStamp"));

        RestrictionValues values = page->updater->restrictionValues();
        // Captions are stored per log, index 0 belonging to log 1. This page must add the two of
        // index 0 behind its two fixed columns, which makes 4, and ignore those of index 3.
        values.logParameters[0] = {{K::U_200MS, "U (V)"}, {K::I1_200MS, "I 1 (A)"}};
        values.logParameters[3] = {{K::I2_200MS, "I 2 (A)"}};
        page->updater->setRestrictionValues(values);
        page->fill();
        QCOMPARE(model->columnCount(), 4);
        QCOMPARE(model->horizontalHeaderItem(3)->text(), QString("I 1 (A)"));

        // A status text that names no log gives no parameter captions.
        page->find<QLabel>("statusLabel")->setText("Data Log X Status");
        page->fill();
        QCOMPARE(model->columnCount(), 2);

        page->track();
        auto *combo = page->find<QComboBox>("readCombo");
        // Entry 1 reads from a record number, so the start time is disabled; entry 0 disables the
        // number.
        combo->setCurrentIndex(1);
        QVERIFY(spin->isEnabled());
        QVERIFY(!page->find<QDateTimeEdit>("startTimeEdit")->isEnabled());
        combo->setCurrentIndex(0);
        QVERIFY(!spin->isEnabled());
    }

    void emptyDataLog()
    {
        auto page = build("Data Log 4 Reading", {{K::LOG4_USED_RECORD, 0}});
        // The lowest start number is 1, so the maximum stays at 1 for an empty log too. The true
        // count of 0 is kept in the combo box's usedRecord property.
        QCOMPARE(page->find<QSpinBox>("startNumSpin")->maximum(), 1);
        QCOMPARE(page->find<QComboBox>("readCombo")->property("usedRecord"), QVariant(0));
        QCOMPARE(page->find<QStandardItemModel>("mainModel")->columnCount(), 2);
    }

    void eventPage()
    {
        QWidget window;
        auto *area = new QWidget(&window);
        ViewUpdater updater(&window, area, 2);
        ReadingEventTemplate tmpl;
        // The smallest definition that will do: one group with one item. Its id only has to match
        // the one passed to updatePage() below.
        QJsonObject caption;
        caption.insert("translation", "Latest Event");
        TableDefinition definition{{"No.", "Event"},
                                   {ItemGroup{"Event Log Status", {PageItem{K::LOG1_MAX_RECORD, {0, caption}}}}}};
        updater.setItemInfoMap(tmpl.buildPage(area, definition));
        updater.updatePage("Event Log", {{K::LOG1_MAX_RECORD, 321}}, PageKind::ReadingEvent, area);
        auto *spin = area->findChild<QSpinBox *>("startNumSpin");
        QCOMPARE(spin->maximum(), 321);
        QCOMPARE(area->findChild<QComboBox *>("readCombo")->property("latestRecord"), QVariant(321));
        QCOMPARE(area->findChild<QWidget *>(QString::number(K::LOG1_MAX_RECORD))->findChild<QLabel *>("value")->text(),
                 QString("321"));
        updater.trackPage({}, PageKind::ReadingEvent, area);
        auto *combo = area->findChild<QComboBox *>("readCombo");
        // The entries differ from the data log's: here entry 1 disables the start number and entry
        // 2 enables it.
        combo->setCurrentIndex(1);
        QVERIFY(!spin->isEnabled());
        combo->setCurrentIndex(2);
        QVERIFY(spin->isEnabled());
    }

    // Typing a new password on the General page: every keystroke is tracked, and its
    // value never reaches the debug output.
    void passwordEditNotInDebugOutput()
    {
        auto page = build("General", {{K::PASSWORD, 2468}});
        auto *edit = page->value<QLineEdit>(K::PASSWORD);
        QVERIFY(edit);
        page->track();
        capturedMessages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        // Clearing the field is an edit as well, so it is captured together with the four
        // keystrokes.
        edit->clear();
        QTest::keyClicks(edit, "1357");
        // Put back before the checks, since a failing QVERIFY returns from the function at once
        // and would leave captureMessage() installed.
        qInstallMessageHandler(previous);
        QCOMPARE(page->edited(K::PASSWORD), QVariant(1357));
        // Without this check the loop below would pass on an empty list, having looked at nothing.
        QVERIFY(!capturedMessages.isEmpty());
        for (const QString &message : qAsConst(capturedMessages)) {
            // The three-digit beginning catches the value after the third key as well as the
            // complete one; the other text is the password shown before.
            QVERIFY2(!message.contains("135") && !message.contains("2468"), qPrintable(message));
            QVERIFY2(message.contains("****"), qPrintable(message));
        }
    }
};

QTEST_MAIN(TestOvriDCEVPages)
#include "tst_view_ovridcev_pages.moc"
