// Reading table pages: number, state, direction, text, dependent-scaled and
// time-stamped cells, and the status labels beside the tables.
#include "view/ViewUpdater.h"

#include "config/AppSetting.h"
#include "pages/ItemKind.h"
#include "templates/TableCellInfo.h"
#include "view/CommonRestrictor.h"
#include "view/ItemProperties.h"
#include "view/ViewLogging.h"
#include "widgets/SheetLook.h"
#include "widgets/TextFit.h"

#include <QBrush>
#include <QColor>
#include <QDebug>
#include <QLabel>
#include <QStandardItem>
#include <QStandardItemModel>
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
    if (!cell)
        return;
    cell->setText(text);
    if (colour)
        cell->setForeground(QBrush(*colour));
}

// The view's JSON table properties are plain objects or texts.
QJsonObject viewTable(const QTableView *view, const char *key) { return ItemProperties::object(view, key); }

} // namespace

void ViewUpdater::updateTablePage(const QVector<ModbusValuePair> &values, QWidget *page)
{
    if (!page)
        return;
    const PrimaryRatios ratios = restrictor->primaryRatios();
    const MeterMode mode = restrictor->meterMode();

    for (QTableView *view :
         page->findChildren<QTableView *>(QStringLiteral("mainTable"), Qt::FindChildrenRecursively)) {
        const TableCellMap cells = view->property("indexMap").value<TableCellMap>();
        auto *tableModel = qobject_cast<QStandardItemModel *>(view->model());

        for (const ModbusValuePair &pair : values) {
            const int id = pair.first;
            const QVariant &v = pair.second;
            const int kind = infoMap.value(id).kind;

            if (kind == ItemKind::Label || kind == ItemKind::ReadingLabel) {
                QWidget *container = itemContainer(page, id);
                auto *caption = container ? container->findChild<QLabel *>(QStringLiteral("name")) : nullptr;
                auto *value = container ? container->findChild<QLabel *>(QStringLiteral("value")) : nullptr;
                if (!value)
                    continue;
                if (kind == ItemKind::Label) {
                    if (has(value, "bitmapName")) {
                        // The bit map's name replaces the caption the page was built
                        // with, and keeps to one line as that caption did: the label
                        // grows by the least that shows the longer name.
                        if (caption) {
                            caption->setText(text(value, "bitmapName"));
                            caption->setMinimumWidth(
                                qMax(caption->minimumWidth(), widthShowing(caption, caption->text())));
                        }
                        const QString bits = toText(v);
                        QStringList names;
                        for (int channel = 0; channel < 4; ++channel) {
                            if (bitChar(bits, channel) == QLatin1Char('1'))
                                names.append(QStringLiteral("Channel %1").arg(channel + 1));
                        }
                        value->setText(names.isEmpty() ? QStringLiteral("None") : names.join(QLatin1Char('+')));
                    } else if (has(value, "intToStringTable")) {
                        value->setText(entryText(object(value, "intToStringTable"), QString::number(toInt(v), 10)));
                    } else if (isFloating(v)) {
                        value->setText(fixed(toFloat(v), 3) + QStringLiteral(" ") + cells.value(id).unit);
                    } else {
                        value->setText(QString::number(toInt(v), 10));
                    }
                } else {
                    bool on = true;
                    if (pageName == QLatin1String("Alarm Log"))
                        on = bitValue(toText(v), 0) != 0;
                    else if (pageName == QLatin1String("SOE Log"))
                        on = bitValue(toText(v), 1) != 0;
                    value->setText(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
                    SheetLook::apply(
                        value,
                        on ? QStringLiteral("QLabel{text-align:left;font-family:Segoe UI;font-size:12px;color:green}")
                           : QStringLiteral("QLabel{text-align:left;font-family:Segoe UI;font-size:12px;color:red}"));
                }
                continue;
            }

            const auto cellIt = cells.constFind(id);
            if (cellIt == cells.cend())
                continue;
            const TableCellInfo &cell = cellIt.value();

            switch (kind) {
            case ItemKind::TableCell:
            case ItemKind::PlainCell: {
                QString shown;
                if (isFloating(v)) {
                    float x = toFloat(v);
                    int decimals = 3;
                    if (kind == ItemKind::TableCell)
                        x = x * ratios.byName(cell.primaryType, 1.0f);
                    if (cell.isEnergy && mode.energyReading == 0) {
                        x = x * 100.0f;
                        decimals = 1;
                    }
                    shown = fixed(x, decimals) + QStringLiteral(" ") + unitText(cell.unit, true);
                } else {
                    shown = toText(v);
                }
                setCell(cellAt(tableModel, cell.row, cell.column), shown, &numberColour);
                break;
            }
            case ItemKind::NoWidget:
                setCell(cellAt(tableModel, cell.row, cell.column), QStringLiteral("N / A"), &notAvailableColour);
                break;
            case ItemKind::SixCells: {
                // A shorter bit text reads its missing bits as "0".
                const QString bits = toText(v);
                for (int j = 0; j < 6; ++j) {
                    const bool off = bitChar(bits, j) == QLatin1Char('0');
                    setCell(cellAt(tableModel, cell.row, cell.column + j),
                            off ? QStringLiteral("OFF") : QStringLiteral("ON"), off ? &offColour : &onColour);
                }
                break;
            }
            case ItemKind::TwoCells: {
                const QString t = toText(v);
                bool ok = false;
                int direction = t.right(2).toInt(&ok, 16);
                if (!ok)
                    direction = 0;
                QString directionText;
                switch (direction) {
                case 1:
                    directionText = QStringLiteral("In");
                    break;
                case 0:
                    directionText = QStringLiteral("Out");
                    break;
                case 3:
                    directionText = QStringLiteral("AND In");
                    break;
                case 2:
                    directionText = QStringLiteral("AND Out");
                    break;
                default:
                    break;
                }
                int limit = t.left(2).toInt(&ok, 16);
                if (!ok)
                    limit = 0;
                setCell(cellAt(tableModel, cell.row, cell.column), directionText, nullptr);
                setCell(cellAt(tableModel, cell.row, cell.column + 1), QString::number(limit, 10), nullptr);
                break;
            }
            case ItemKind::TextCell: {
                setCell(cellAt(tableModel, cell.row, cell.column),
                        entryText(viewTable(view, "intToStringTable"), toText(v)), nullptr);
                ItemInfo &info = infoMap[id];
                info.readValue = v;
                info.editedValue = v;
                break;
            }
            case ItemKind::ScaledCell: {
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
                setCell(cellAt(tableModel, cell.row, cell.column), fixed(x * factor, decimals) + unit, nullptr);
                break;
            }
            case ItemKind::UnitCell: {
                const QString t = toText(v);
                const int star = t.indexOf(QLatin1Char('*'));
                if (star < 1) {
                    setCell(cellAt(tableModel, cell.row, cell.column), t, &numberColour);
                    break;
                }
                float x = t.left(star - 1).toFloat();
                x = x * ratios.byName(cell.primaryType, 1.0f);
                QString shown = fixed(x, 3) + t.mid(star - 1);
                qCDebug(lcViewValues) << x << shown;
                shown.replace(QLatin1Char('*'), unitText(cell.unit, true));
                setCell(cellAt(tableModel, cell.row, cell.column), shown, &numberColour);
                break;
            }
            default:
                break;
            }
        }
        view->resizeColumnsToContents();
        view->setWordWrap(true);
    }
}
