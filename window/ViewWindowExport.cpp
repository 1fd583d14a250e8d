// The CSV export of the meter window: the file name asked, the table written, the result shown.
#include "window/ViewWindow.h"

#include "comm/TaskResult.h"
#include "entry/EntryRefusal.h"
#include "entry/FieldRule.h"
#include "entry/RegisterRule.h"
#include "config/AppSetting.h"
#include "meter/HiddenRegisters.h"
#include "meter/Meter.h"
#include "meter/MeterRegistry.h"
#include "meter/RegisterKeys.h"
#include "pages/CommonOrganizer.h"
#include "pages/ItemKind.h"
#include "pages/PageKind.h"
#include "view/ItemProperties.h"
#include "view/ViewUpdater.h"
#include "widgets/EntrySpinBox.h"
#include "widgets/IpAddressEdit.h"
#include "widgets/NumberEntryValidator.h"
#include "widgets/ViewMsgBox.h"
#include "window/FileGenerator.h"
#include "window/InputHold.h"
#include "window/WindowLogging.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

namespace {

void readTableView(const QTableView *table, QStringList &header, QVector<QStringList> &rows)
{
    const QAbstractItemModel *m = table->model();
    if (!m)
        return;
    for (int c = 0; c < m->columnCount(); ++c)
        header << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < m->columnCount(); ++c)
            row << m->data(m->index(r, c), Qt::DisplayRole).toString();
        rows << row;
    }
}

} // namespace

QString ViewWindow::fileNamePart(const QString &text)
{
    QString safe = text;
    for (QChar &c : safe) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('_');
    }
    return safe;
}

QString ViewWindow::defaultExportName(const QString &exportFolder, const QString &serial, const QString &pageName,
                                      qint64 seconds)
{
    QString page = pageName;
    page.replace(QLatin1Char('/'), QLatin1Char('_'));
    return exportFolder + fileNamePart(serial) + QLatin1Char('_') + page + QLatin1Char('_') + QString::number(seconds);
}

QString ViewWindow::askExportFileName(const QString &defaultName)
{
    return QFileDialog::getSaveFileName(this, QStringLiteral("CSV File"), defaultName, QStringLiteral("Files (*.csv)"));
}

void ViewWindow::saveTableFile()
{
    QString pageName = currentPage;
    pageName.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString defaultName = defaultExportName(AppSetting::instance()->folderPath(ExportFolder), serialNumber,
                                                  currentPage, QDateTime::currentSecsSinceEpoch());
    const QString fileName = askExportFileName(defaultName);
    if (fileName.isEmpty())
        return;
    if (pageName.contains(QLatin1String("Month TOU"))) {
        writeMonthTouFile(fileName, pageName);
        return;
    }
    // A save writes its file whole, replacing a file the user chose to replace in the
    // dialog, so the page's tables go in one request: the first table's header and rows,
    // then each further table's header line and rows, one after the other.
    const QList<QTableView *> tables = pageArea->findChildren<QTableView *>(QStringLiteral("mainTable"));
    if (tables.isEmpty())
        return;
    QStringList header;
    QVector<QStringList> rows;
    for (int i = 0; i < tables.size(); ++i) {
        QStringList tableHeader;
        QVector<QStringList> tableRows;
        readTableView(tables.at(i), tableHeader, tableRows);
        if (i == 0)
            header = tableHeader;
        else
            rows.append(tableHeader);
        rows += tableRows;
    }
    // The worker takes the request before this returns, or drops it when the page was left
    // while it waited for the meter: a dropped request is never reported.
    emit tableFileSaveSig(deviceKey, fileName, header, rows);
}

QString ViewWindow::exportFailedText(const QString &fileName)
{
    return QStringLiteral("Current Page Save Export File Failed! %1 could not be written")
        .arg(QDir::toNativeSeparators(fileName));
}

void ViewWindow::showExportResult(const SortString &key, const QString &fileName, int ret)
{
    if (key != deviceKey)
        return;
    if (TaskResult(ret).isFailure())
        emit statusMsgSig(deviceKey, exportFailedText(fileName));
}

void ViewWindow::writeMonthTouFile(const QString &fileName, const QString &pageName)
{
    const QList<QTableView *> tables = pageArea->findChildren<QTableView *>(QStringLiteral("mainTable"));
    // The tables replace the file whole, or leave it as it was (see FileGenerator).
    const bool written = FileGenerator::writeWhole(fileName, [&](QIODevice *file) {
        for (int i = 0; i < tables.size(); ++i) {
            QStringList header;
            QVector<QStringList> rows;
            readTableView(tables.at(i), header, rows);
            const QString title = i == 0 ? QStringLiteral("(") + pageName + QStringLiteral(" (Accumulated))")
                : i == 1                 ? QStringLiteral("(") + pageName + QStringLiteral(" (Incremental))")
                                         : QStringLiteral("(Maximum Demand)");
            // The title takes the place of the first header cell (the rows' names), so
            // that every header cell stays over its column.
            if (header.isEmpty())
                header.append(title);
            else
                header[0] = title;
            if (!FileGenerator::writeTable(file, header, rows, true))
                return false;
        }
        return true;
    });
    if (!written) {
        qCDebug(lcWindow) << "Export file could not be written:" << fileName;
        emit statusMsgSig(deviceKey, exportFailedText(fileName));
    }
}
