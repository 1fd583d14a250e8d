#include "firmware/MeterUpdateWindow.h"

#include "ui_MeterUpdateWindow.h"

#include "config/AppSetting.h"
#include "firmware/BootConnectResult.h"
#include "firmware/FirmwareLogging.h"
#include "meter/FamilyDescriptor.h"
#include "meter/Meter.h"
#include "meter/MeterRegistry.h"
#include "widgets/FreshInputGate.h"
#include "widgets/SelectCheckBox.h"

#include <QDebug>
#include <QFileDialog>
#include <QGuiApplication>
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

void MeterUpdateWindow::updateNote()
{
    QStringList lines;
    bool failure = !connectPhase.refusal.isEmpty();
    if (failure)
        lines << connectPhase.refusal;
    if (connectPhase.running) {
        QStringList waiting;
        for (const int comNum : qAsConst(connectPhase.portsAsked)) {
            if (!connectPhase.portsReported.contains(comNum))
                waiting << QStringLiteral("COM%1").arg(comNum);
        }
        if (!waiting.isEmpty())
            lines << QStringLiteral("Waiting for ") + waiting.join(QStringLiteral(", "));
    }
    for (auto it = connectPhase.failures.constBegin(); it != connectPhase.failures.constEnd(); ++it) {
        lines << QStringLiteral("COM%1: %2").arg(it.key()).arg(it.value());
        failure = true;
    }
    ui->note_label->setText(lines.join(QLatin1Char('\n')));
    ui->note_label->setStyleSheet(failure ? QStringLiteral("QLabel{color:rgb(220,20,60)}") : QString());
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

void MeterUpdateWindow::showCount(const QString &text, int reported, int asked)
{
    ui->status_label->setText(text + QString::number(reported) + QStringLiteral(" / ") + QString::number(asked));
}

void MeterUpdateWindow::showFinding(int row, const PortFinding &found)
{
    setCell(row, ModelColumn, found.model);
    setCell(row, HardwareColumn, formatVersion(found.hardVer));
    setCell(row, SoftwareColumn, formatVersion(found.softVer));
    if (found.matched)
        setStatusCell(row, QStringLiteral("Matched!"), forestGreen);
    else
        setStatusCell(row, QStringLiteral("Not Matched!"), crimson);
}

void MeterUpdateWindow::showWriteResultCell(int row, bool written)
{
    if (written)
        setStatusCell(row, QStringLiteral("Write Success!"), forestGreen);
    else
        setStatusCell(row, QStringLiteral("Write Failed!"), crimson);
}

void MeterUpdateWindow::showWrittenPort(int comNum)
{
    const auto result = lastWrite.portsReported.constFind(comNum);
    const auto progress = lastWrite.latestProgress.constFind(comNum);
    for (const int row : rowsOf(comNum)) {
        showFinding(row, lastWrite.found.value(comNum));
        if (result != lastWrite.portsReported.constEnd())
            showWriteResultCell(row, *result);
        else if (progress != lastWrite.latestProgress.constEnd())
            setCell(row, StatusColumn, *progress);
    }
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
    if (lastWrite.running()) {
        for (const int comNum : qAsConst(lastWrite.portsToWrite))
            showWrittenPort(comNum);
    }
    updateControls();
}

void MeterUpdateWindow::reset()
{
    toDoVec.clear();
    ui->com_table->clearContents();
    updateSelectAllText();
    if (lastWrite.running()) {
        // The write goes on in the worker whatever the window shows: its reports
        // keep counting, so its Connect is not ended, and the file it writes stays
        // the one shown, with its counter. The sessions of the ports it does not
        // write are forgotten: writing them takes a new Connect.
        connectPhase = ConnectPhase();
        showWriteCount();
        updateNote();
        updateControls();
        return;
    }
    // What Proceed writes belongs to this opening: an earlier one's file and
    // connect are forgotten with it, and what its Connect still reports is dropped.
    // Nor does the status line tell of them: the opening starts with none.
    filePath.clear();
    fileName.clear();
    ui->file_label->clear();
    ui->status_label->clear();
    forgetConnection();
}

void MeterUpdateWindow::forgetConnection()
{
    // Never while a write runs: its reports would be dropped and it would be
    // shown as running for good.
    if (connectPhase.number != 0)
        emit connectPhaseEnded(connectPhase.number);
    connectPhase = ConnectPhase();
    lastWrite = FirmwareWrite();
    ui->info_label->clear();
    updateNote();
    updateControls();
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

void MeterUpdateWindow::updateControls()
{
    const bool free = !connectPhase.running && !lastWrite.running();
    setConnectControlsEnabled(free);
    ui->proceed_button->setEnabled(free && !connectedPorts().isEmpty());
}

bool MeterUpdateWindow::isEveryRowTicked() const
{
    const QList<SelectCheckBox *> boxes = rowBoxes();
    for (const SelectCheckBox *box : boxes) {
        if (!box->isChecked())
            return false;
    }
    return !boxes.isEmpty();
}

QList<SelectCheckBox *> MeterUpdateWindow::rowBoxes() const
{
    QList<SelectCheckBox *> boxes;
    QTableWidget *table = ui->com_table;
    for (int row = 0; row < table->rowCount(); ++row) {
        QWidget *cell = table->cellWidget(row, SelectColumn);
        if (!cell || !cell->layout() || !cell->layout()->itemAt(0))
            continue;
        if (auto *box = qobject_cast<SelectCheckBox *>(cell->layout()->itemAt(0)->widget()))
            boxes.append(box);
    }
    return boxes;
}

void MeterUpdateWindow::updateSelectAllText()
{
    ui->select_all_button->setText(isEveryRowTicked() ? QStringLiteral("Unselect All") : QStringLiteral("Select All"));
}

void MeterUpdateWindow::showWriteCount()
{
    showCount(QStringLiteral("Writing Firmware...   "), lastWrite.portsReported.size(), lastWrite.portsToWrite.size());
}

bool MeterUpdateWindow::awaitsConnectReport(int phase, int comNum) const
{
    return connectPhase.number != 0 && phase == connectPhase.number && connectPhase.running
        && connectPhase.portsAsked.contains(comNum) && !connectPhase.portsReported.contains(comNum);
}

bool MeterUpdateWindow::awaitsWriteReport(int phase, int comNum) const
{
    return lastWrite.phase != 0 && phase == lastWrite.phase && lastWrite.portsToWrite.contains(comNum)
        && !lastWrite.portsReported.contains(comNum);
}

QVector<int> MeterUpdateWindow::connectedPorts() const
{
    QVector<int> ports;
    for (const int comNum : toDoVec) {
        if (connectPhase.found.value(comNum).connected)
            ports.append(comNum);
    }
    return ports;
}

void MeterUpdateWindow::selectFile()
{
    if (lastWrite.running())
        return;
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

// What is ticked decides what Proceed can write and what Select All does next.
void MeterUpdateWindow::onTagAdded(QVariant tag)
{
    toDoVec.append(tag.toInt());
    updateSelectAllText();
    updateControls();
}

void MeterUpdateWindow::onTagRemoved(QVariant tag)
{
    toDoVec.removeAll(tag.toInt());
    updateSelectAllText();
    updateControls();
}

void MeterUpdateWindow::selectAll()
{
    // Ticks every row unless every row is ticked already; the button says which.
    const bool tick = !isEveryRowTicked();
    for (SelectCheckBox *box : rowBoxes())
        box->setChecked(tick);
    updateSelectAllText();
    qCDebug(lcFirmware) << toDoVec;
}

void MeterUpdateWindow::onScanClicked()
{
    // A Connect's or a write's counter stays: it is what the user waits for.
    if (!connectPhase.running && !lastWrite.running())
        ui->status_label->setText(QStringLiteral("Scanning..."));
    emit scanComPort();
}

void MeterUpdateWindow::onConnectClicked()
{
    // The worker is writing with the boot-loader sessions of the last Connect:
    // a new one would end its phase and drop its reports.
    if (lastWrite.running())
        return;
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
    connectPhase.number = startPhase();
    connectPhase.running = true;
    connectPhase.portsAsked = toDoVec;
    updateControls();
    showCount(QStringLiteral("Connecting...   "), 0, connectPhase.portsAsked.size());
    updateNote();
    emit meterUpdateConnectStart(connectPhase.portsAsked, filePath, connectPhase.number);
}

void MeterUpdateWindow::onProceedClicked()
{
    const QVector<int> ports = connectedPorts();
    if (ports.isEmpty()) {
        // Only a Connect brings a boot loader to write: also after a write, which
        // ends the port's session.
        ui->status_label->setText(redText(QStringLiteral("No Connected Port Ticked: Press Connect!")));
        return;
    }
    // Held from this click on, before the question's event loop can deliver a
    // second one: the write it may start is followed to its end.
    ui->proceed_button->setEnabled(false);
    setConnectControlsEnabled(false);
    // Another model's firmware may leave a meter that no longer starts: that
    // write takes a deliberate answer, and a refusal leaves everything as it was.
    const QStringList mismatched = mismatchedPorts(ports);
    if (!mismatched.isEmpty() && !confirmMismatchedWrite(mismatched)) {
        updateControls();
        return;
    }
    startWrite(ports);
}

void MeterUpdateWindow::startWrite(const QVector<int> &ports)
{
    lastWrite = FirmwareWrite();
    lastWrite.phase = connectPhase.number;
    lastWrite.portsToWrite = ports;
    for (const int comNum : ports) {
        // A write ends the port's boot-loader session: writing again takes a new Connect.
        PortFinding &found = connectPhase.found[comNum];
        found.connected = false;
        lastWrite.found.insert(comNum, found);
    }
    showCount(QStringLiteral("Writing Firmware...   "), 0, ports.size());
    emit meterUpdateWriteStart(ports, lastWrite.phase);
}

QStringList MeterUpdateWindow::mismatchedPorts(const QVector<int> &ports) const
{
    const QString fileShown = printableModel(connectPhase.fileModel);
    const QString file = fileShown.isEmpty() ? QStringLiteral("the file names no model")
                                             : QStringLiteral("the file is for ") + fileShown;
    QStringList lines;
    for (const int comNum : ports) {
        const PortFinding port = connectPhase.found.value(comNum);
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
    // Only what the user does once the question is on screen answers it.
    QGuiApplication::sync();
    new FreshInputGate(&box);
    return box.exec() == QMessageBox::Yes;
}

void MeterUpdateWindow::setBinInfo(int phase, QString model, QString hardVer)
{
    if (connectPhase.number == 0 || phase != connectPhase.number || !connectPhase.running)
        return;
    connectPhase.fileModel = model;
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
    const QString file = printableModel(connectPhase.fileModel);
    PortFinding &found = connectPhase.found[comNum];
    found.model = model;
    found.hardVer = hardVer;
    found.softVer = softVer;
    found.matched = prefix.size() == 2 && !file.isEmpty()
        && (prefix == QLatin1String("FP") || file.contains(prefix, Qt::CaseSensitive));
    for (const int row : rowsOf(comNum))
        showFinding(row, found);
}

void MeterUpdateWindow::showConnectResult(int phase, int comNum, int ret)
{
    // One result per port of this Connect: a report of an earlier Connect or
    // opening, or a second one for a port, is neither shown nor counted.
    if (!awaitsConnectReport(phase, comNum))
        return;
    connectPhase.portsReported.insert(comNum);
    if (ret != 0) {
        for (const int row : rowsOf(comNum))
            setStatusCell(row, QStringLiteral("Connect Failed!"), crimson);
    }
    if (ret == BootConnected)
        connectPhase.found[comNum].connected = true;
    else if (ret == BootFileRefused)
        connectPhase.fileRefused = true;
    else if (ret == BootLineStalled)
        connectPhase.failures.insert(comNum, QStringLiteral("the line takes no data"));
    updateNote();
    if (connectPhase.portsReported.size() < connectPhase.portsAsked.size()) {
        showCount(QStringLiteral("Connecting...   "), connectPhase.portsReported.size(),
                  connectPhase.portsAsked.size());
        return;
    }
    ui->status_label->setText(connectPhase.fileRefused ? redText(QStringLiteral("Firmware File Has Nothing to Write!"))
                                                       : QStringLiteral("Connect Finished!"));
    connectPhase.running = false;
    updateControls();
}

void MeterUpdateWindow::refuseConnect(int phase, const QString &headline, const QString &reason)
{
    if (connectPhase.number == 0 || phase != connectPhase.number || !connectPhase.running)
        return;
    connectPhase.running = false;
    connectPhase.refusal = reason;
    ui->status_label->setText(redText(headline.toHtmlEscaped()));
    updateNote();
    updateControls();
}

void MeterUpdateWindow::showWriteResult(int phase, int comNum, int ret)
{
    if (!awaitsWriteReport(phase, comNum))
        return;
    lastWrite.portsReported.insert(comNum, ret == 0);
    for (const int row : rowsOf(comNum))
        showWriteResultCell(row, ret == 0);
    if (lastWrite.running()) {
        showWriteCount();
        return;
    }
    ui->status_label->setText(QStringLiteral("Write Firmware Finished!"));
    updateControls();
}

void MeterUpdateWindow::showUpdateStatus(int phase, int comNum, float status)
{
    if (!awaitsWriteReport(phase, comNum))
        return;
    const QString text = status == 0.0f ? QStringLiteral("Clearing...")
                                        : QString::number(double(status), 'g', 6) + QStringLiteral("%");
    lastWrite.latestProgress.insert(comNum, text);
    for (const int row : rowsOf(comNum))
        setCell(row, StatusColumn, text);
}
