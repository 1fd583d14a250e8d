#include "config/AppSetting.h"
#include "models/ovridcev/OvriDCEVOrganizer.h"
#include "templates/ReadingDataLogTemplate.h"
#include "templates/SettingDataLogTemplate.h"
#include "templates/SettingParaTemplate.h"
#include "widgets/ParaTreeView.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.length());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else if (!QFile::copy(path, target))
            return false;
    }
    return true;
}

QStringList rowTexts(const ParaTreeView *tree)
{
    QStringList texts;
    for (int r = 0; r < tree->model()->rowCount(); ++r)
        texts << tree->model()->index(r, 0).data().toString();
    return texts;
}

int rowOf(const ParaTreeView *tree, const QString &text) { return rowTexts(tree).indexOf(text); }

void select(ParaTreeView *tree, const QStringList &names)
{
    for (const QString &name : names) {
        const int row = rowOf(tree, name);
        QVERIFY2(row >= 0, qPrintable(name));
        tree->selectionModel()->select(tree->model()->index(row, 0), QItemSelectionModel::Select);
    }
}

// Fills the trees as the value presenter does after a read of an empty selection.
void fillTrees(QWidget &page)
{
    auto *left = page.findChild<ParaTreeView *>("leftTree");
    NameVec leftList;
    for (const auto &cls : left->getParaCatalogue()) {
        QVector<QPair<int, QString>> names;
        for (const ParaTreeEntry &e : cls.second)
            names.append({e.first.first, e.first.second});
        leftList.append({cls.first, names});
    }
    left->setCurrentClassName(page.findChild<QComboBox *>("selectBox")->currentText());
    left->setUsedSpace(0);
    left->setNameList(leftList);
    page.findChild<ParaTreeView *>("rightTree")->setNameList({});
}

const ParaCatalogueEntry *catalogueEntry(const ParaSelectDefinition &definition, const QString &cls, const QString &key)
{
    const int id = AppSetting::instance()->registerId(2, key);
    for (const ParaCatalogueClass &c : definition.catalogue)
        if (c.className == cls)
            for (const ParaCatalogueEntry &e : c.entries)
                if (e.registerId == id)
                    return &e;
    return nullptr;
}

void saveShot(QWidget &page, const QString &name)
{
    page.resize(900, 700);
    page.show();
    QCoreApplication::processEvents();
    const QString dir = qEnvironmentVariable("QV_ARTIFACT_DIR", QV_ARTIFACT_DIR);
    QDir().mkpath(dir);
    page.grab().save(dir + "/" + name + ".png");
    page.hide();
}

} // namespace

// The selection and data-log pages of the OvriDC EV model with the sample Parse data.
class TestSelectionParseData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(copyTree(QStringLiteral(QV_DATA_DIR "/Parse"), m_folder.path() + "/Parse"));
        QVERIFY(copyTree(QStringLiteral(QV_DATA_DIR "/User"), m_folder.path() + "/User"));
        QCOMPARE(AppSetting::instance()->initializeAt(m_folder.path()).code, 0);
        m_organizer.reset(new OvriDCEVOrganizer(nullptr));
        m_organizer->organize(QStringLiteral("1.05"));
    }

    void customReadChoice()
    {
        SettingParaTemplate tmpl;
        QWidget page;
        tmpl.generatePage(&page, "Custom Read", m_organizer.get());
        fillTrees(page);
        auto *left = page.findChild<ParaTreeView *>("leftTree");
        auto *right = page.findChild<ParaTreeView *>("rightTree");
        QSignalSpy values(right, &ParaTreeView::valueChangeSig);
        QVERIFY(rowOf(left, "U") >= 0);

        select(left, {"U", "I 1"});
        page.findChild<QPushButton *>("addButton")->click();
        auto *box = page.findChild<QComboBox *>("selectBox");
        box->setCurrentText("Real-Time Metering (int)");
        select(left, {"U (int)"});
        page.findChild<QPushButton *>("addButton")->click();

        QCOMPARE(rowTexts(right), QStringList({"U", "I 1", "U (int)"}));
        QCOMPARE(page.findChild<QLabel *>("usedValueLabel")->text(), QString("5"));
        QCOMPARE(page.findChild<QLabel *>("remainValueLabel")->text(), QString("35"));

        const ParaSelectDefinition definition = m_organizer->getParaSelect("Custom Read");
        const ParaCatalogueEntry *u = catalogueEntry(definition, "Real-Time Metering (float)", "U_200MS");
        const ParaCatalogueEntry *i1 = catalogueEntry(definition, "Real-Time Metering (float)", "I1_200MS");
        const ParaCatalogueEntry *uInt = catalogueEntry(definition, "Real-Time Metering (int)", "U_INT_200MS");
        QVERIFY(u && i1 && uInt);
        QCOMPARE(values.last().at(2).value<QVector<int>>(),
                 QVector<int>({u->startAddress, u->startAddress + 1, i1->startAddress, i1->startAddress + 1,
                               uInt->startAddress}));
        saveShot(page, "custom_read_with_parse_data");

        // "<< Remove" of the first choice puts it back in its catalogue place.
        box->setCurrentText("Real-Time Metering (float)");
        select(right, {"U"});
        page.findChild<QPushButton *>("removeButton")->click();
        QCOMPARE(rowTexts(left).first(), QString("U"));
        QCOMPARE(page.findChild<QLabel *>("usedValueLabel")->text(), QString("3"));
        tmpl.clearPage(&page);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void dataLogPages()
    {
        SettingDataLogTemplate setting;
        QWidget page;
        setting.generatePage(&page, "Data Log 1", m_organizer.get());
        QCOMPARE(page.findChild<QPushButton *>("clearButton")->text(), QString("Clear Data Log 1"));
        QCOMPARE(page.findChild<QPushButton *>("clearButton")->property("command").toString(), QString("0001"));
        const QMap<QString, QString> units = page.findChild<ParaTreeView *>("rightTree")->getClassMap();
        QCOMPARE(units.value("U"), QString("V"));
        QCOMPARE(units.value("E 1 Import"), QString("kWh"));
        fillTrees(page);
        saveShot(page, "data_log_1_with_parse_data");
        setting.clearPage(&page);

        ReadingDataLogTemplate reading;
        reading.generatePage(&page, "Data Log 1 Reading", m_organizer.get());
        const int maxRecord = AppSetting::instance()->registerId(2, "LOG1_MAX_RECORD");
        auto *container = page.findChild<QWidget *>(QString::number(maxRecord));
        QVERIFY(container);
        QCOMPARE(container->findChild<QLabel *>("name")->text(), QString("Maximum Records"));
        QCOMPARE(page.findChild<QLabel *>("statusLabel")->text().at(9), QChar('1'));
        saveShot(page, "data_log_1_reading_with_parse_data");
        reading.clearPage(&page);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<OvriDCEVOrganizer> m_organizer;
};

QTEST_MAIN(TestSelectionParseData)
#include "tst_SelectionParseData.moc"
