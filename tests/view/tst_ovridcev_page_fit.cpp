#include "comm/Translator.h"
#include "config/AppSetting.h"
#include "models/ovridcev/OvriDCEVOrganizer.h"
#include "models/ovridcev/OvriDCEVRegisterMap.h"
#include "pages/PageKind.h"
#include "support/TestWorkFolder.h"
#include "support/WidgetFitCheck.h"
#include "templates/ReadingBarChartTemplate.h"
#include "templates/ReadingDataLogTemplate.h"
#include "templates/ReadingDualTemplate.h"
#include "templates/ReadingEventTemplate.h"
#include "templates/ReadingNumberTemplate.h"
#include "templates/ReadingPolarChartTemplate.h"
#include "templates/ReadingTableTemplate.h"
#include "templates/SettingDataLogTemplate.h"
#include "templates/SettingParaTemplate.h"
#include "templates/SettingTableTemplate.h"
#include "templates/SettingTemplate.h"
#include "view/ViewUpdater.h"
#include "widgets/ProgramFonts.h"
#include "widgets/TextFit.h"
#include "widgets/TitleFrame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QRegExpValidator>
#include <QScrollArea>
#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace {

// The key of a value table whose text is the longest: the value that shows the most.
QVariant longestEntryKey(const QJsonObject &table, bool numericKeys)
{
    QString key;
    int longest = -1;
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (it.value().toString().size() > longest) {
            longest = it.value().toString().size();
            key = it.key();
        }
    }
    if (longest < 0)
        return QVariant();
    return numericKeys ? QVariant(key.toInt()) : QVariant(key);
}

QVariant tableValue(const QObject *value)
{
    if (!value)
        return QVariant();
    const QJsonObject ints = value->property("intToStringTable").toJsonObject();
    if (!ints.isEmpty())
        return longestEntryKey(ints, true);
    for (const char *name : {"stringToStringTable", "rawToStringTable"}) {
        const QJsonObject table = value->property(name).toJsonObject();
        if (!table.isEmpty())
            return longestEntryKey(table, false);
    }
    return QVariant();
}

// Register words that decode to the longest text a meter reports in the data type:
// dates and times at their widest (Wednesday, 2023-12-28 23:59:59), addresses of
// 255s, versions of nines, and texts of ten characters, as long as a serial number.
QVector<quint16> longWords(int dataType, int count)
{
    QVector<quint16> words(count, 0);
    for (int i = 0; i < qMin(count, 5); ++i)
        words[i] = 0x3939;
    auto put = [&words](std::initializer_list<quint16> values) {
        int i = 0;
        for (quint16 v : values)
            if (i < words.size())
                words[i++] = v;
    };
    switch (dataType) {
    case 21:
        put({99, 99});
        words.last() = 99;
        break;
    case 22:
        words.fill(0xFFFF);
        break;
    case 23:
        put({0x8000, 0x170C, 0x1C17, 0x3B3B});
        break;
    case 24:
    case 25:
    case 26:
    case 27:
        put({12, 28, 23, 59});
        break;
    case 29:
    case 30:
        put({2023, 12, 28, 23, 59, 59, 999});
        break;
    case 31:
    case 32:
        put({0x170C, 0x1C17, 0x3B3B, 999});
        break;
    case 33:
        put({3, 2023, 12, 28, 23, 59, 59});
        break;
    case 34:
    case 35:
        words.fill(0x7FFF);
        break;
    default:
        break;
    }
    return words;
}

// The longest value a meter reports in the register's data type: counts of six digits,
// measurements of four digits, three decimals and a sign, energies of six digits and
// three decimals, texts as longWords gives them.
QVariant longValueOfType(int id, bool energy)
{
    const RegisterDefinition def = ovriDCEVRegisterMap.value(id);
    if (def.dataType == 1)
        return QVariant(888888);
    if ((def.dataType >= 2 && def.dataType <= 8) || (def.dataType >= 11 && def.dataType <= 18) || def.count <= 0)
        return energy ? QVariant(888888.875f) : QVariant(-8888.875f);
    const QVector<quint16> words = longWords(def.dataType, def.count);
    static Translator translator;
    return translator.decodeValue(Translator::registerText(words.constData(), def.count), def.count, def.dataType);
}

// The value a long reading gives the item widget built for the register.
QVariant longValue(QWidget *area, int id)
{
    QWidget *container = area->findChild<QWidget *>(QString::number(id));
    QObject *value = container ? container->findChild<QObject *>(QStringLiteral("value")) : nullptr;
    const QVariant fromTable = tableValue(value);
    if (fromTable.isValid())
        return fromTable;
    if (auto *group = qobject_cast<QButtonGroup *>(value)) {
        int longestId = 0;
        int longest = -1;
        for (QAbstractButton *button : group->buttons()) {
            if (button->text().size() > longest) {
                longest = button->text().size();
                longestId = group->id(button);
            }
        }
        return longestId;
    }
    if (qobject_cast<QCheckBox *>(value))
        return 1;
    if (auto *spin = qobject_cast<QSpinBox *>(value))
        return spin->maximum();
    if (auto *edit = qobject_cast<QLineEdit *>(value)) {
        if (!edit->inputMask().isEmpty())
            return QStringLiteral("255.255.255.255");
        if (auto *v = qobject_cast<const QIntValidator *>(edit->validator()))
            return v->top();
        if (auto *v = qobject_cast<const QDoubleValidator *>(edit->validator()))
            return v->top() > 0 ? QVariant(float(v->top())) : longValueOfType(id, false);
        if (auto *v = qobject_cast<const QRegExpValidator *>(edit->validator()))
            return QString(v->regExp().pattern().count(QLatin1Char('[')), QLatin1Char('8'));
    }
    return longValueOfType(id, value && value->property("isEnergy").toBool());
}

} // namespace

// Every OvriDC EV page at the meter window's geometry, filled with the longest values
// a meter reports, shows every text whole and every widget inside its frame, in the
// fonts the program installs. Screenshots of the pages go to the artifact folder.
class TestOvriDCEVPageFit : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWorkFolder> folder;
    std::unique_ptr<OvriDCEVOrganizer> organizer;
    QMap<int, CommonTemplate *> templates;

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
        installProgramFonts();
        folder.reset(new TestWorkFolder);
        QVERIFY(folder->activate());
        organizer.reset(new OvriDCEVOrganizer(nullptr));
        QCOMPARE(organizer->organize(QStringLiteral("1.05")), 0);
        templates = {{PageKind::Setting, new SettingTemplate},
                     {PageKind::SettingTable, new SettingTableTemplate},
                     {PageKind::SettingPara, new SettingParaTemplate},
                     {PageKind::SettingDataLog, new SettingDataLogTemplate},
                     {PageKind::ReadingDataLog, new ReadingDataLogTemplate},
                     {PageKind::ReadingEvent, new ReadingEventTemplate},
                     {PageKind::ReadingDual, new ReadingDualTemplate},
                     {PageKind::ReadingNumber, new ReadingNumberTemplate},
                     {PageKind::ReadingBarChart, new ReadingBarChartTemplate},
                     {PageKind::ReadingPolarChart, new ReadingPolarChartTemplate},
                     {PageKind::ReadingTable, new ReadingTableTemplate}};
    }

    void cleanupTestCase() { qDeleteAll(templates); }

    // The fonts the style sheets and forms name resolve to the installed stand-ins;
    // a missing font package shows here first.
    void fontsInstalled_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("drawn");
        QTest::newRow("Segoe UI") << "Segoe UI"
                                  << "Open Sans";
        QTest::newRow("Calibri") << "Calibri"
                                 << "Carlito";
        QTest::newRow("Century Gothic") << "Century Gothic"
                                        << "URW Gothic";
        QTest::newRow("MS Shell Dlg 2") << "MS Shell Dlg 2"
                                        << "Open Sans";
    }

    void fontsInstalled()
    {
        QFETCH(QString, requested);
        QFETCH(QString, drawn);
        QCOMPARE(resolvedFontFamily(requested), drawn);
    }

    void everyPageFits_data()
    {
        QTest::addColumn<QString>("page");
        int pages = 0;
        for (const NavigationEntry &entry : organizer->getMenuListUnfiltered()) {
            const QVector<QString> names = entry.pages.isEmpty() ? QVector<QString>{entry.title} : entry.pages;
            for (const QString &name : names) {
                QTest::newRow(qPrintable(name)) << name;
                ++pages;
            }
        }
        QVERIFY(pages > 10);
    }

    void everyPageFits()
    {
        QFETCH(QString, page);
        const PageInfo info = organizer->getPageInfo(page);
        CommonTemplate *pageTemplate = templates.value(info.pageKind);
        QVERIFY(pageTemplate);

        // The page area of the meter window: the contents of a resizable scroll area
        // beside the page trees.
        QWidget window;
        window.resize(1280, 720);
        auto *scroll = new QScrollArea(&window);
        scroll->setGeometry(290, 0, 960, 720);
        scroll->setWidgetResizable(true);
        auto *area = new QWidget;
        scroll->setWidget(area);
        ViewUpdater updater(&window, area, 2);
        updater.setItemInfoMap(pageTemplate->generatePage(area, page, organizer.get()));
        QVector<ModbusValuePair> values;
        for (int id : organizer->getPageEnumVec(page))
            values.append({id, longValue(area, id)});
        updater.updatePage(page, values, info.pageKind, area);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        const QString dir = qEnvironmentVariable("QV_ARTIFACT_DIR", QStringLiteral(QV_ARTIFACT_DIR)) + "/pages";
        QDir().mkpath(dir);
        QVERIFY(area->grab().save(dir + "/ovridcev-" + QString(page).replace('/', '-').replace(' ', '_') + ".png"));

        const QStringList violations = checkWidgetsFit(scroll);
        for (const QString &violation : violations)
            qWarning().noquote() << violation;
        QVERIFY2(violations.isEmpty(), qPrintable(QString::number(violations.size()) + " texts or widgets cut"));

        // The fixed widths that had to grow beyond the drawn ones in these fonts.
        QStringList widened;
        for (QWidget *widget : area->findChildren<QWidget *>()) {
            QString text;
            if (auto *label = qobject_cast<QLabel *>(widget))
                text = label->text();
            else if (auto *button = qobject_cast<QAbstractButton *>(widget))
                text = button->text();
            else if (auto *box = qobject_cast<TitleFrame *>(widget))
                text = box->title()->text();
            else if (widget->objectName() == QLatin1String("value"))
                text = widget->parentWidget()->objectName();
            else
                text = widget->objectName();
            if (widget->property(drawnWidthProperty).isValid())
                widened << QStringLiteral("%1 \"%2\" %3 to %4 px wide")
                               .arg(widget->metaObject()->className(), text)
                               .arg(widget->property(drawnWidthProperty).toInt())
                               .arg(widget->width());
            if (widget->property(drawnHeightProperty).isValid())
                widened << QStringLiteral("%1 \"%2\" %3 to %4 px high")
                               .arg(widget->metaObject()->className(), text)
                               .arg(widget->property(drawnHeightProperty).toInt())
                               .arg(widget->height());
        }
        for (const QString &w : widened)
            qInfo().noquote() << "widened:" << w;
        pageTemplate->clearPage(area);
    }
};

QTEST_MAIN(TestOvriDCEVPageFit)
#include "tst_ovridcev_page_fit.moc"
