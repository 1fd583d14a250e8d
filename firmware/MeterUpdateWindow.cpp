#include "firmware/MeterUpdateWindow.h"

#include "ui_MeterUpdateWindow.h"

#include "config/AppSetting.h"
#include "firmware/BootConnectResult.h"
#include "firmware/FirmwareLogging.h"
#include "meter/FamilyDescriptor.h"
#include "meter/Meter.h"
#include "meter/MeterRegistry.h"
#include "widgets/SelectCheckBox.h"

#include <QDebug>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QTableWidgetItem>

namespace {

enum Column {
    SelectColumn = 0,
    PortColumn = 1,
    SerialColumn = 2,
    ModelColumn = 3,
    HardwareColumn = 4,
    SoftwareColumn = 5,
    StatusColumn = 6,
    ColumnCount = 7,
};

const QColor forestGreen(34, 139, 34, 255);
const QColor crimson(220, 20, 60, 255);

QString portText(int comNum) { return QStringLiteral("Com ") + QString::number(comNum); }

QString redText(const QString &text)
{
    return QStringLiteral("<font color=\"#DC143C\">") + text + QStringLiteral("</color>");
}

// A model as the question shows it and the verdict reads it. The texts are raw
// bytes of the image and of the boot loader's reply, where a blank block reads as
// NUL or 0xFF characters: models are plain ASCII, so only its printable characters
// count, and a model without any names nothing (and matches nothing).
QString printableModel(const QString &model)
{
    QString shown;
    for (const QChar c : model) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            shown += c;
    }
    return shown.trimmed();
}

// Phases are numbered across every window of the process, so that a report of one
// window's Connect can never pass for another's.
int startPhase()
{
    static int lastPhase = 0;
    return ++lastPhase;
}

} // namespace

MeterUpdateWindow::MeterUpdateWindow(QWidget *parent) : QWidget(parent), ui(new Ui::MeterUpdateWindow)
{
    ui->setupUi(this);
    setupWidgets();
}

MeterUpdateWindow::~MeterUpdateWindow() = default;

void MeterUpdateWindow::setupWidgets()
{
    QTableWidget *table = ui->com_table;
    table->setColumnCount(ColumnCount);
    table->setHorizontalHeaderLabels(
        {QStringLiteral("Select"), QStringLiteral("Com Port"), QStringLiteral("Serial Number"), QStringLiteral("Model"),
         QStringLiteral("Hardware\nVersion"), QStringLiteral("Software\nVersion"), QStringLiteral("Status")});
    table->setColumnWidth(SelectColumn, 50);
    table->setColumnWidth(PortColumn, 90);
    table->setColumnWidth(ModelColumn, 90);
    table->setColumnWidth(StatusColumn, 120);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->proceed_button->setEnabled(false);

    connect(ui->select_button, &QPushButton::clicked, this, &MeterUpdateWindow::selectFile);
    connect(ui->select_all_button, &QPushButton::clicked, this, &MeterUpdateWindow::selectAll);
    connect(ui->scan_button, &QPushButton::clicked, this, &MeterUpdateWindow::onScanClicked);
    connect(ui->connect_button, &QPushButton::clicked, this, &MeterUpdateWindow::onConnectClicked);
    connect(ui->proceed_button, &QPushButton::clicked, this, &MeterUpdateWindow::onProceedClicked);
}

QString MeterUpdateWindow::formatVersion(const QString &version)
{
    if (version.isEmpty())
        return QString();
    const QString tail = version.size() >= 3 ? version.right(2) : version;
    return version.left(1) + QLatin1Char('.') + tail;
}

QString MeterUpdateWindow::softwareVersionOfFile(const QString &name)
{
    const QStringList fields = name.split(QLatin1Char('_'));
    if (fields.size() < 3 || fields.at(2).isEmpty())
        return QString();
    QString version = fields.at(2);
    return version.insert(1, QLatin1Char('.'));
}

QList<int> MeterUpdateWindow::rowsOf(int comNum) const
{
    QList<int> rows;
    const QString text = portText(comNum);
    for (int row = 0; row < ui->com_table->rowCount(); ++row) {
        const QTableWidgetItem *item = ui->com_table->item(row, PortColumn);
        if (item && item->text() == text)
            rows.append(row);
    }
    return rows;
}

void MeterUpdateWindow::setCell(int row, int column, const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    ui->com_table->setItem(row, column, item);
}

void MeterUpdateWindow::setStatusCell(int row, const QString &text, const QColor &colour)
{
    setCell(row, StatusColumn, text);
    ui->com_table->item(row, StatusColumn)->setForeground(colour);
}

void MeterUpdateWindow::showPhase(const QString &text, int portCount)
{
    ui->status_label->setText(text + QString::number(resultCounter) + QStringLiteral(" / ")
                              + QString::number(portCount));
}

void MeterUpdateWindow::setUpdateTable(QVector<int> comVec, QVector<SortString> keyVec)
{
    reset();
    if (comVec.isEmpty() && keyVec.isEmpty()) {
        ui->status_label->setText(QStringLiteral("No Available Ports!"));
        return;
    }
    QTableWidget *table = ui->com_table;
    table->setRowCount(comVec.size());
    for (int i = 0; i < comVec.size(); ++i) {
        const int comNum = comVec.at(i);
        // Only a single-meter serial key ("Com" and the number) names a port.
        const Meter *meter = nullptr;
        for (const SortString &key : keyVec) {
            QString digits = key;
            digits.remove(QStringLiteral("Com"));
            bool ok = false;
            if (digits.toInt(&ok) == comNum && ok) {
                meter = MeterRegistry::instance()->meter(key);
                break;
            }
        }

        auto *box = new SelectCheckBox(table);
        box->setTag(QVariant(comNum));
        auto *cell = new QWidget(table);
        auto *layout = new QHBoxLayout(cell);
        layout->addWidget(box, 0);
        layout->setAlignment(Qt::AlignCenter);
        layout->setContentsMargins(0, 0, 0, 0);
        connect(box, &SelectCheckBox::addTag, this, &MeterUpdateWindow::onTagAdded);
        connect(box, &SelectCheckBox::removeTag, this, &MeterUpdateWindow::onTagRemoved);
        table->setCellWidget(i, SelectColumn, cell);

        setCell(i, PortColumn, portText(comNum));
        setCell(i, SerialColumn, meter ? meter->serialNumber() : QString());
        // The families of the model table are named; a family without a row stays blank.
        const FamilyDescriptor *family = meter ? FamilyRegistry::find(meter->model()) : nullptr;
        setCell(i, ModelColumn, family && !family->modelCode.isEmpty() ? family->modelName : QString());
        setCell(i, HardwareColumn, QString());
        setCell(i, SoftwareColumn, QString());
        setCell(i, StatusColumn, QString());
    }
}

void MeterUpdateWindow::reset()
{
    filePath.clear();
    fileName.clear();
    selectAllState = false;
    toDoVec.clear();
    resultCounter = 0;
    ui->com_table->clearContents();
    // What Proceed writes belongs to this opening: an earlier one's file and
    // connect are forgotten with it, and what its Connect still reports is dropped.
    ui->file_label->clear();
    forgetConnection();
}

void MeterUpdateWindow::forgetConnection()
{
    if (connectPhase != 0)
        emit connectPhaseEnded(connectPhase);
    connectPhase = 0;
    connecting = false;
    phasePorts.clear();
    connectReported.clear();
    writingPorts.clear();
    writtenPorts.clear();
    writeReported.clear();
    portConnections.clear();
    fileRefused = false;
    fileModel.clear();
    ui->info_label->clear();
    ui->proceed_button->setEnabled(false);
    setConnectControlsEnabled(true);
}

void MeterUpdateWindow::setConnectControlsEnabled(bool enabled)
{
    ui->connect_button->setEnabled(enabled);
    ui->select_button->setEnabled(enabled);
    ui->select_all_button->setEnabled(enabled);
    QTableWidget *table = ui->com_table;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (QWidget *cell = table->cellWidget(row, SelectColumn))
            cell->setEnabled(enabled);
    }
}

bool MeterUpdateWindow::awaitsConnectReport(int phase, int comNum) const
{
    return connectPhase != 0 && phase == connectPhase && connecting && phasePorts.contains(comNum)
        && !connectReported.contains(comNum);
}

bool MeterUpdateWindow::awaitsWriteReport(int phase, int comNum) const
{
    return connectPhase != 0 && phase == connectPhase && writtenPorts.contains(comNum)
        && !writeReported.contains(comNum);
}

QVector<int> MeterUpdateWindow::connectedPorts() const
{
    QVector<int> ports;
    for (const int comNum : toDoVec) {
        if (portConnections.value(comNum).connected)
            ports.append(comNum);
    }
    return ports;
}

void MeterUpdateWindow::selectFile()
{
    filePath = QFileDialog::getOpenFileName(this, QStringLiteral("Open Configuration File"),
                                            AppSetting::instance()->folderPath(BaseFolder),
                                            QStringLiteral("Firmware (*.mfw)"));
    // The boot loaders were connected with the file chosen before: their
    // verdicts no longer hold, and only a new Connect loads this one.
    forgetConnection();
    for (int row = 0; row < ui->com_table->rowCount(); ++row) {
        if (ui->com_table->item(row, StatusColumn))
            setCell(row, StatusColumn, QString());
    }
    if (filePath.isEmpty()) {
        ui->file_label->setText(QStringLiteral("Please Select Firmware File!"));
        return;
    }
    const int slash = filePath.lastIndexOf(QLatin1Char('/'));
    fileName = slash < 0 ? filePath : filePath.mid(slash + 1);
    ui->file_label->setText(QStringLiteral("<font color=\"#8B4513\">") + fileName.toHtmlEscaped()
                            + QStringLiteral("</color>"));
}

void MeterUpdateWindow::onTagAdded(QVariant tag) { toDoVec.append(tag.toInt()); }

void MeterUpdateWindow::onTagRemoved(QVariant tag) { toDoVec.removeAll(tag.toInt()); }

void MeterUpdateWindow::selectAll()
{
    QTableWidget *table = ui->com_table;
    for (int row = 0; row < table->rowCount(); ++row) {
        QWidget *cell = table->cellWidget(row, SelectColumn);
        if (!cell || !cell->layout() || !cell->layout()->itemAt(0))
            continue;
        auto *box = qobject_cast<SelectCheckBox *>(cell->layout()->itemAt(0)->widget());
        if (box)
            box->setChecked(!selectAllState);
    }
    selectAllState = !selectAllState;
    ui->select_all_button->setText(selectAllState ? QStringLiteral("Unselect All") : QStringLiteral("Select All"));
    qCDebug(lcFirmware) << toDoVec;
}

void MeterUpdateWindow::onScanClicked()
{
    ui->status_label->setText(QStringLiteral("Scanning..."));
    emit scanComPort();
}

void MeterUpdateWindow::onConnectClicked()
{
    if (fileName.isEmpty() || filePath.isEmpty()) {
        ui->status_label->setText(redText(QStringLiteral("Please Select Firmware Update File!")));
        return;
    }
    if (toDoVec.isEmpty()) {
        ui->status_label->setText(redText(QStringLiteral("Please Select Available Meter!")));
        return;
    }
    // The worker replaces each port's boot-loader session: Proceed, and whatever
    // would change what this Connect connects, wait for it to end.
    forgetConnection();
    connectPhase = startPhase();
    connecting = true;
    phasePorts = toDoVec;
    setConnectControlsEnabled(false);
    resultCounter = 0;
    showPhase(QStringLiteral("Connecting...   "), phasePorts.size());
    emit meterUpdateConnectStart(phasePorts, filePath, connectPhase);
}

void MeterUpdateWindow::onProceedClicked()
{
    const QVector<int> ports = connectedPorts();
    if (ports.isEmpty()) {
        ui->status_label->setText(redText(QStringLiteral("Please Select Available Meter!")));
        return;
    }
    // Another model's firmware may leave a meter that no longer starts: that
    // write takes a deliberate answer, and a refusal leaves everything as it was.
    const QStringList mismatched = mismatchedPorts(ports);
    if (!mismatched.isEmpty() && !confirmMismatchedWrite(mismatched))
        return;
    // A write ends the port's boot-loader session: writing again takes a new Connect.
    for (const int comNum : ports)
        portConnections[comNum].connected = false;
    writingPorts = ports;
    for (const int comNum : ports) {
        writtenPorts.insert(comNum);
        writeReported.remove(comNum);
    }
    resultCounter = 0;
    showPhase(QStringLiteral("Writing Firmware...   "), writingPorts.size());
    emit meterUpdateWriteStart(ports, connectPhase);
}

QStringList MeterUpdateWindow::mismatchedPorts(const QVector<int> &ports) const
{
    const QString fileShown = printableModel(fileModel);
    const QString file = fileShown.isEmpty() ? QStringLiteral("the file names no model")
                                             : QStringLiteral("the file is for ") + fileShown;
    QStringList lines;
    for (const int comNum : ports) {
        const PortConnection port = portConnections.value(comNum);
        if (port.matched)
            continue;
        const QString model = printableModel(port.model);
        const QString meter = model.isEmpty() ? QStringLiteral("the meter reports no model")
                                              : QStringLiteral("the meter is a ") + model;
        lines << QStringLiteral("COM%1: %2, %3").arg(comNum).arg(meter, file);
    }
    return lines;
}

bool MeterUpdateWindow::confirmMismatchedWrite(const QStringList &ports)
{
    const bool one = ports.size() == 1;
    QStringList lines;
    lines << (one ? QStringLiteral("The firmware file is not made for the meter on this port:")
                  : QStringLiteral("The firmware file is not made for the meters on these ports:"))
          << ports << QString()
          << (one ? QStringLiteral("Writing it may leave the meter without working firmware.")
                  : QStringLiteral("Writing it may leave these meters without working firmware."))
          << QString() << QStringLiteral("Do you want to write it anyway?");
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), lines.join(QLatin1Char('\n')),
                    QMessageBox::Yes | QMessageBox::No, this);
    // The models come from the meter and the file: never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void MeterUpdateWindow::setBinInfo(int phase, QString model, QString hardVer)
{
    if (connectPhase == 0 || phase != connectPhase || !connecting)
        return;
    fileModel = model;
    const QString red = QStringLiteral("<font color=\"#DC143C\">");
    ui->info_label->setText(QStringLiteral("Model is : ") + red + model.toHtmlEscaped()
                            + QStringLiteral("</font>, Hardware Version is : ") + red
                            + formatVersion(hardVer).toHtmlEscaped() + QStringLiteral("</font>, Software Version is : ")
                            + red + softwareVersionOfFile(fileName).toHtmlEscaped() + QStringLiteral("<font>"));
}

void MeterUpdateWindow::setDeviceInfo(int phase, int comNum, QString model, QString hardVer, QString softVer)
{
    if (!awaitsConnectReport(phase, comNum))
        return;
    // The boot loader's model matches when the file's model holds the first two
    // characters of its text; a boot loader that reports "FP" accepts any file that
    // names a model. Blank bytes before the text are no part of it.
    const QString prefix = printableModel(model).left(2);
    const QString file = printableModel(fileModel);
    const bool matched = prefix.size() == 2 && !file.isEmpty()
        && (prefix == QLatin1String("FP") || file.contains(prefix, Qt::CaseSensitive));
    PortConnection &port = portConnections[comNum];
    port.model = model;
    port.matched = matched;
    for (int row : rowsOf(comNum)) {
        setCell(row, ModelColumn, model);
        setCell(row, HardwareColumn, formatVersion(hardVer));
        setCell(row, SoftwareColumn, formatVersion(softVer));
        if (matched)
            setStatusCell(row, QStringLiteral("Matched!"), forestGreen);
        else
            setStatusCell(row, QStringLiteral("Not Matched!"), crimson);
    }
}

void MeterUpdateWindow::showConnectResult(int phase, int comNum, int ret)
{
    // One result per port of this Connect: a report of an earlier Connect or
    // opening, or a second one for a port, is neither shown nor counted.
    if (!awaitsConnectReport(phase, comNum))
        return;
    connectReported.insert(comNum);
    if (ret != 0) {
        for (int row : rowsOf(comNum))
            setStatusCell(row, QStringLiteral("Connect Failed!"), crimson);
    }
    if (ret == BootConnected)
        portConnections[comNum].connected = true;
    else if (ret == BootFileRefused)
        fileRefused = true;
    ++resultCounter;
    if (resultCounter < phasePorts.size()) {
        showPhase(QStringLiteral("Connecting...   "), phasePorts.size());
        return;
    }
    ui->status_label->setText(fileRefused ? redText(QStringLiteral("Firmware File Has Nothing to Write!"))
                                          : QStringLiteral("Connect Finished!"));
    connecting = false;
    ui->proceed_button->setEnabled(true);
    setConnectControlsEnabled(true);
}

void MeterUpdateWindow::showWriteResult(int phase, int comNum, int ret)
{
    if (!awaitsWriteReport(phase, comNum))
        return;
    writeReported.insert(comNum);
    for (int row : rowsOf(comNum)) {
        if (ret != 0)
            setStatusCell(row, QStringLiteral("Write Failed!"), crimson);
        else
            setStatusCell(row, QStringLiteral("Write Success!"), forestGreen);
    }
    // The counter is that of the last Proceed; a port of an earlier Proceed of
    // this Connect still shows its result.
    if (!writingPorts.contains(comNum))
        return;
    ++resultCounter;
    if (resultCounter == writingPorts.size())
        ui->status_label->setText(QStringLiteral("Write Firmware Finished!"));
    else
        showPhase(QStringLiteral("Writing Firmware...   "), writingPorts.size());
}

void MeterUpdateWindow::showUpdateStatus(int phase, int comNum, float status)
{
    if (!awaitsWriteReport(phase, comNum))
        return;
    const QString text = status == 0.0f ? QStringLiteral("Clearing...")
                                        : QString::number(double(status), 'g', 6) + QStringLiteral("%");
    for (int row : rowsOf(comNum))
        setCell(row, StatusColumn, text);
}
