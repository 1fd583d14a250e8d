/*
 * Checks that a page's texts still fit when its items hold very long values. checkPageFits()
 * builds the page with its real template in a scroll area, chooses a wide value for each register,
 * and sends the values through the same updater steps a read would take. Only after the window is
 * shown and its events are handled are the widgets measured. The helpers choose the values from
 * the most specific source to the least: a value table, then the input widget's own limits, then
 * the register's data type.
 */
#include "support/PageFit.h"

#include "comm/Translator.h"
#include "pages/CommonOrganizer.h"
#include "pages/DataType.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"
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
#include "templates/TableCellInfo.h"
#include "view/ItemProperties.h"
#include "view/ViewUpdater.h"
#include "widgets/TextFit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRegExpValidator>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

// The key of a value table whose text is the longest: the value that shows the most.
QVariant longestEntryKey(const QJsonObject &table, bool numericKeys)
{
    // Starting at -1 lets an entry with an empty text be chosen too, so only an empty table gives
    // an invalid result. On equal lengths the first key stays. For {"0": "Off", "1": "Enabled"}
    // the result is 1, as a number when numericKeys is set, because JSON keys are always strings.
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

// The integer table is tried first and its key is returned as an int; the other two keep text
// keys. An invalid result tells longItemValue() to go on to the widget itself.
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
    // Each of the first five words holds two ASCII nines, which makes the ten characters; words
    // after them stay 0. Types with a case of their own overwrite this start value.
    QVector<quint16> words(count, 0);
    for (int i = 0; i < qMin(count, 5); ++i)
        words[i] = 0x3939;
    // Values beyond the register's word count are dropped, so one list serves types of different
    // lengths: three words given {12, 28, 23, 59} take 12, 28 and 23.
    auto put = [&words](std::initializer_list<quint16> values) {
        int i = 0;
        for (quint16 v : values)
            if (i < words.size())
                words[i++] = v;
    };
    switch (dataType) {
    case DataType::WordPointWord:
        put({99, 99});
        words.last() = 99;
        break;
    case DataType::DottedBytes:
        words.fill(0xFFFF);
        break;
    case DataType::FactorDateTime:
        // From the second word on, each byte is one part of the date: 0x17 0x0C is 23 and 12, 0x1C
        // 0x17 is 28 and 23, 0x3B 0x3B is 59 and 59.
        put({0x8000, 0x170C, 0x1C17, 0x3B3B});
        break;
    case DataType::WordMonthDayTime:
    case DataType::WordDate:
    case DataType::WordTime:
    case DataType::WordDayTime:
        put({12, 28, 23, 59});
        break;
    case DataType::WordDateTime:
    case DataType::WordDateTimeSeconds:
        put({2023, 12, 28, 23, 59, 59, 999});
        break;
    case DataType::ByteDateTimeWord:
    case DataType::ByteDateTime:
        put({0x170C, 0x1C17, 0x3B3B, 999});
        break;
    case DataType::WeekdayDateTime:
        put({3, 2023, 12, 28, 23, 59, 59});
        break;
    case DataType::BitField:
    case DataType::BitFieldSame35:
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
QVariant longValueOfType(const RegisterMap &registerMap, int id, bool energy)
{
    const RegisterDefinition def = registerMap.value(id);
    if (def.dataType == DataType::Int32)
        return QVariant(888888);
    // The ranges rely on the order of the DataType enumerators: a type inserted inside either
    // range is treated as a measurement here. Int32 is dealt with before this test and gets a
    // value without decimals.
    const bool number = (def.dataType >= DataType::Int32Tenths && def.dataType <= DataType::Float32Percent)
        || (def.dataType >= DataType::Int16 && def.dataType <= DataType::Int32FloatThousandths);
    // The fraction .875 is seven eighths, and both numbers fit a float exactly, so no rounding
    // changes the digits to be shown.
    if (number || def.count <= 0)
        return energy ? QVariant(888888.875f) : QVariant(-8888.875f);
    // The words take the way of a real reply, through register text and decodeValue(), so the
    // result has the form the page's updater expects for that type.
    const QVector<quint16> words = longWords(def.dataType, def.count);
    static Translator translator;
    return translator.decodeValue(Translator::registerText(words.constData(), def.count), def.count, def.dataType);
}

// A table cell shown through its table's "intToStringTable": the key of the longest text.
QVariant longTableText(QWidget *area, int id)
{
    // The first table whose index map holds the register decides. When that table has no texts of
    // its own the result is invalid, and the caller falls back to longItemValue().
    for (const QTableView *view : area->findChildren<QTableView *>(QStringLiteral("mainTable"))) {
        if (view->property("indexMap").value<TableCellMap>().contains(id))
            return longestEntryKey(ItemProperties::object(view, "intToStringTable"), true);
    }
    return QVariant();
}

CommonTemplate *templateOfKind(int kind)
{
    // The caller owns the new template. A page kind not listed gives null, which makes
    // checkPageFits() return before it marks the page as built.
    switch (kind) {
    case PageKind::Setting:
        return new SettingTemplate;
    case PageKind::SettingTable:
        return new SettingTableTemplate;
    case PageKind::SettingPara:
        return new SettingParaTemplate;
    case PageKind::SettingDataLog:
        return new SettingDataLogTemplate;
    case PageKind::ReadingDataLog:
        return new ReadingDataLogTemplate;
    case PageKind::ReadingEvent:
        return new ReadingEventTemplate;
    case PageKind::ReadingDual:
        return new ReadingDualTemplate;
    case PageKind::ReadingNumber:
        return new ReadingNumberTemplate;
    case PageKind::ReadingBarChart:
        return new ReadingBarChartTemplate;
    case PageKind::ReadingPolarChart:
        return new ReadingPolarChartTemplate;
    case PageKind::ReadingTable:
        return new ReadingTableTemplate;
    default:
        return nullptr;
    }
}

} // namespace

QVariant longItemValue(QWidget *area, int id, const RegisterMap &registerMap)
{
    // Items are found by object name: the container carries the register id, and the child "value"
    // holds the content. It is looked up as a QObject because a QButtonGroup is not a widget. With
    // no such child the casts below all give null, and the data type decides.
    QWidget *container = area->findChild<QWidget *>(QString::number(id));
    QObject *value = container ? container->findChild<QObject *>(QStringLiteral("value")) : nullptr;
    const QVariant fromTable = tableValue(value);
    if (fromTable.isValid())
        return fromTable;
    if (auto *group = qobject_cast<QButtonGroup *>(value)) {
        // The value of a group is the id of the chosen button, so the id of the button with the
        // longest text is returned, not its position.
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
        // An upper limit of 0 or less gives no wide number, so the data type chooses instead.
        if (auto *v = qobject_cast<const QDoubleValidator *>(edit->validator()))
            return v->top() > 0 ? QVariant(float(v->top())) : longValueOfType(registerMap, id, false);
        // One digit is produced for each opening bracket in the pattern: [0-9][0-9][0-9] gives
        // 888. A repeat count such as {3} is not evaluated, so a pattern must spell out each
        // character class to be filled completely.
        if (auto *v = qobject_cast<const QRegExpValidator *>(edit->validator()))
            return QString(v->regExp().pattern().count(QLatin1Char('[')), QLatin1Char('8'));
    }
    return longValueOfType(registerMap, id, value && value->property("isEnergy").toBool());
}

PageFitReport checkPageFits(CommonOrganizer *organizer, int model, const RegisterMap &registerMap, const QString &page,
                            const QMap<int, QVariant> &watched, const QString &screenshotFile)
{
    PageFitReport report;
    const PageInfo info = organizer->getPageInfo(page);
    std::unique_ptr<CommonTemplate> pageTemplate(templateOfKind(info.pageKind));
    if (!pageTemplate)
        return report;
    report.built = true;

    QWidget window;
    window.resize(1280, 720);
    auto *scroll = new QScrollArea(&window);
    scroll->setGeometry(290, 0, 960, 720);
    scroll->setWidgetResizable(true);
    auto *area = new QWidget;
    scroll->setWidget(area);
    ViewUpdater updater(&window, area, model);
    // The watched values are added to those the updater already has, and set before the page is
    // generated and filled, so they are in place when the updater handles the values.
    RestrictionValues restriction = updater.restrictionValues();
    for (auto it = watched.cbegin(); it != watched.cend(); ++it)
        restriction.watched.insert(it.key(), it.value());
    updater.setRestrictionValues(restriction);
    const ItemInfoMap items = pageTemplate->generatePage(area, page, organizer);
    updater.setItemInfoMap(items);
    QVector<ModbusValuePair> values;
    for (int id : organizer->getPageEnumVec(page)) {
        // A text cell sits inside a table, so the table's own texts are asked first; other items,
        // and cells without such texts, go through longItemValue().
        const QVariant tableText = items.value(id).kind == ItemKind::TextCell ? longTableText(area, id) : QVariant();
        values.append({id, tableText.isValid() ? tableText : longItemValue(area, id, registerMap)});
    }
    updater.updatePage(page, values, info.pageKind, area);
    // Wired as the window wires a page after its first read: the rules then refill the
    // combo boxes whose options follow the wiring, CT type or modules, and those are the
    // texts the user sees.
    updater.trackPage(values, info.pageKind, area);

    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        report.violations << QStringLiteral("the page's window was never shown");
    // Layout requests are posted events. They are delivered before the picture is taken and the
    // widths are measured, or both could still show the old geometry.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // The whole area is grabbed, including what the scroll area would keep out of sight.
    if (!screenshotFile.isEmpty() && !area->grab().save(screenshotFile))
        report.violations << QStringLiteral("the screenshot %1 was not saved").arg(screenshotFile);

    report.violations += checkWidgetsFit(scroll);

    // Lists the widgets that carry a recorded drawn width, with that width and the present one,
    // for instance: QLabel "Current" 80 to 96 px wide.
    for (QWidget *widget : area->findChildren<QWidget *>()) {
        if (!widget->property(drawnWidthProperty).isValid())
            continue;
        QString text;
        if (auto *label = qobject_cast<QLabel *>(widget))
            text = label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            text = button->text();
        else if (widget->objectName() == QLatin1String("value"))
            text = widget->parentWidget()->objectName();
        report.widened << QStringLiteral("%1 \"%2\" %3 to %4 px wide")
                              .arg(QString::fromLatin1(widget->metaObject()->className()), text)
                              .arg(widget->property(drawnWidthProperty).toInt())
                              .arg(widget->width());
    }
    // The template clears the page while the area still exists; the local window then deletes the
    // scroll area and its contents.
    pageTemplate->clearPage(area);
    return report;
}
