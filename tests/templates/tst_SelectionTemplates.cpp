#include "models/ovridcev/OvriDCEVModbusDefs.h"
#include "models/ovridcev/OvriDCEVOrganizer.h"
#include "templates/SettingDataLogTemplate.h"
#include "templates/SettingParaTemplate.h"
#include "templates/TableCellInfo.h"
#include "widgets/ParaTreeView.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QItemSelectionModel>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

using K = OvriDCEVModbusDefs;

namespace {

// The OvriDC EV page model with the item properties a test gives it.
struct Model
{
    OvriDCEVOrganizer organizer;
    explicit Model(const ItemPropertyMap &properties = {}) { organizer.buildPages(properties); }
};

// Fills the left tree with every catalogue name, as the value presenter does after a read.
void fillTrees(QWidget &page)
{
    auto *left = page.findChild<ParaTreeView *>("leftTree");
    auto *right = page.findChild<ParaTreeView *>("rightTree");
    auto *box = page.findChild<QComboBox *>("selectBox");
    NameVec leftList;
    for (const auto &cls : left->getParaCatalogue()) {
        QVector<QPair<int, QString>> names;
        for (const ParaTreeEntry &e : cls.second)
            names.append({e.first.first, e.first.second});
        leftList.append({cls.first, names});
    }
    left->setCurrentClassName(box->currentText());
    left->setUsedSpace(0);
    left->setNameList(leftList);
    right->setNameList({});
}

void selectRows(ParaTreeView *tree, const QVector<int> &rows)
{
    for (int row : rows)
        tree->selectionModel()->select(tree->model()->index(row, 0), QItemSelectionModel::Select);
}

QVector<int> groupIds(const ParaSelectDefinition &definition, int group)
{
    QVector<int> ids;
    for (const PageItem &item : definition.items.at(group).items)
        ids.append(item.registerId);
    return ids;
}

void saveShot(QWidget &page, const QString &name)
{
    page.resize(900, 700);
    page.show();
    QCoreApplication::processEvents();
    const QString dir = qEnvironmentVariable("QV_ARTIFACT_DIR", QV_ARTIFACT_DIR);
    QDir().mkpath(dir);
    page.grab().save(dir + "/" + name + ".png");
}

} // namespace

class TestSelectionTemplates : public QObject
{
    Q_OBJECT

private slots:
    void customReadPage()
    {
        Model model;
        SettingParaTemplate tmpl;
        QWidget page;
        const ParaSelectDefinition definition = model.organizer.getParaSelect("Custom Read");
        const ItemInfoMap map = tmpl.generatePage(&page, "Custom Read", &model.organizer);

        // Exactly the registers of the first group, with empty values.
        QCOMPARE(map.size(), definition.items.first().items.size());
        for (const PageItem &item : definition.items.first().items) {
            QVERIFY(map.contains(item.registerId));
            QCOMPARE(map.value(item.registerId).kind, 28);
            QVERIFY(!map.value(item.registerId).readValue.isValid());
        }

        auto *update = page.findChild<QPushButton *>("updateButton");
        QVERIFY(update);
        QCOMPARE(update->text(), QString("Update"));
        QCOMPARE(update->size(), QSize(120, 30));
        QCOMPARE(page.findChild<QLabel *>("mainLabel")->text(), QString("Parameter Selection"));
        auto *treeWidget = page.findChild<QWidget *>("treeWidget");
        QVERIFY(treeWidget->property("paraSelectVec").canConvert<SettingParaSelectVec>());
        QCOMPARE(treeWidget->property("paraSelectVec").value<SettingParaSelectVec>(), definition.catalogue);
        QCOMPARE(QString(treeWidget->property("paraSelectVec").typeName()), QString("SettingParaSelectVec"));

        auto *box = page.findChild<QComboBox *>("selectBox");
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->currentText(), QString("Real-Time Metering (float)"));
        auto *left = page.findChild<ParaTreeView *>("leftTree");
        auto *right = page.findChild<ParaTreeView *>("rightTree");
        QCOMPARE(left->model()->rowCount(), 0);
        QCOMPARE(right->model()->rowCount(), 0);
        QCOMPARE(left->maxSpace(), 40);
        QCOMPARE(right->isRight(), 1);
        auto *used = page.findChild<QLabel *>("usedValueLabel");
        auto *remain = page.findChild<QLabel *>("remainValueLabel");
        QVERIFY(used->text().isEmpty() && remain->text().isEmpty());
        QCOMPARE(remain->parentWidget()->property("maxSpace").toInt(), 40);
        for (const char *name : {"addButton", "removeButton", "clearParaButton"})
            QVERIFY(page.findChild<QPushButton *>(name));

        // Without a Parse file every name is empty; each choice still counts alone.
        fillTrees(page);
        QCOMPARE(used->text(), QString("0"));
        QSignalSpy values(right, &ParaTreeView::valueChangeSig);
        QSignalSpy notEnough(left, &ParaTreeView::spaceNotEnoughSig);
        selectRows(left, {0, 1, 2});
        page.findChild<QPushButton *>("addButton")->click();
        QCOMPARE(used->text(), QString("6"));
        QCOMPARE(remain->text(), QString("34"));
        QCOMPARE(values.last().at(1).toInt(), 6);
        const auto &floats = definition.catalogue.first().entries;
        const QVector<int> expected = {floats.at(0).startAddress, floats.at(0).startAddress + 1,
                                       floats.at(1).startAddress, floats.at(1).startAddress + 1,
                                       floats.at(2).startAddress, floats.at(2).startAddress + 1};
        QCOMPARE(values.last().at(2).value<QVector<int>>(), expected);

        // Switching class shows that class; the space texts stay.
        box->setCurrentIndex(1);
        QCOMPARE(left->model()->rowCount(), definition.catalogue.at(1).entries.size());
        QCOMPARE(used->text(), QString("6"));

        // Fill up with one-register values until the space runs out.
        selectRows(left, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                          18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35});
        page.findChild<QPushButton *>("addButton")->click();
        QCOMPARE(notEnough.count(), definition.catalogue.at(1).entries.size() > 34 ? 1 : 0);
        QCOMPARE(right->usedSpace(), qMin(40, 6 + int(definition.catalogue.at(1).entries.size())));

        page.findChild<QPushButton *>("clearParaButton")->click();
        QCOMPARE(right->model()->rowCount(), 0);
        QCOMPARE(used->text(), QString("0"));
        QCOMPARE(left->getLeftList().at(0).second.size(), floats.size());
        saveShot(page, "custom_read_page");

        // Clearing removes the page; a new build starts from fresh trees.
        tmpl.clearPage(&page);
        QVERIFY(!page.findChild<ParaTreeView *>("leftTree"));
        QVERIFY(!page.findChild<QPushButton *>("updateButton"));
        QVERIFY(!page.findChild<QLabel *>("mainLabel"));
        QVERIFY(!page.layout());
        tmpl.generatePage(&page, "Custom Read", &model.organizer);
        QCOMPARE(page.findChild<ParaTreeView *>("leftTree")->usedSpace(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void displayNames()
    {
        ItemPropertyMap properties;
        properties.insert(K::U_200MS,
                          QJsonObject{{"translation", "Voltage"}, {"paraTranslation", "U (float)"}, {"unit", "V"}});
        properties.insert(K::I1_200MS, QJsonObject{{"translation", "Current 1"}, {"unit", "A"}});
        Model model(properties);
        SettingParaTemplate tmpl;
        QWidget page;
        tmpl.generatePage(&page, "Custom Read", &model.organizer);
        const ParaCatalogue catalogue = page.findChild<ParaTreeView *>("leftTree")->getParaCatalogue();
        QMap<int, QString> names;
        for (const auto &cls : catalogue)
            for (const ParaTreeEntry &e : cls.second)
                names.insert(e.first.first, e.first.second);
        QCOMPARE(names.value(K::U_200MS), QString("U (float)"));
        QCOMPARE(names.value(K::I1_200MS), QString("Current 1"));
        QCOMPARE(names.value(K::P1_200MS), QString());
    }

    void dataLogPage()
    {
        ItemPropertyMap properties;
        properties.insert(K::U_200MS, QJsonObject{{"translation", "Voltage"}, {"unit", "V"}});
        properties.insert(K::U_INT_200MS, QJsonObject{{"translation", "Voltage"}, {"unit", "0.1 V"}});
        properties.insert(K::I1_200MS, QJsonObject{{"translation", "Current 1"}, {"unit", "A"}});
        properties.insert(K::LOG1_CLEAR, QJsonObject{{"translation", "Clear Data Log 1"}, {"command", "clear"}});
        Model model(properties);
        SettingDataLogTemplate tmpl;
        QWidget page;
        const ParaSelectDefinition definition = model.organizer.getDataLogSelect("Data Log 1");
        const ItemInfoMap map = tmpl.generatePage(&page, "Data Log 1", &model.organizer);

        // Every register of group 0, the two of group 1, the four of group 2 and the clear command.
        QVector<int> expected = groupIds(definition, 0);
        expected << K::LOG1_REG << K::LOG1_SEC << K::LOG1_INTERVAL << K::LOG1_MODE << K::LOG1_START_TIME
                 << K::LOG1_END_TIME << K::LOG1_CLEAR;
        QCOMPARE(map.size(), expected.size());
        for (int id : expected)
            QVERIFY2(map.contains(id), qPrintable(QString::number(id)));
        QCOMPARE(map.value(K::LOG1_CLEAR).kind, 2);

        QCOMPARE(page.findChild<QLabel *>("mainLabel")->text(), QString("DataLog Parameter Selection"));
        QVERIFY(
            page.findChild<QWidget *>("treeWidget")->property("dataLogSelectVec").canConvert<SettingParaSelectVec>());

        auto enumOf = [&page](const char *name) { return page.findChild<QObject *>(name)->property("enum").toInt(); };
        QCOMPARE(enumOf("usedValueLabel"), int(K::LOG1_REG));
        QCOMPARE(enumOf("sectorSpin"), int(K::LOG1_SEC));
        QCOMPARE(enumOf("intervalSpin"), int(K::LOG1_INTERVAL));
        QCOMPARE(enumOf("timeButtonGrp"), int(K::LOG1_MODE));
        QCOMPARE(enumOf("afterEdit"), int(K::LOG1_START_TIME));
        QCOMPARE(enumOf("startEdit"), int(K::LOG1_START_TIME));
        QCOMPARE(enumOf("endEdit"), int(K::LOG1_END_TIME));

        auto *sectors = page.findChild<QSpinBox *>("sectorSpin");
        QCOMPARE(sectors->minimum(), 0);
        QCOMPARE(sectors->maximum(), 100);
        QCOMPARE(sectors->toolTip(), QString("Range : 0~100"));
        auto *interval = page.findChild<QSpinBox *>("intervalSpin");
        QCOMPARE(interval->maximum(), 1440);
        QCOMPARE(interval->suffix(), QString(" min"));
        QCOMPARE(interval->value(), 0);
        QCOMPARE(page.findChild<QDateTimeEdit *>("afterEdit")->displayFormat(), QString("HH:mm"));
        QCOMPARE(page.findChild<QDateTimeEdit *>("endEdit")->displayFormat(), QString("yyyy-MM-dd HH:mm:ss"));
        QCOMPARE(page.findChild<QLabel *>("sectorLabel")->text(), QString("Sectors"));
        QVERIFY(page.findChild<QLabel *>("maxRecordValueLabel"));

        // The three rows of the start mode, ids 0, 2, 1 from top to bottom, exclusive.
        auto *group = page.findChild<QButtonGroup *>("timeButtonGrp");
        QCOMPARE(group->buttons().size(), 3);
        QCOMPARE(group->checkedId(), -1);
        group->button(2)->click();
        QCOMPARE(group->checkedId(), 2);
        group->button(1)->click();
        QCOMPARE(group->checkedId(), 1);
        QVERIFY(!group->button(2)->isChecked());
        QVERIFY(group->button(0)->y() < group->button(2)->y() || !page.isVisible());

        auto *clear = page.findChild<QPushButton *>("clearButton");
        QVERIFY(clear);
        QCOMPARE(clear->text(), QString("Clear Data Log 1"));
        QCOMPARE(clear->parentWidget()->objectName(), QString::number(K::LOG1_CLEAR));

        // The right tree knows every parameter's unit; a repeated name keeps the later unit.
        const QMap<QString, QString> units = page.findChild<ParaTreeView *>("rightTree")->getClassMap();
        QCOMPARE(units.value("Voltage"), QString("0.1 V"));
        QCOMPARE(units.value("Current 1"), QString("A"));

        fillTrees(page);
        QCOMPARE(page.findChild<QLabel *>("remainValueLabel")->text(), QString("114"));
        saveShot(page, "data_log_setting_page");

        tmpl.clearPage(&page);
        QVERIFY(!page.findChild<QPushButton *>("clearButton"));
        QVERIFY(!page.findChild<QSpinBox *>("sectorSpin"));
        QVERIFY(!page.findChild<QPushButton *>("updateButton"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void shortDefinitionsBuildWhatTheyHave()
    {
        SettingParaTemplate para;
        SettingDataLogTemplate log;
        QWidget page;
        QVERIFY(para.buildPage(&page, ParaSelectDefinition{}).isEmpty());
        para.clearPage(&page);
        ParaSelectDefinition shortLog;
        shortLog.maxSpace = 10;
        shortLog.items = {ItemGroup{"Read Sequence", {PageItem{7, {28, {}}}}}};
        const ItemInfoMap map = log.buildPage(&page, shortLog);
        QCOMPARE(map.keys(), QList<int>({7}));
        // No control without its register.
        QVERIFY(!page.findChild<QSpinBox *>("sectorSpin"));
        QVERIFY(!page.findChild<QButtonGroup *>("timeButtonGrp"));
        QVERIFY(!page.findChild<QPushButton *>("clearButton"));
        log.clearPage(&page);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The table-cell map owns the name "ItemInfoMap"; the page map is never registered.
    void pageMapIsNotAMetaType()
    {
        constexpr bool pageMapIsMetaType = QMetaTypeId2<ItemInfoMap>::Defined;
        QVERIFY(!pageMapIsMetaType);
        const int id = QMetaType::type("ItemInfoMap");
        QVERIFY(id == QMetaType::UnknownType || id == qMetaTypeId<TableCellMap>());
    }
};

QTEST_MAIN(TestSelectionTemplates)
#include "tst_SelectionTemplates.moc"
