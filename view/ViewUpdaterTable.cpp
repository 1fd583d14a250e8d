// Reading table pages: number, state, direction, text, dependent-scaled and
// time-stamped cells, and the status labels beside the tables.
#include "view/ViewUpdater.h"

#include "config/AppSetting.h"
#include "pages/ItemKind.h"
#include "templates/TableCellInfo.h"
#include "view/CommonRestrictor.h"
#include "view/ItemProperties.h"
#include "view/ViewLogging.h"
#include "widgets/ContentFitTableView.h"
#include "widgets/SheetLook.h"
#include "widgets/TextFit.h"

#include <QBrush>
#include <QColor>
#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QStringBuilder>
#include <QTableView>

using namespace ItemProperties;

namespace {

const QColor numberColour(0, 0, 205, 255);
const QColor notAvailableColour(112, 128, 144, 255);
const QColor offColour(220, 20, 60, 255);
const QColor onColour(60, 179, 113, 255);

QString unitText(const QString &unit, bool blankForAngle)
{
    if (unit == QLatin1String("Angle Symbol"))
        return blankForAngle ? QStringLiteral(" ") + QChar(0x00B0) : QString(QChar(0x00B0));
    return unit;
}

QStandardItem *cellAt(QStandardItemModel *model, int row, int column)
{
    if (!model || row < 0 || column < 0 || row >= model->rowCount() || column >= model->columnCount())
        return nullptr;
    QStandardItem *item = model->item(row, column);
    if (!item) {
        item = new QStandardItem;
        model->setItem(row, column, item);
    }
    return item;
}

void setCell(QStandardItem *cell, const QString &text, const QColor *colour)
{
    // Most reads show what the read before showed. A cell shows one register, whose colour
    // follows from its text, so a text that stays keeps its colour too.
    if (!cell || cell->text() == text)
        return;
    cell->setText(text);
    if (colour)
        cell->setForeground(QBrush(*colour));
}

// The view's JSON table properties are plain objects or texts.
QJsonObject viewTable(const QTableView *view, const char *key) { return ItemProperties::object(view, key); }

// A bit map's value label names the channels 1 to 4 whose bits are "1".
QString channelNames(const QVariant &value)
{
    const QString bits = toText(value);
    QStringList names;
    for (int channel = 0; channel < 4; ++channel) {
        if (bitChar(bits, channel) == QLatin1Char('1'))
            names.append(QStringLiteral("Channel %1").arg(channel + 1));
    }
    return names.isEmpty() ? QStringLiteral("None") : names.join(QLatin1Char('+'));
}

// The bit map's name replaces the caption the page was built with, and keeps to
// one line as that caption did: the label grows by the least that shows the longer name.
void showBitmapName(QLabel *caption, const QLabel *value)
{
    if (!caption)
        return;
    caption->setText(text(value, "bitmapName"));
    caption->setMinimumWidth(qMax(caption->minimumWidth(), widthShowing(caption, caption->text())));
}

QString statusLabelText(const QLabel *value, const QVariant &v, const TableCellInfo &cell)
{
    if (has(value, "intToStringTable"))
        return entryText(object(value, "intToStringTable"), QString::number(toInt(v), 10));
    if (isFloating(v))
        return fixed(toDouble(v), 3) + QStringLiteral(" ") + cell.unit;
    return QString::number(toInt(v), 10);
}

// The logs' state labels: which bit tells whether the log is on depends on the log.
bool logIsOn(const QString &pageName, const QVariant &v)
{
    if (pageName == QLatin1String("Alarm Log"))
        return bitValue(toText(v), 0) != 0;
    if (pageName == QLatin1String("SOE Log"))
        return bitValue(toText(v), 1) != 0;
    return true;
}

void showOnOff(QLabel *value, bool on)
{
    value->setText(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    SheetLook::apply(value,
                     on ? QStringLiteral("QLabel{text-align:left;font-family:Segoe UI;font-size:12px;color:green}")
                        : QStringLiteral("QLabel{text-align:left;font-family:Segoe UI;font-size:12px;color:red}"));
}

// A number cell: primary scaling for TableCell (PlainCell has none); an energy
// value times 100, with one decimal, while the energy reading mode is 0.
QString numberCellText(const QVariant &v, int kind, const TableCellInfo &cell, const PrimaryRatios &ratios,
                       const MeterMode &mode)
{
    if (!isFloating(v))
        return toText(v);
    // In double precision, as the number pages scale: a counter keeps its last digit.
    double x = toDouble(v);
    int decimals = 3;
    if (kind == ItemKind::TableCell)
        x = x * double(ratios.byName(cell.primaryType, 1.0f));
    if (cell.isEnergy && mode.energyReading == 0) {
        x = x * 100.0;
        decimals = 1;
    }
    return fixed(x, decimals) % QLatin1Char(' ') % unitText(cell.unit, true);
}

// Six input states, one bit each; a shorter bit text reads its missing bits as "0".
void fillSixStateCells(QStandardItemModel *tableModel, const TableCellInfo &cell, const QVariant &v)
{
    const QString bits = toText(v);
    for (int j = 0; j < 6; ++j) {
        const bool off = bitChar(bits, j) == QLatin1Char('0');
        setCell(cellAt(tableModel, cell.row, cell.column + j), off ? QStringLiteral("OFF") : QStringLiteral("ON"),
                off ? &offColour : &onColour);
    }
}

// An alarm's direction from the last two hexadecimal digits; other codes show nothing.
QString directionText(int direction)
{
    switch (direction) {
    case 1:
        return QStringLiteral("In");
    case 0:
        return QStringLiteral("Out");
    case 3:
        return QStringLiteral("AND In");
    case 2:
        return QStringLiteral("AND Out");
    default:
        return QString();
    }
}

// The direction and, from the first two hexadecimal digits, the limit number;
// digits that do not read count as 0.
void fillDirectionAndLimitCells(QStandardItemModel *tableModel, const TableCellInfo &cell, const QVariant &v)
{
    const QString t = toText(v);
    bool ok = false;
    int direction = t.right(2).toInt(&ok, 16);
    if (!ok)
        direction = 0;
    int limit = t.left(2).toInt(&ok, 16);
    if (!ok)
        limit = 0;
    setCell(cellAt(tableModel, cell.row, cell.column), directionText(direction), nullptr);
    setCell(cellAt(tableModel, cell.row, cell.column + 1), QString::number(limit, 10), nullptr);
}

// A maximum-demand value "number*unit text": the number scaled, the "*" replaced by the unit.
QString unitCellText(const QVariant &v, const TableCellInfo &cell, const PrimaryRatios &ratios)
{
    const QString t = toText(v);
    const int star = t.indexOf(QLatin1Char('*'));
    if (star < 1)
        return t;
    float x = t.left(star - 1).toFloat();
    x = x * ratios.byName(cell.primaryType, 1.0f);
    QString shown = fixed(x, 3) + t.mid(star - 1);
    qCDebug(lcViewValues) << x << shown;
    shown.replace(QLatin1Char('*'), unitText(cell.unit, true));
    return shown;
}

// The number of rows that hold a record when the view's rows are records counted by a
// register of this read; -1 when every row holds one.
int recordsHeld(const QTableView *view, const QVector<ModbusValuePair> &values)
{
    const int countId = view->property("recordCountId").toInt();
    if (countId == 0)
        return -1;
    for (const ModbusValuePair &pair : values) {
        if (pair.first == countId)
            return qMax(toInt(pair.second), 0);
    }
    return -1;
}

// A row past the meter's count of records holds whatever the meter left in its
// registers (zeros after a clear), not a record: it keeps its number and shows nothing,
// as a log record the meter did not deliver does.
void emptyRowsFrom(QStandardItemModel *tableModel, int firstEmpty)
{
    if (!tableModel || firstEmpty < 0)
        return;
    for (int row = firstEmpty; row < tableModel->rowCount(); ++row) {
        for (int column = 1; column < tableModel->columnCount(); ++column) {
            if (QStandardItem *cell = tableModel->item(row, column))
                cell->setText(QString());
        }
    }
}

} // namespace

void ViewUpdater::showTableStatusLabel(QWidget *page, int id, int kind, const QVariant &v, const TableCellMap &cells)
{
    QWidget *container = itemContainer(page, id);
    auto *caption = container ? container->findChild<QLabel *>(QStringLiteral("name")) : nullptr;
    auto *value = container ? container->findChild<QLabel *>(QStringLiteral("value")) : nullptr;
    if (!value)
        return;
    if (kind == ItemKind::ReadingLabel) {
        showOnOff(value, logIsOn(pageName, v));
    } else if (has(value, "bitmapName")) {
        showBitmapName(caption, value);
        value->setText(channelNames(v));
    } else {
        value->setText(statusLabelText(value, v, cells.value(id)));
    }
}

// The unit, divisor and primary ratio of a dependent-scaled cell follow the
// value of the item its "dependent" key names, taken with this cell's number:
// the number between the first and the last "_" of the cell's own key name
// replaces that part of the dependent key.
QString ViewUpdater::scaledCellText(const QTableView *view, int id, const QVariant &v, const PrimaryRatios &ratios,
                                    const MeterMode &mode) const
{
    const QString ownName = AppSetting::instance()->registerName(this->model, id);
    const int first = ownName.indexOf(QLatin1Char('_'));
    const int last = ownName.lastIndexOf(QLatin1Char('_'));
    const int n = first >= 0 && last > first ? decimalInt(ownName.mid(first + 1, last - first - 1)) : 0;
    const QString dependent = text(view, "dependent");
    const int dFirst = dependent.indexOf(QLatin1Char('_'));
    const int dLast = dependent.lastIndexOf(QLatin1Char('_'));
    QString dependentKey = dependent;
    if (dFirst >= 0)
        dependentKey = dependent.left(dFirst + 1) + QString::number(n, 10) + dependent.mid(dLast);
    const QString key = QString::number(toInt(infoMap.value(registerIdOf(dependentKey)).editedValue), 10);
    const QString unit = entryText(viewTable(view, "unitTable"), key);
    QString divisorText = entryText(viewTable(view, "valueTable"), key);
    int divisor = 1;
    if (divisorText.contains(QLatin1Char('/'))) {
        divisorText.remove(QLatin1Char('/'));
        divisor = decimalInt(divisorText);
    }
    const QString ratioName = entryText(viewTable(view, "primaryTable"), key);
    float factor = ratios.byName(ratioName, 1.0f);
    if (pageName == QLatin1String("Alarm Log") && (mode.ctType == 1 || mode.ctType == 2)
        && (ratioName == QLatin1String("currentPrimary") || ratioName == QLatin1String("currentNPrimary")
            || ratioName == QLatin1String("powerPrimary")))
        factor = factor / 5.0f;
    // A divisor of 0 gives no reading: the cell shows 0 rather than infinity.
    const float x = divisor != 0 ? static_cast<float>(toInt(v)) / static_cast<float>(divisor) : 0.0f;
    const int decimals = divisorText.isEmpty() ? 6 : divisorText.length() - 1;
    return fixed(x * factor, decimals) + unit;
}

void ViewUpdater::fillTableCell(QTableView *view, const TableCellInfo &cell, int id, int kind, const QVariant &v,
                                const PrimaryRatios &ratios, const MeterMode &mode)
{
    auto *tableModel = qobject_cast<QStandardItemModel *>(view->model());
    switch (kind) {
    case ItemKind::TableCell:
    case ItemKind::PlainCell:
        setCell(cellAt(tableModel, cell.row, cell.column), numberCellText(v, kind, cell, ratios, mode), &numberColour);
        break;
    case ItemKind::NoWidget:
        setCell(cellAt(tableModel, cell.row, cell.column), QStringLiteral("N / A"), &notAvailableColour);
        break;
    case ItemKind::SixCells:
        fillSixStateCells(tableModel, cell, v);
        break;
    case ItemKind::TwoCells:
        fillDirectionAndLimitCells(tableModel, cell, v);
        break;
    case ItemKind::TextCell: {
        setCell(cellAt(tableModel, cell.row, cell.column), entryText(viewTable(view, "intToStringTable"), toText(v)),
                nullptr);
        // The row's dependent-scaled cell (an alarm's value) reads this one (its channel) from the item map.
        ItemInfo &info = infoMap[id];
        info.readValue = v;
        info.editedValue = v;
        break;
    }
    case ItemKind::ScaledCell:
        setCell(cellAt(tableModel, cell.row, cell.column), scaledCellText(view, id, v, ratios, mode), nullptr);
        break;
    case ItemKind::UnitCell:
        setCell(cellAt(tableModel, cell.row, cell.column), unitCellText(v, cell, ratios), &numberColour);
        break;
    default:
        break;
    }
}

// A table's cells and kinds by the read's order, and the texts its number cells were
// last given. The page's reads bring the same registers in the same order every time, so
// the cells are looked up once; a number cell's text follows from its value and the
// scaling alone, so a value that stays keeps its text without formatting it again.
struct ViewUpdater::TableFillPlan
{
    QPointer<QTableView> view;
    TableCellMap cells; // the view's "indexMap" the plan was made from
    QVector<int> ids;
    QVector<int> kinds;
    QVector<bool> inTable;
    QVector<TableCellInfo> cellOf;
    // Number cells (kinds 18 and 27): the value and the text last shown, made with these.
    PrimaryRatios ratios;
    int energyReading = 0;
    QVector<bool> textKept;
    QVector<QVariant> shownValues;
    QVector<QString> shownTexts;
};

namespace {

bool sameRatios(const PrimaryRatios &a, const PrimaryRatios &b)
{
    return a.volt == b.volt && a.current == b.current && a.currentN == b.currentN && a.power == b.power;
}

// The same value of the same type: 1 and 1.0 compare equal but are shown differently.
bool sameValue(const QVariant &a, const QVariant &b) { return a.userType() == b.userType() && a == b; }

} // namespace

ViewUpdater::TableFillPlan &ViewUpdater::tableFillPlan(QTableView *view, const QVector<ModbusValuePair> &values)
{
    // Plans of tables gone with their page go too.
    for (auto it = tableFillPlans.begin(); it != tableFillPlans.end();)
        it = it.value()->view ? std::next(it) : tableFillPlans.erase(it);
    std::shared_ptr<TableFillPlan> &plan = tableFillPlans[view];
    const TableCellMap cells = view->property("indexMap").value<TableCellMap>();
    const auto plannedForThese = [&] {
        if (plan->view != view || !plan->cells.isSharedWith(cells) || plan->ids.size() != values.size())
            return false;
        for (int i = 0; i < values.size(); ++i) {
            if (plan->ids.at(i) != values.at(i).first)
                return false;
        }
        return true;
    };
    if (plan && plannedForThese())
        return *plan;
    plan = std::make_shared<TableFillPlan>();
    plan->view = view;
    plan->cells = cells;
    const int n = values.size();
    plan->ids.reserve(n);
    plan->kinds.reserve(n);
    plan->inTable.reserve(n);
    plan->cellOf.reserve(n);
    for (const ModbusValuePair &pair : values) {
        const auto info = infoMap.constFind(pair.first);
        const auto cell = cells.constFind(pair.first);
        plan->ids.append(pair.first);
        plan->kinds.append(info != infoMap.cend() ? info->kind : 0);
        plan->inTable.append(cell != cells.cend());
        plan->cellOf.append(cell != cells.cend() ? cell.value() : TableCellInfo());
    }
    plan->textKept = QVector<bool>(n, false);
    plan->shownValues = QVector<QVariant>(n);
    plan->shownTexts = QVector<QString>(n);
    return *plan;
}

void ViewUpdater::fillTable(QTableView *view, QWidget *page, const QVector<ModbusValuePair> &values,
                            const PrimaryRatios &ratios, const MeterMode &mode)
{
    TableFillPlan &plan = tableFillPlan(view, values);
    if (!sameRatios(plan.ratios, ratios) || plan.energyReading != mode.energyReading) {
        plan.ratios = ratios;
        plan.energyReading = mode.energyReading;
        plan.textKept.fill(false);
    }
    auto *tableModel = qobject_cast<QStandardItemModel *>(view->model());
    for (int i = 0; i < values.size(); ++i) {
        const int id = values.at(i).first;
        const QVariant &v = values.at(i).second;
        const int kind = plan.kinds.at(i);
        if (kind == ItemKind::Label || kind == ItemKind::ReadingLabel) {
            showTableStatusLabel(page, id, kind, v, plan.cells);
            continue;
        }
        if (!plan.inTable.at(i))
            continue;
        const TableCellInfo &cell = plan.cellOf.at(i);
        if (kind != ItemKind::TableCell && kind != ItemKind::PlainCell) {
            fillTableCell(view, cell, id, kind, v, ratios, mode);
            continue;
        }
        if (!plan.textKept.at(i) || !sameValue(plan.shownValues.at(i), v)) {
            plan.shownTexts[i] = numberCellText(v, kind, cell, ratios, mode);
            plan.shownValues[i] = v;
            plan.textKept[i] = true;
        }
        setCell(cellAt(tableModel, cell.row, cell.column), plan.shownTexts.at(i), &numberColour);
    }
    emptyRowsFrom(tableModel, recordsHeld(view, values));
    // A table of the page template measures only what this read changed, and a hidden
    // one (another meter's tab, a preloaded page) not before it is shown.
    if (auto *fitting = qobject_cast<ContentFitTableView *>(view))
        fitting->fitColumnsToContents();
    else
        view->resizeColumnsToContents();
    view->setWordWrap(true);
}

void ViewUpdater::updateTablePage(const QVector<ModbusValuePair> &values, QWidget *page)
{
    if (!page)
        return;
    const PrimaryRatios ratios = restrictor->primaryRatios();
    const MeterMode mode = restrictor->meterMode();
    for (QTableView *view : page->findChildren<QTableView *>(QStringLiteral("mainTable"), Qt::FindChildrenRecursively))
        fillTable(view, page, values, ratios, mode);
}
