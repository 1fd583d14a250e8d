#include "templates/CommonTemplate.h"
#include "entry/FieldNumbers.h"
#include "entry/FieldRule.h"
#include "pages/DateTimeTexts.h"
#include "templates/FieldRuleSetUp.h"
#include "templates/ItemJson.h"
#include "templates/TemplatesLogging.h"
#include "widgets/IpAddressEdit.h"
#include "widgets/CachedSizeComboBox.h"
#include "widgets/CachedSizeDateTimeEdit.h"
#include "widgets/CachedSizeLabel.h"
#include "widgets/EntrySpinBox.h"
#include "widgets/NumberEntryValidator.h"
#include "widgets/SheetLook.h"
#include "widgets/TextAdvance.h"
#include "widgets/TextFit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QDebug>
#include <QDoubleValidator>
#include <QEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegExp>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>

const char *const CommonTemplate::captionStyle =
    "QLabel{text-align:left;font-family:Segoe UI;font:bold;font-size:12px;color:black}";
const char *const CommonTemplate::valueStyle = "QLabel{text-align:left;font-family:Segoe UI;font-size:12px;color:blue}";
const char *const CommonTemplate::actionButtonStyle =
    "QPushButton{font-family:Segoe UI;font:bold;font-size:16px;color:rgb(65,105,225)}";

using namespace ItemJson;

namespace {

const char *const unitStyle = "QLabel{text-align:left;font-family:Segoe UI;font-size:12px;color:black}";
const char *const checkBoxStyle = "QCheckBox{font-family:Segoe UI;font:bold;font-size:12px;color:black}";
const char *const radioStyle = "QRadioButton{font-family:Segoe UI;font-size:12px;color:black}";
const char *const comboStyle = "QComboBox{font-family:Segoe UI;font-size:12px;color:black}";
const char *const lineEditStyle = "QLineEdit{font-family:Segoe UI;font-size:12px;color:black}";
const char *const pushButtonStyle = "QPushButton{font-family:Segoe UI;font:bold;font-size:12px;color:black}";
const char *const angleSymbol = "Angle Symbol";

// Item containers lay out their widgets left to right (top to bottom for radio
// groups) without margins.
template <class Layout>
Layout *installItemLayout(QWidget *container, Qt::Alignment alignment = Qt::AlignLeft)
{
    auto *layout = new Layout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(alignment);
    return layout;
}

void nameContainer(QWidget *container, const PageItem &item)
{
    container->setObjectName(QString::number(item.registerId, 10));
}

QLabel *makeCaption(QWidget *container, const QJsonObject &properties, bool adjust)
{
    auto *caption = new CachedSizeLabel(container);
    caption->setWordWrap(true);
    caption->setText(jsonText(properties, "translation"));
    caption->setObjectName(QStringLiteral("name"));
    SheetLook::apply(caption, QLatin1String(CommonTemplate::captionStyle));
    // The fitted size only feeds the item's debug line (the item layout sizes the
    // caption when the page is shown), and fitting a wrapped text lays it out.
    if (adjust && lcTemplates().isDebugEnabled())
        caption->adjustSize();
    // A caption that fits one line keeps it: a group too narrow for its items would
    // otherwise wrap it into lines its row has no height for. Longer captions wrap as
    // QLabel wraps them, at about twenty average characters.
    const QFont font = caption->font();
    const int oneLine = qCeil(TextAdvance::advanceF(font, caption->text())) + 1;
    if (oneLine <= 20 * TextAdvance::averageCharWidthF(font))
        caption->setMinimumWidth(oneLine);
    return caption;
}

// The unit label: "Angle Symbol" shows as a degree sign, but the width follows
// the JSON text, as the page layouts were drawn for it.
QLabel *makeUnitLabel(QWidget *container, const QJsonObject &properties, const char *style)
{
    const QString unit = jsonText(properties, "unit");
    auto *label = new CachedSizeLabel(container);
    label->setText(unit == QLatin1String(angleSymbol) ? QString(QChar(0x00B0)) : unit);
    label->setFixedSize(8 * unit.length(), 25);
    if (style)
        SheetLook::apply(label, QLatin1String(style));
    fixWidthShowing(label, 8 * unit.length(), {label->text()});
    return label;
}

bool unitIsNull(const QJsonObject &properties)
{
    return has(properties, "unit") && properties.value(QLatin1String("unit")).isNull();
}

int comboWidth(int longest) { return longest < 10 ? 8 * longest + 20 : 6 * longest + 20; }

// A meter's dates and times are wall-clock fields that the editor shows and edits, never
// instants of this computer's zone. In local time every step of the editor (each text it
// parses, each value it sets) asks the C library for the zone, which reads the zone file
// again; in UTC it asks nothing. The editor keeps the range and value it had in local time,
// field for field.
void keepWallClockInUtc(QDateTimeEdit *edit)
{
    const QDateTime minimum = edit->minimumDateTime();
    const QDateTime maximum = edit->maximumDateTime();
    const QDateTime value = edit->dateTime();
    edit->setTimeSpec(Qt::UTC);
    auto sameFields = [](const QDateTime &a, const QDateTime &b) {
        return a.date() == b.date() && a.time() == b.time();
    };
    if (sameFields(edit->minimumDateTime(), minimum) && sameFields(edit->maximumDateTime(), maximum)
        && sameFields(edit->dateTime(), value))
        return;
    // The zone has an offset: converting moved the fields, so they are set again.
    edit->setDateTimeRange(QDateTime(minimum.date(), minimum.time(), Qt::UTC),
                           QDateTime(maximum.date(), maximum.time(), Qt::UTC));
    edit->setDateTime(value);
}

} // namespace

CommonTemplate::CommonTemplate(QObject *parent) : QObject(parent) {}

CommonTemplate::~CommonTemplate() = default;

ItemInfoMap CommonTemplate::generatePage(QWidget * /*pageArea*/, const QString & /*pageName*/,
                                         CommonOrganizer * /*organizer*/)
{
    qCDebug(lcTemplates) << "Virtual";
    return ItemInfoMap();
}

void CommonTemplate::refreshPage(QWidget * /*pageArea*/, const QString & /*pageName*/, CommonOrganizer * /*organizer*/)
{
    qCDebug(lcTemplates) << "Virtual";
}

void CommonTemplate::clearPage(QWidget * /*pageArea*/) { qCDebug(lcTemplates) << "Virtual"; }

bool CommonTemplate::eventFilter(QObject *watched, QEvent *event)
{
    // A combo box takes its look from its container; its popup needs the real
    // style sheet, installed when the user may be about to open it.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) {
        if (auto *combo = qobject_cast<QComboBox *>(watched))
            SheetLook::installRecorded(combo);
        if (auto *edit = qobject_cast<QDateTimeEdit *>(watched); edit && event->type() == QEvent::KeyPress)
            typeOverSelectedFields(edit, *static_cast<QKeyEvent *>(event));
        return false;
    }
    if (event->type() != QEvent::Wheel)
        return false;
    if (auto *combo = qobject_cast<QComboBox *>(watched))
        return !combo->hasFocus();
    if (auto *spin = qobject_cast<QSpinBox *>(watched))
        return !spin->hasFocus();
    if (auto *edit = qobject_cast<QDateTimeEdit *>(watched))
        return !edit->hasFocus();
    return false;
}

// A date-time editor takes a digit into one field at a time: typed over a selection of
// more than one field (all of it, after select all), the digit would replace the whole
// text, which is no date, and be dropped without a sign. It starts the first field anew
// instead, and the digits after it fill the fields one by one, as typed into an empty one.
void CommonTemplate::typeOverSelectedFields(QDateTimeEdit *edit, const QKeyEvent &key)
{
    const QString text = key.text();
    if (text.size() != 1 || !text.at(0).isDigit() || (key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
        return;
    auto *line = edit->findChild<QLineEdit *>();
    if (!line || !line->hasSelectedText() || edit->sectionCount() < 2)
        return;
    const QString selected = line->selectedText();
    const bool moreThanOneField = std::any_of(selected.cbegin(), selected.cend(), [](QChar c) { return !c.isDigit(); });
    if (moreThanOneField)
        edit->setSelectedSection(edit->sectionAt(0));
}

void CommonTemplate::styleFrame(QFrame *frame)
{
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Raised);
    frame->setLineWidth(2);
}

void CommonTemplate::discard(QObject *object)
{
    if (!object)
        return;
    if (auto *layout = qobject_cast<QLayout *>(object)) {
        delete layout;
        return;
    }
    if (auto *widget = qobject_cast<QWidget *>(object)) {
        widget->hide();
        widget->setParent(nullptr);
        widget->deleteLater();
        return;
    }
    object->setParent(nullptr);
    object->deleteLater();
}

void CommonTemplate::discardMainParts(QWidget *pageArea)
{
    discard(pageArea->findChild<QVBoxLayout *>(QStringLiteral("mainLayout")));
    for (QFrame *frame : pageArea->findChildren<QFrame *>(QStringLiteral("mainFrame")))
        discard(frame);
    for (QLabel *label : pageArea->findChildren<QLabel *>(QStringLiteral("mainLabel")))
        discard(label);
}

void CommonTemplate::discardButtons(QWidget *pageArea, const QString &name)
{
    for (QPushButton *button : pageArea->findChildren<QPushButton *>(name))
        discard(button);
}

QVBoxLayout *CommonTemplate::startPage(QWidget *pageArea, const QMargins &margins, Qt::Alignment alignment)
{
    removeLayout(pageArea);
    // Every widget of the page shows its numbers as the fields read them back, whatever
    // the computer's language: its spin boxes and date-time editors take the locale.
    pageArea->setLocale(FieldNumbers::locale());
    auto *mainLayout = new QVBoxLayout(pageArea);
    mainLayout->setObjectName(QStringLiteral("mainLayout"));
    mainLayout->setContentsMargins(margins);
    mainLayout->setAlignment(alignment);
    return mainLayout;
}

QPushButton *CommonTemplate::addUpdateButton(QWidget *pageArea, QVBoxLayout *mainLayout)
{
    auto *updateButton = new QPushButton(QStringLiteral("Update"), pageArea);
    updateButton->setObjectName(QStringLiteral("updateButton"));
    updateButton->setFixedSize(120, 30);
    SheetLook::apply(updateButton, QLatin1String(actionButtonStyle));
    mainLayout->addWidget(updateButton);
    return updateButton;
}

void CommonTemplate::recordItem(ItemInfoMap &map, const PageItem &item)
{
    recordItem(map, item.registerId, item.definition.itemKind);
}

void CommonTemplate::recordItem(ItemInfoMap &map, int registerId, int itemKind)
{
    map.insert(registerId, ItemInfo{itemKind, QVariant(), QVariant()});
}

QSize CommonTemplate::createItemWidget(QWidget *container, const PageItem &item, const QVector<int> &pageKinds)
{
    const int kind = item.definition.itemKind;
    if (!pageKinds.contains(kind))
        return QSize(0, 0);
    const QJsonObject &properties = item.definition.properties;
    switch (kind) {
    case ItemKind::Label:
    case ItemKind::ReadingLabel:
        return createLabelItem(container, properties, item);
    case ItemKind::Button:
        return createButtonItem(container, properties, item);
    case ItemKind::CheckBox:
        return createCheckBoxItem(container, properties, item);
    case ItemKind::BitCheckBox:
        return createBitCheckBoxItem(container, properties, item);
    case ItemKind::Radio:
        return createRadioItem(container, properties, item);
    case ItemKind::BitRadio:
        return createBitRadioItem(container, properties, item);
    case ItemKind::ComboBox:
    case ItemKind::BitComboBox:
        return createComboBoxItem(container, properties, item);
    case ItemKind::LineEdit:
        return createLineEditItem(container, properties, item);
    case ItemKind::IpEdit:
        return createIpEditItem(container, properties, item);
    case ItemKind::SpinBox:
        return createSpinBoxItem(container, properties, item);
    case ItemKind::DateTimeMonthDayHourMinute:
    case ItemKind::DateMonthDay:
    case ItemKind::TimeHourMinute:
    case ItemKind::DateTimeDayTime:
        return createDateTimeItem(container, properties, item, kind);
    default:
        return QSize(0, 0); // a kind without builder: the page places it itself or not at all
    }
}

void CommonTemplate::fillStatusColumn(QWidget *frame, QVBoxLayout *column, const QVector<PageItem> &items,
                                      const QVector<int> &pageKinds, EmptyItem emptyItem, ItemInfoMap &infoMap)
{
    for (const PageItem &item : items) {
        if (item.definition.itemKind != ItemKind::NoWidget) {
            auto *container = new QWidget(frame);
            const QSize size = createItemWidget(container, item, pageKinds);
            writeItemDebugLine(item, size);
            if (emptyItem == EmptyItem::InColumn || size.width() > 0)
                column->addWidget(container);
            else
                container->hide(); // placed nowhere: keep it from covering the column
        }
        recordItem(infoMap, item);
    }
}

void CommonTemplate::removeLayout(QWidget *pageArea)
{
    if (pageArea && pageArea->layout())
        delete pageArea->layout();
}

void CommonTemplate::writeItemDebugLine(const PageItem &item, const QSize &size)
{
    // Formatting the line costs more than building some items; skip it when
    // nobody would see it.
    if (!lcTemplates().isDebugEnabled())
        return;
    qCDebug(lcTemplates) << QString::number(item.registerId, 10) << " "
                         << item.definition.properties.value(QLatin1String("translation")).toString()
                         << " Generate! Size is " << size;
}

QSize CommonTemplate::createLabelItem(QWidget *container, const QJsonObject &properties, const PageItem &item)
{
    // The container passes the unit's look on: the unit label inherits all of it,
    // the caption keeps its colour and the value its font from there, so each
    // label has one change of look instead of two.
    SheetLook::applyToChildren(container, QLatin1String(unitStyle));
    auto *layout = installItemLayout<QHBoxLayout>(container);
    QLabel *caption = makeCaption(container, properties, false);
    layout->addWidget(caption);

    auto *value = new CachedSizeLabel(container);
    value->setObjectName(QStringLiteral("value"));
    SheetLook::apply(value, QLatin1String(valueStyle));
    copyObject(value, properties, "intToStringTable");
    copyObject(value, properties, "stringToStringTable");
    copyObject(value, properties, "rawToStringTable");
    copyObject(value, properties, "bitToStringTable");
    copyText(value, properties, "bitmapName");
    copyInt(value, properties, "bitPosition");
    copyText(value, properties, "phase");
    copyText(value, properties, "primaryType");
    if (has(properties, "isEnergy"))
        value->setProperty("isEnergy", properties.value(QLatin1String("isEnergy")).toBool(false));
    copyText(value, properties, "ioType");
    layout->addWidget(value);

    QLabel *unit = makeUnitLabel(container, properties, unitStyle);
    layout->addWidget(unit);

    nameContainer(container, item);
    return QSize(caption->width() + value->width() + unit->width(), 50);
}

QSize CommonTemplate::createCheckBoxItem(QWidget *container, const QJsonObject &properties, const PageItem &item)
{
    auto *layout = installItemLayout<QHBoxLayout>(container);
    auto *box = new QCheckBox(container);
    box->setObjectName(QStringLiteral("value"));
    const QString text = jsonText(properties, "translation");
    box->setFixedSize(8 * text.length() + 30, 25);
    box->setText(text);
    SheetLook::apply(box, QLatin1String(checkBoxStyle));
    fixWidthShowing(box, 8 * text.length() + 30, {text});
    layout->addWidget(box);
    nameContainer(container, item);
    return QSize(box->width(), 25);
}

QSize CommonTemplate::createBitCheckBoxItem(QWidget *container, const QJsonObject &properties, const PageItem &item)
{
    auto *layout = installItemLayout<QHBoxLayout>(container);
    auto *box = new QCheckBox(container);
    box->setObjectName(QStringLiteral("value"));
    box->setProperty("bitPosition", jsonInt(properties, "bitPosition"));
    box->setProperty("bitmapName", jsonText(properties, "bitmapName"));
    const QString text = jsonText(properties, "translation");
    box->setFixedSize(8 * text.length() + 30, 25);
    box->setText(text);
    SheetLook::apply(box, QLatin1String(checkBoxStyle));
    fixWidthShowing(box, 8 * text.length() + 30, {text});
    copyValue(box, properties, "andDisableRestriction");
    copyValue(box, properties, "andEnableRestriction");
    layout->addWidget(box);
    nameContainer(container, item);
    return QSize(box->width(), 25);
}

namespace {

// Radio groups share everything but the properties copied onto the group.
QSize buildRadioGroup(QWidget *container, const QJsonObject &properties, const PageItem &item, bool bitBound)
{
    // The buttons inherit their look from the container; the caption has its own.
    SheetLook::applyToChildren(container, QLatin1String(radioStyle));
    auto *layout = installItemLayout<QVBoxLayout>(container);
    QLabel *caption = makeCaption(container, properties, true);
    layout->addWidget(caption);

    auto *group = new QButtonGroup(container);
    group->setObjectName(QStringLiteral("value"));
    if (bitBound) {
        group->setProperty("bitPosition", jsonInt(properties, "bitPosition"));
        group->setProperty("bitmapName", jsonText(properties, "bitmapName"));
    }
    const QJsonObject table = properties.value(QLatin1String("intToStringTable")).toObject();
    if (!bitBound) {
        copyObject(group, properties, "enableSpecialRestriction");
        copyText(group, properties, "isIICLocked");
    }
    int widest = 0;
    // QJsonObject keeps its keys in text order: key "10" comes before "2".
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        auto *button = new QRadioButton(container);
        const QString text = it.value().toString();
        button->setText(text);
        button->setFixedSize(8 * text.length() + 30, 25);
        SheetLook::record(button, QLatin1String(radioStyle));
        fixWidthShowing(button, 8 * text.length() + 30, {text});
        bool ok = false;
        const int id = it.key().toInt(&ok, 10);
        group->addButton(button, ok ? id : 0);
        layout->addWidget(button);
        widest = qMax(widest, button->width());
    }
    nameContainer(container, item);
    return QSize(qMax(caption->width(), widest), 75);
}

// Appends one combo entry per table entry in the order of the map's keys and
// returns the length of the longest entry text.
template <class Key>
int appendComboEntries(QComboBox *combo, const QMap<Key, QString> &entries)
{
    // Added at once: the box inserts them into its model in one step instead of one
    // insertion (and its signals) per entry.
    const QStringList texts = entries.values();
    int longest = 0;
    for (const QString &text : texts)
        longest = qMax(longest, text.length());
    combo->addItems(texts);
    return longest;
}

QMap<QString, QString> textKeyedEntries(const QJsonObject &table)
{
    QMap<QString, QString> entries;
    for (auto it = table.constBegin(); it != table.constEnd(); ++it)
        entries.insert(it.key(), it.value().toString());
    return entries;
}

} // namespace

QSize CommonTemplate::createRadioItem(QWidget *container, const QJsonObject &properties, const PageItem &item)
{
    return buildRadioGroup(container, properties, item, false);
}

QSize CommonTemplate::createBitRadioItem(QWidget *container, const QJsonObject &properties, const PageItem &item)
{
    return buildRadioGroup(container, properties, item, true);
}

QSize CommonTemplate::createComboBoxItem(QWidget *container, const QJsonObject &properties, const PageItem &item)
{
    // The combo box inherits its look from the container: a font or palette set
    // on the combo box itself would build its popup list at once.
    SheetLook::applyToChildren(container, QLatin1String(comboStyle));
    auto *layout = installItemLayout<QHBoxLayout>(container);
    QLabel *caption = makeCaption(container, properties, true);
    layout->addWidget(caption);

    auto *combo = new CachedSizeComboBox(container);
    combo->setFocusPolicy(Qt::StrongFocus);
    combo->installEventFilter(this);

    if (has(properties, "intToStringTable")) {
        const QJsonObject table = properties.value(QLatin1String("intToStringTable")).toObject();
        // Ordered by number; a key that is not a number counts as 0, and of two
        // keys with the same number the later one wins.
        QMap<int, QString> entries;
        for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
            bool ok = false;
            const int key = it.key().toInt(&ok, 10);
            entries.insert(ok ? key : 0, it.value().toString());
        }
        combo->setFixedSize(comboWidth(appendComboEntries(combo, entries)), 25);
        combo->setProperty("intToStringTable", table);
    }
    for (const char *key : {"stringToStringTable", "rawToStringTable"}) {
        if (!has(properties, key))
            continue;
        const QJsonObject table = properties.value(QLatin1String(key)).toObject();
        combo->setFixedSize(comboWidth(appendComboEntries(combo, textKeyedEntries(table))), 25);
        combo->setProperty(key, table);
    }
    copyText(combo, properties, "bitmapName");
    copyInt(combo, properties, "bitPosition");
    copyText(combo, properties, "ioType");
    copyObject(combo, properties, "valueSpecialRestriction");
    copyObject(combo, properties, "enableSpecialRestriction");
    copyText(combo, properties, "isIICLocked");
    copyObject(combo, properties, "andDisableRestriction");
    copyObject(combo, properties, "temporaryDisable");

    SheetLook::record(combo, QLatin1String(comboStyle));
    if (combo->count() > 0 && combo->minimumWidth() == combo->maximumWidth()) {
        QStringList entries;
        for (int i = 0; i < combo->count(); ++i)
            entries << combo->itemText(i);
        fixWidthShowing(combo, combo->width(), entries);
    }
    combo->setObjectName(QStringLiteral("value"));
    layout->addWidget(combo);
    nameContainer(container, item);
    // Digital-input settings are shown but follow the hardware.
    if (caption->text().contains(QLatin1String("DI"), Qt::CaseSensitive))
        combo->setEnabled(false);
    return QSize(caption->width() + combo->width(), 25);
}

QSize CommonTemplate::createLineEditItem(QWidget *container, const QJsonObject &properties, const PageItem &item)
{
    auto *layout = installItemLayout<QHBoxLayout>(container);
    QLabel *caption = makeCaption(container, properties, true);
    layout->addWidget(caption);

    auto *edit = new QLineEdit(container);
    SheetLook::apply(edit, QLatin1String(lineEditStyle));
    for (const char *key : {"range", "floatRange", "hexRange", "passwordRange"}) {
        if (!has(properties, key))
            continue;
        const QJsonObject range = properties.value(QLatin1String(key)).toObject();
        const QString min = jsonText(range, "min");
        const QString max = jsonText(range, "max");
        edit->setToolTip(QStringLiteral("Range : ") + min + QStringLiteral("~") + max);
        FieldRuleSetUp::applyLineEditRange(edit, container, QLatin1String(key), min, max);
        break;
    }
    edit->setObjectName(QStringLiteral("value"));
    layout->addWidget(edit);
    nameContainer(container, item);

    copyValue(edit, properties, "dependent");
    copyValue(edit, properties, "valueTable");
    copyArray(edit, properties, "rangeSpecialRestriction");
    copyValue(edit, properties, "rangeTable");
    copyValue(edit, properties, "fixedRangeTable");
    copyValue(edit, properties, "primaryTable");
    // A placeholder until the value presenter knows the current table entry; it keeps every
    // key as the fields' own validators do.
    if (has(properties, "rangeTable"))
        edit->setValidator(new DecimalNumberValidator(0, 0, 1, container));

    int width = caption->width() + edit->width();
    if (!unitIsNull(properties)) {
        QLabel *unit = makeUnitLabel(container, properties, nullptr);
        layout->addWidget(unit);
        width += unit->width();
    }
    return QSize(width, 25);
}

QSize CommonTemplate::createIpEditItem(QWidget *container, const QJsonObject &properties, const PageItem &item)
{
    auto *layout = installItemLayout<QHBoxLayout>(container);
    QLabel *caption = makeCaption(container, properties, true);
    layout->addWidget(caption);

    // Its own mask ("999.999.999.999;_"); what it records is what it shows.
    auto *edit = new IpAddressEdit(container);
    SheetLook::apply(edit, QLatin1String(lineEditStyle));
    // The edit keeps Qt's size where there is room, but never less than a full address.
    edit->setMinimumWidth(widthShowing(edit, QStringLiteral("255.255.255.255")));
    edit->setObjectName(QStringLiteral("value"));
    layout->addWidget(edit);
    nameContainer(container, item);
    return QSize(caption->width() + edit->width(), 25);
}

QSize CommonTemplate::createSpinBoxItem(QWidget *container, const QJsonObject &properties, const PageItem &item)
{
    auto *layout = installItemLayout<QHBoxLayout>(container);
    QLabel *caption = makeCaption(container, properties, true);
    layout->addWidget(caption);

    auto *spin = new EntrySpinBox(container);
    spin->setFocusPolicy(Qt::StrongFocus);
    spin->installEventFilter(this);
    const QJsonObject range = properties.value(QLatin1String("range")).toObject();
    const QString min = jsonText(range, "min");
    const QString max = jsonText(range, "max");
    spin->setRange(min.toInt(nullptr, 10), max.toInt(nullptr, 10));
    spin->setFixedSize(8 * max.length() + 20, 25);
    if (has(properties, "range"))
        fixWidthShowing(
            spin, 8 * max.length() + 20,
            {min, max, FieldRuleSetUp::oneDigitPast(spin, max, QLatin1String(FieldRuleSetUp::decimalDigits))});
    spin->setToolTip(QStringLiteral("Range : ") + min + QStringLiteral("~") + max);
    spin->setObjectName(QStringLiteral("value"));
    copyObject(spin, properties, "enableSpecialRestriction");
    copyObject(spin, properties, "valueSpecialRestriction");
    copyValue(spin, properties, "crossCheckTarget");
    layout->addWidget(spin);
    nameContainer(container, item);

    int width = caption->width() + spin->width();
    if (!unitIsNull(properties)) {
        QLabel *unit = makeUnitLabel(container, properties, nullptr);
        layout->addWidget(unit);
        width += unit->width();
    }
    return QSize(width, 25);
}

QSize CommonTemplate::createButtonItem(QWidget *container, const QJsonObject &properties, const PageItem &item)
{
    auto *layout = installItemLayout<QHBoxLayout>(container, Qt::AlignCenter);
    auto *button = new QPushButton(container);
    const QString text = jsonText(properties, "translation");
    button->setText(text);
    button->setObjectName(QStringLiteral("clearButton"));
    button->setProperty("translation", text);
    copyText(button, properties, "command");
    copyObject(button, properties, "intToStringTable");
    copyText(button, properties, "ioType");
    button->setFixedSize(8 * text.length() + 20, 25);
    SheetLook::apply(button, QLatin1String(pushButtonStyle));
    fixWidthShowing(button, 8 * text.length() + 20, {text});
    layout->addWidget(button);
    nameContainer(container, item);
    return QSize(button->width(), 25);
}

QSize CommonTemplate::createDateTimeItem(QWidget *container, const QJsonObject &properties, const PageItem &item,
                                         const int &itemKind)
{
    auto *layout = installItemLayout<QHBoxLayout>(container);
    QLabel *caption = makeCaption(container, properties, true);
    layout->addWidget(caption);

    auto *edit = new CachedSizeDateTimeEdit(container);
    edit->setLocale(FieldNumbers::locale());
    keepWallClockInUtc(edit);
    // The editor shows the register text's own format, so what is seen is what is written.
    const QString format = DateTimeTexts::formatOf(itemKind);
    if (!format.isEmpty())
        edit->setDisplayFormat(format);
    edit->setObjectName(QStringLiteral("value"));
    copyText(edit, properties, "dateTimeName");
    edit->setFocusPolicy(Qt::StrongFocus);
    edit->installEventFilter(this);
    layout->addWidget(edit);
    nameContainer(container, item);
    return QSize(caption->width() + edit->width(), 25);
}
