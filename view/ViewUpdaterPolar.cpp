// Phasor pages: sequence-component phasors from real and imaginary parts, or
// the phase angles of the three voltages and currents, with their text lines.
#include "view/ViewUpdater.h"

#include "pages/PageModel.h"
#include "pages/ItemKind.h"
#include "view/ItemProperties.h"
#include "view/ViewLogging.h"
#include "widgets/PolarChartFrame.h"

#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QMap>

#include <cmath>

using namespace ItemProperties;

QPair<float, float> ViewUpdater::toPolar(float re, float im)
{
    // The diagram's angles use this value of pi, not the full-precision one.
    const float product = std::atan2(im, re) * 180.0f;
    float angle = static_cast<float>(static_cast<double>(product) / 3.141592);
    if (angle < 0.0f)
        angle += 360.0f;
    const float magnitude = std::sqrt(re * re + im * im);
    return {angle, magnitude};
}

QString ViewUpdater::phasorTextLine(const QString &caption, const QString &value)
{
    return caption + QStringLiteral("<font color=\"#0000FF\">") + value + QStringLiteral("</font><br/>");
}

namespace {

// The frame that carries the page's diagram (a page holds other "mainFrame"s).
QFrame *diagramFrame(QWidget *page)
{
    for (QFrame *frame : page->findChildren<QFrame *>(QStringLiteral("mainFrame"))) {
        if (frame->property("polarChartFrame").isValid())
            return frame;
    }
    return nullptr;
}

// The frame of the value labels; a label of that name is not it.
QFrame *valueLabelFrame(QWidget *page)
{
    for (QFrame *frame : page->findChildren<QFrame *>(QStringLiteral("labelFrame"))) {
        if (!qobject_cast<QLabel *>(frame))
            return frame;
    }
    return nullptr;
}

// The diagram's values by their position in the page's "dataEnumVec"; a
// position the page does not define reads as 0.
struct DiagramValues
{
    QVector<int> ids;
    QMap<int, float> byId;

    float at(int position) const
    {
        return position >= 0 && position < ids.size() ? byId.value(ids.at(position), 0.0f) : 0.0f;
    }
};

// Sequence components, one tab each of three: tab i's voltage phasor from the
// real and imaginary parts at positions 2 + 2i and 3 + 2i, its current from 8 + 2i
// and 9 + 2i; the text lines describe the tab on display.
void showSequenceComponents(PolarChartFrame *chart, const DiagramValues &d)
{
    QVector<QVector<PhasorPoint>> tabs;
    for (int tab = 0; tab < 3; ++tab) {
        const auto voltage = ViewUpdater::toPolar(d.at(2 * tab + 2), d.at(2 * tab + 3));
        const auto current = ViewUpdater::toPolar(d.at(2 * tab + 8), d.at(2 * tab + 9));
        qCDebug(lcViewValues) << "voltage :" << voltage.first << ";" << voltage.second << "current:" << current.first
                              << ";" << current.second;
        tabs.append({voltage, current});
    }
    chart->setData(tabs);
    int shown = chart->currentIndex();
    if (shown < 0 || shown > 2)
        shown = 0;
    const float vr = d.at(2 * shown + 2), vi = d.at(2 * shown + 3);
    const float ir = d.at(2 * shown + 8), ii = d.at(2 * shown + 9);
    qCDebug(lcViewValues) << "voltage : real =" << vr << "; img =" << vi << "current: real = " << ir << "; img =" << ii;
    const PhasorPoint v = tabs.at(shown).at(0);
    const PhasorPoint i = tabs.at(shown).at(1);
    float difference = i.first - v.first;
    if (difference < 0.0f)
        difference += 360.0f;
    QString lines;
    lines += ViewUpdater::phasorTextLine(QStringLiteral("Phasor VA:  "),
                                         fixed(vr, 1) + QStringLiteral(" i + ") + fixed(vi, 1) + QStringLiteral(" j"));
    lines += ViewUpdater::phasorTextLine(QStringLiteral("Phasor IA:  "),
                                         fixed(ir, 3) + QStringLiteral(" i + ") + fixed(ii, 3) + QStringLiteral(" j"));
    lines += ViewUpdater::phasorTextLine(QStringLiteral("Volt A = "), fixed(v.second, 1) + QStringLiteral(" V"));
    lines += ViewUpdater::phasorTextLine(QStringLiteral("I A = "), fixed(i.second, 3) + QStringLiteral(" A"));
    lines += ViewUpdater::phasorTextLine(QStringLiteral("\u03A6 uaia = "),
                                         general(difference) + QStringLiteral(" ") + QChar(0x00B0));
    chart->setLabelText(lines);
}

// The angles of the three voltages and currents, in degrees, on one tab: the
// voltages at full length after the reference, the currents at half of it.
void showPhaseAngles(PolarChartFrame *chart, const DiagramValues &d)
{
    const float full = chart->maxMagnitude(0);
    QVector<PhasorPoint> points;
    points.append({0.0f, full});
    for (int k = 0; k < d.ids.size(); ++k)
        points.append({d.at(k), k < 2 ? full : full / 2.0f});
    chart->setData({points});
    static const char *const captions[] = {"Ph Angle VAN(V AN): ", "Ph Angle VBN(V AN): ", "Ph Angle VCN(V AN): ",
                                           "Ph Angle I A(V AN): ", "Ph Angle I B(V AN): ", "Ph Angle I C(V AN): "};
    QString lines;
    for (int p = 0; p < 6; ++p) {
        const float angle = p < points.size() ? points.at(p).first : 0.0f;
        lines += ViewUpdater::phasorTextLine(QLatin1String(captions[p]), general(angle) + QChar(0x00B0));
    }
    chart->setLabelText(lines);
}

} // namespace

void ViewUpdater::updatePolarChartPage(const QVector<ModbusValuePair> &values, QWidget *page)
{
    if (!page)
        return;
    QFrame *mainFrame = diagramFrame(page);
    QFrame *labelFrame = valueLabelFrame(page);

    // Label items show their value; every other value belongs to the diagram.
    DiagramValues diagram;
    for (const ModbusValuePair &pair : values) {
        if (infoMap.value(pair.first).kind != ItemKind::Label) {
            diagram.byId.insert(pair.first, toFloat(pair.second));
            continue;
        }
        auto *label = labelFrame
            ? labelFrame->findChild<QLabel *>(QStringLiteral("value") + QString::number(pair.first, 10))
            : nullptr;
        if (label)
            label->setText(fixed(toDouble(pair.second), 3));
    }
    if (!mainFrame)
        return;

    auto *chart = mainFrame->property("polarChartFrame").value<PolarChartFrame *>();
    const int chartType = mainFrame->property("polarChartType").value<PolarChartType>();
    diagram.ids = mainFrame->property("dataEnumVec").value<QVector<int>>();
    if (!chart)
        return;
    if (chartType == SequenceComponents)
        showSequenceComponents(chart, diagram);
    else if (chartType == PhaseAngles)
        showPhaseAngles(chart, diagram);
}
