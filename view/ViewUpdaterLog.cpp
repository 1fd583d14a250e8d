// Data-log and event reading pages: the status items, the record-range limits
// the log reads start from, and the data-log table's column captions.
#include "view/ViewUpdater.h"

#include "pages/ItemKind.h"
#include "view/CommonRestrictor.h"
#include "view/ItemProperties.h"
#include "view/ViewLogging.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDebug>
#include <QLabel>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>

using namespace ItemProperties;

namespace {

void setStartRange(QWidget *page, int last)
{
    // Fewer than one record still leaves record 1 to choose.
    if (auto *spin = page->findChild<QSpinBox *>(QStringLiteral("startNumSpin")))
        spin->setRange(1, qMax(1, last));
}

} // namespace

void ViewUpdater::updateDataLogPage(const QVector<ModbusValuePair> &values, QWidget *page)
{
    int usedRecords = 0;
    for (int i = 0; i < values.size(); ++i) {
        const int id = values.at(i).first;
        const QVariant &v = values.at(i).second;
        if (infoMap.value(id).kind == ItemKind::Label) {
            QWidget *container = itemContainer(page, id);
            if (auto *label = container ? container->findChild<QLabel *>(QStringLiteral("value")) : nullptr) {
                if (has(label, "rawToStringTable"))
                    label->setText(entryText(object(label, "rawToStringTable"), toText(v).right(2)));
                else
                    label->setText(toText(v));
            }
        }
        ItemInfo &info = infoMap[id];
        info.readValue = v;
        info.editedValue = v;
        if (i == 1)
            usedRecords = toInt(v);
    }
    if (!page)
        return;
    setStartRange(page, usedRecords);
    if (auto *combo = page->findChild<QComboBox *>(QStringLiteral("readCombo")))
        combo->setProperty("usedRecord", usedRecords);

    const auto *statusLabel = page->findChild<QLabel *>(QStringLiteral("statusLabel"));
    const QString status = statusLabel ? statusLabel->text() : QString();
    // The log number is the digit of "Data Log n Status"; any other text names no log.
    const QChar digit = status.length() > 9 ? status.at(9) : QChar();
    const int log = digit >= QLatin1Char('1') && digit <= QLatin1Char('4') ? digit.digitValue() : 0;
    qCDebug(lcView) << status << log;

    QStringList headers = {QStringLiteral("No."), QStringLiteral("TimeStamp")};
    if (log > 0) {
        const QVector<LogParameterList> lists = restrictor->values().logParameters;
        for (const auto &parameter : lists.value(log - 1))
            headers.append(parameter.second);
    }
    if (auto *model = page->findChild<QStandardItemModel *>(QStringLiteral("mainModel"))) {
        // Captions of a longer earlier list must not stay behind.
        if (model->columnCount() > headers.size())
            model->setColumnCount(headers.size());
        model->setHorizontalHeaderLabels(headers);
    }
    if (auto *table = page->findChild<QTableView *>(QStringLiteral("mainTable")))
        table->viewport()->update();
}

void ViewUpdater::updateEventPage(const QVector<ModbusValuePair> &values, QWidget *page)
{
    int latest = 0;
    for (int i = 0; i < values.size(); ++i) {
        const int id = values.at(i).first;
        const QVariant &v = values.at(i).second;
        if (infoMap.value(id).kind == ItemKind::Label) {
            QWidget *container = itemContainer(page, id);
            if (auto *label = container ? container->findChild<QLabel *>(QStringLiteral("value")) : nullptr)
                label->setText(toText(v));
        }
        ItemInfo &info = infoMap[id];
        info.readValue = v;
        info.editedValue = v;
        if (i == 0)
            latest = toInt(v);
    }
    if (!page)
        return;
    setStartRange(page, latest);
    if (auto *combo = page->findChild<QComboBox *>(QStringLiteral("readCombo")))
        combo->setProperty("latestRecord", latest);
}

void ViewUpdater::trackDataLogPage(QWidget *page)
{
    if (auto *combo = page ? page->findChild<QComboBox *>(QStringLiteral("readCombo")) : nullptr)
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ViewUpdater::enableDataLogStart);
}

void ViewUpdater::trackEventPage(QWidget *page)
{
    if (auto *combo = page ? page->findChild<QComboBox *>(QStringLiteral("readCombo")) : nullptr)
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ViewUpdater::enableEventStart);
}

void ViewUpdater::enableDataLogStart(int index)
{
    QWidget *root = pageArea;
    if (!root)
        return;
    if (auto *spin = root->findChild<QSpinBox *>(QStringLiteral("startNumSpin")))
        spin->setEnabled(index == 1 || index == 2);
    if (auto *edit = root->findChild<QDateTimeEdit *>(QStringLiteral("startTimeEdit")))
        edit->setEnabled(false);
}

void ViewUpdater::enableEventStart(int index)
{
    QWidget *root = pageArea;
    if (!root)
        return;
    if (auto *spin = root->findChild<QSpinBox *>(QStringLiteral("startNumSpin")))
        spin->setEnabled(index == 2);
}
