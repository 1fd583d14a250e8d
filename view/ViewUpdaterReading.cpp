// Reading pages: numbers, scaled to primary units and by the energy reading
// mode, channels the wiring lacks, input and output states, absent modules,
// the dual-source status and the bar charts.
#include "view/ViewUpdater.h"

#include "pages/ItemKind.h"
#include "view/CommonRestrictor.h"
#include "view/ItemProperties.h"
#include "widgets/BarChartFrame.h"
#include "widgets/SheetLook.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPushButton>

using namespace ItemProperties;

namespace {

const char *const availableCaptionStyle =
    "QLabel{text-align:left;font-family:Segoe UI;font:bold;font-size:12px;color:black}";
const char *const availableValueStyle = "QLabel{text-align:left;font-family:Segoe UI;font-size:12px;color:blue}";
const char *const stateOnStyle = "QLabel{text-align:left;font-family:Segoe UI;font-size:12px;color:green}";
const char *const stateOffStyle = "QLabel{text-align:left;font-family:Segoe UI;font-size:12px;color:red}";
const char *const fittedButtonStyle = "QPushButton{font-family:Segoe UI;font:bold;font-size:12px;color:black}";

// Drops the widget's look (its colour goes, the disabled palette greys it) but keeps the
// font it was laid out for: the page area's own font is larger, and a caption or button in
// it would wrap or be cut in its fixed cell.
void dropLookKeepFont(QWidget *widget)
{
    const QFont font = widget->font();
    SheetLook::apply(widget, QString());
    widget->setFont(font);
}

void makeUnavailable(QLabel *caption, QLabel *value)
{
    if (caption) {
        dropLookKeepFont(caption);
        caption->setEnabled(false);
    }
    if (value) {
        dropLookKeepFont(value);
        value->setText(QStringLiteral("N / A"));
        value->setEnabled(false);
    }
}

void makeAvailable(QLabel *caption, QLabel *value)
{
    if (caption) {
        caption->setEnabled(true);
        SheetLook::apply(caption, QLatin1String(availableCaptionStyle));
    }
    if (value) {
        value->setEnabled(true);
        SheetLook::apply(value, QLatin1String(availableValueStyle));
    }
}

void showState(QLabel *value, bool on)
{
    if (!value)
        return;
    value->setText(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    SheetLook::apply(value, QLatin1String(on ? stateOnStyle : stateOffStyle));
}

QString numberText(const QVariant &value) { return isFloating(value) ? fixed(toDouble(value), 3) : toText(value); }

// A reading in primary units and by the energy reading mode, in double precision: a counter
// of 22904120 thousandths times a ratio of 40 keeps its last digit, which single precision
// (24 bits) would lose. A float register widens exactly, so it shows as it was sent.
QString scaledText(const QVariant &value, double ratio, bool energyTimes100)
{
    double x = toDouble(value) * ratio;
    if (energyTimes100)
        return fixed(x * 100.0, 1);
    return fixed(x, 3);
}

} // namespace

void ViewUpdater::updateNumberPage(const QVector<ModbusValuePair> &values, QWidget *page)
{
    const QStringList channels = restrictor->channelNames();
    const PrimaryRatios ratios = restrictor->primaryRatios();
    const QVector<ModuleSlot> moduleList = restrictor->moduleSlots();
    const MeterMode mode = restrictor->meterMode();

    for (const ModbusValuePair &pair : values) {
        const int id = pair.first;
        const QVariant &v = pair.second;
        const int kind = infoMap.value(id).kind;
        QWidget *container = itemContainer(page, id);
        if (container && (kind == ItemKind::Label || kind == ItemKind::ReadingLabel)) {
            auto *caption = container->findChild<QLabel *>(QStringLiteral("name"));
            auto *value = container->findChild<QLabel *>(QStringLiteral("value"));
            if (kind == ItemKind::Label && value) {
                if (has(value, "phase")) {
                    if (channels.contains(text(value, "phase"))) {
                        makeAvailable(caption, value);
                        if (isFloating(v)) {
                            double ratio = 1.0;
                            if (has(value, "primaryType") && mode.realTimeReading == 0)
                                ratio = double(ratios.byName(text(value, "primaryType"), 1.0f));
                            value->setText(scaledText(v, ratio, has(value, "isEnergy") && mode.energyReading == 0));
                        } else {
                            value->setText(toText(v));
                        }
                    } else {
                        makeUnavailable(caption, value);
                    }
                } else if (has(value, "bitPosition")) {
                    showState(value, bitValue(toText(v), integer(value, "bitPosition")) != 0);
                } else {
                    value->setText(numberText(v));
                    if (has(value, "ioType")) {
                        if (isModuleFitted(text(value, "ioType"), moduleList))
                            makeAvailable(caption, value);
                        else
                            makeUnavailable(caption, value);
                    }
                }
            } else if (kind == ItemKind::ReadingLabel && value) {
                showState(value, toInt(v) != 0);
                if (has(value, "ioType")) {
                    if (isModuleFitted(text(value, "ioType"), moduleList)) {
                        if (caption) {
                            caption->setEnabled(true);
                            SheetLook::apply(caption, QLatin1String(availableCaptionStyle));
                        }
                        value->setEnabled(true);
                    } else {
                        makeUnavailable(caption, value);
                    }
                }
            }
        } else if (container && kind == ItemKind::Button) {
            auto *button = container->findChild<QPushButton *>(QStringLiteral("clearButton"));
            if (button && has(button, "ioType")) {
                const bool fitted = isModuleFitted(text(button, "ioType"), moduleList);
                if (fitted)
                    SheetLook::apply(button, QLatin1String(fittedButtonStyle));
                else
                    dropLookKeepFont(button);
                button->setEnabled(fitted);
            }
        }
        ItemInfo &info = infoMap[id];
        info.readValue = v;
        info.editedValue = v;
    }
}

void ViewUpdater::updateDualPage(const QVector<ModbusValuePair> &values, QWidget *page)
{
    const MeterMode mode = restrictor->meterMode();
    for (const ModbusValuePair &pair : values) {
        const int id = pair.first;
        const QVariant &v = pair.second;
        QWidget *container = infoMap.value(id).kind == ItemKind::Label ? itemContainer(page, id) : nullptr;
        if (auto *value = container ? container->findChild<QLabel *>(QStringLiteral("value")) : nullptr) {
            if (has(value, "isEnergy"))
                value->setText(scaledText(v, 1.0, mode.energyReading == 0));
            else
                value->setText(toText(v));
        }
        ItemInfo &info = infoMap[id];
        info.readValue = v;
        info.editedValue = v;
    }
}

void ViewUpdater::updateBarChartPage(const QVector<ModbusValuePair> &values, QWidget *page)
{
    auto *frame = page ? page->findChild<QFrame *>(QStringLiteral("mainFrame")) : nullptr;
    if (!frame)
        return;
    const auto charts = frame->property("chartViewlist").value<QList<BarChartFrame *>>();
    const auto bars = frame->property("barSeriesInfo").value<QMap<int, QPair<int, int>>>();
    QVector<QVector<QPair<int, float>>> chartValues(charts.size());
    for (const ModbusValuePair &pair : values) {
        if (infoMap.value(pair.first).kind != ItemKind::BarValue || !isFloating(pair.second))
            continue;
        const auto it = bars.constFind(pair.first);
        if (it == bars.cend())
            continue;
        const int chart = it.value().first;
        if (chart < 0 || chart >= charts.size() || !charts.at(chart))
            continue;
        chartValues[chart].append({it.value().second, toFloat(pair.second)});
    }
    // Each chart takes a read's values at once.
    for (int chart = 0; chart < charts.size(); ++chart) {
        if (charts.at(chart) && !chartValues.at(chart).isEmpty())
            charts.at(chart)->setBarValues(chartValues.at(chart));
    }
}
