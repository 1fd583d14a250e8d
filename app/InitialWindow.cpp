#include "app/InitialWindow.h"

#include "app/AfterFirstPaint.h"
#include "app/AppResources.h"
#include "app/DeviceDialogForm.h"
#include "app/InvalidDeviceWarningWindow.h"
#include "app/PngIcon.h"
#include "app/SavedDeviceTable.h"
#include "app/SettingRefusal.h"
#include "config/AppSetting.h"
#include "config/MeterListFile.h"
#include "config/SettingRanges.h"
#include "widgets/WindowPlacement.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>

#include <iterator>

#include "ui_InitialWindow.h"
#include "ui_InitialWindowConnectionStep.h"
#include "ui_InitialWindowModelStep.h"
#include "ui_InitialWindowSettingStep.h"

namespace {
const char *const tickIcon = ":/Tick";
const char *const windowIconPath = ":/Resource/Icons/30/Logo1_blue_30x30-72.png";
const char *const chosenWayStyle = "QRadioButton{font-family:Segoe UI;font-size:14px;color:red}";
const char *const otherWayStyle = "QRadioButton{font-family:Segoe UI;font-size:12px;color:black}";
// The Connection step's buttons, by the way's number.
const char *const connectWayNames[] = {"Modbus RTU", "Modbus TCP"};
// The Setting step's parity list (its speeds are SettingRanges::baudRates); the stored
// parity is the index of its name.
const char *const parityNames[] = {"None 1", "None 2", "Odd", "Even"};

QTableWidgetItem *tickItem()
{
    // Made from the image rather than the resource name: a name without a suffix has Qt
    // look its type up in the system's MIME database, read from disk at the first use.
    auto *item = new QTableWidgetItem(QIcon(QPixmap(QString::fromLatin1(tickIcon))), QString());
    return item;
}
} // namespace

InitialWindow::InitialWindow(QWidget *parent, const ReturnMsg &loadResult, StepBuild stepBuild)
    : QWidget(parent), ui(new Ui::InitialWindow), loadResult(loadResult)
{
    initializeAppResources();
    // Refused device names are shown to the user in a window of their own.
    MeterListFile::setRefusalHandler(&InvalidDeviceWarningWindow::showRefusal);
    ui->setupUi(this);
    // The form's scroll area lets the window's own background through, so that the window
    // itself is painted and its first paint is its first frame (AfterFirstPaint).
    ui->form_scroll->viewport()->setAutoFillBackground(false);
    ui->form_area->setAutoFillBackground(false);
    setWindowIcon(pngIcon(QString::fromLatin1(windowIconPath)));
    setupShell();
    refreshMeterTable();
    fitFormToWindow();

    // A step is built before it is first shown, whichever way the user gets there.
    connect(ui->detail_tabview, &QTabWidget::tabBarClicked, this, &InitialWindow::buildSteps);
    connect(ui->detail_tabview, &QTabWidget::currentChanged, this, &InitialWindow::buildSteps);
    if (stepBuild == StepBuild::InConstructor)
        buildSteps();
    else
        AfterFirstPaint::run(this, this, [this] { buildSteps(); });
}

InitialWindow::~InitialWindow() = default;

// What the window opens on: the step buttons with the summary of the stored setting, and
// the saved-device table.
void InitialWindow::setupShell()
{
    connectionReady = false;
    // A stored value the window cannot show takes its default here, so that Proceed
    // connects with and writes back what the window shows.
    iniSetting = SettingRanges::withAllowedValues(AppSetting::instance()->lastSetting());
    iniSetting.modbusTCPSetting.ipAddress = codec.normalizeIpAddress(iniSetting.modbusTCPSetting.ipAddress);

    // The device scan is not offered.
    ui->customize_button->hide();

    savedDevices = new SavedDeviceTable(ui->meter_table);
    connect(ui->add_meter, &QPushButton::clicked, savedDevices, &SavedDeviceTable::buttonAddMeterClickEvent);
    connectStepButtons();
    showStoredSummary();
}

// The summary beside the step buttons, from the stored setting alone: it reads as the
// steps' controls will once they are built.
void InitialWindow::showStoredSummary()
{
    const int model = iniSetting.commonSetting.meterModel;
    const QMap<int, ModelEntry> models = AppSetting::instance()->modelTable();
    if (model >= 0 && model < models.size())
        ui->model_label->setText(std::next(models.cbegin(), model)->modelName);

    const int way = iniSetting.commonSetting.connectWay;
    if (way == 0 || way == 1)
        ui->connection_label->setText(QString::fromLatin1(connectWayNames[way]));
    if (way == 1) {
        ui->setting_label_1->setText(QStringLiteral("IP:") + iniSetting.modbusTCPSetting.ipAddress);
        ui->setting_label_2->setText(QStringLiteral("Unit:") + QString::number(iniSetting.modbusTCPSetting.unitId));
        ui->setting_label_3->setText(QStringLiteral("Port:") + QString::number(iniSetting.modbusTCPSetting.portNum));
        ui->setting_label_4->clear();
    } else {
        ui->setting_label_1->setText(QStringLiteral("Com:") + QString::number(iniSetting.modbusRTUSetting.comNum));
        ui->setting_label_2->setText(QStringLiteral("Slave:")
                                     + QString::number(iniSetting.modbusRTUSetting.slaveAddress));
        ui->setting_label_3->setText(QStringLiteral("BaudRate:")
                                     + QString::number(iniSetting.modbusRTUSetting.baudRate));
        ui->setting_label_4->setText(QStringLiteral("Parity:")
                                     + QString::fromLatin1(parityNames[iniSetting.modbusRTUSetting.parity]));
    }
}

// The Model, Connection and Setting steps are not on screen when the window opens on
// Customize; made after its first frame, they no longer hold that frame up (their tables,
// spin boxes, style sheets and images). Built once; a step already on screen shows them.
void InitialWindow::buildSteps()
{
    if (modelStep)
        return;
    modelStep.reset(new Ui::InitialWindowModelStep);
    modelStep->setupUi(ui->model_tab);
    connectionStep.reset(new Ui::InitialWindowConnectionStep);
    connectionStep->setupUi(ui->connection_tab);
    settingStep.reset(new Ui::InitialWindowSettingStep);
    settingStep->setupUi(ui->setting_tab);

    setupStepControls();
    fitFormToWindow();
    // The device scan is not offered: its button and table are the form's only.
    connectionStep->scan_button->setEnabled(false);
    connectionStep->scan_button->hide();
    connectionStep->scan_table->hide();

    showLastSetting();
    connectModelAndWayControls();
    connectTimingParameters();
    connectRtuParameters();
    connectTcpParameters();

    // Widgets made inside a parent already on screen stay hidden until shown.
    for (QWidget *step : {ui->model_tab, ui->connection_tab, ui->setting_tab}) {
        if (!step->isVisible())
            continue;
        for (QWidget *widget : step->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
                widget->show();
        }
    }
}

void InitialWindow::setupStepControls()
{
    connectWayGroup = new QButtonGroup(this);

    const QMap<int, ModelEntry> models = AppSetting::instance()->modelTable();
    QTableWidget *table = modelStep->model_table;
    table->setColumnCount(3);
    table->setRowCount(models.size());
    table->setHorizontalHeaderLabels({QStringLiteral("Selected"), QStringLiteral("Model"), QStringLiteral("Image")});
    table->setColumnWidth(0, 60);
    table->setColumnWidth(1, 160);
    table->setColumnWidth(2, 120);
    table->setIconSize(QSize(60, 60));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    int row = 0;
    for (const ModelEntry &entry : models) {
        table->setRowHeight(row, 60);
        table->setItem(row, 0, new QTableWidgetItem);
        table->setItem(row, 1, new QTableWidgetItem(entry.modelName));
        table->setItem(row, 2, new QTableWidgetItem(QIcon(entry.iconPath), QString()));
        ++row;
    }

    connectWayGroup->addButton(connectionStep->rtu_rbutton, 0);
    connectWayGroup->addButton(connectionStep->tcp_rbutton, 1);

    settingStep->timeout_edit->setValidator(new QIntValidator(1000, 30000, this));
    settingStep->timeout_edit->setToolTip(QStringLiteral("Range: 1000 ~ 30000"));
    settingStep->scanrate_edit->setValidator(new QIntValidator(2000, 30000, this));
    settingStep->scanrate_edit->setToolTip(QStringLiteral("Range: 2000 ~ 30000"));
    for (int rate : SettingRanges::baudRates)
        settingStep->baud_combo->addItem(QString::number(rate));
    for (const char *parity : parityNames)
        settingStep->parity_combo->addItem(QString::fromLatin1(parity));
}

// The steps' controls are filled before any of their signals is connected, so filling
// them changes nothing of the setting.
void InitialWindow::showLastSetting()
{
    // Model.
    const int model = iniSetting.commonSetting.meterModel;
    QTableWidget *models = modelStep->model_table;
    if (model >= 0 && model < models->rowCount()) {
        models->setItem(model, 0, tickItem());
        ui->model_label->setText(models->item(model, 1)->text());
    }

    // Connection way.
    if (QAbstractButton *button = connectWayGroup->button(iniSetting.commonSetting.connectWay)) {
        button->setStyleSheet(QString::fromLatin1(chosenWayStyle));
        resizeToContents(button);
        button->setChecked(true);
        ui->connection_label->setText(button->text());
    }

    // Controls.
    const Ui::InitialWindowSettingStep *f = settingStep.data();
    f->timeout_edit->setText(QString::number(iniSetting.modbusCommonSetting.timeout));
    f->scanrate_edit->setText(QString::number(iniSetting.modbusCommonSetting.scanRate));
    // A stored port outside its range is shown as it stands, for Proceed to refuse.
    DeviceDialogForm::showValue(f->com_spin, iniSetting.modbusRTUSetting.comNum);
    f->slave_spin->setValue(iniSetting.modbusRTUSetting.slaveAddress);
    f->unit_spin->setValue(iniSetting.modbusTCPSetting.unitId);
    DeviceDialogForm::showValue(f->port_spin, iniSetting.modbusTCPSetting.portNum);
    const int baudIndex = f->baud_combo->findText(QString::number(iniSetting.modbusRTUSetting.baudRate),
                                                  Qt::MatchExactly);
    if (baudIndex >= 0)
        f->baud_combo->setCurrentIndex(baudIndex);
    f->parity_combo->setCurrentIndex(iniSetting.modbusRTUSetting.parity);
    f->ip_edit->setText(iniSetting.modbusTCPSetting.ipAddress);

    showConnectWay(iniSetting.commonSetting.connectWay);
}

void InitialWindow::connectModelAndWayControls()
{
    connect(modelStep->model_table, &QTableWidget::itemClicked, this,
            [this](QTableWidgetItem *item) { selectModelRow(item->row()); });
    connect(modelStep->model_table, &QTableWidget::itemDoubleClicked, this, [this](QTableWidgetItem *item) {
        selectModelRow(item->row());
        showStep(1);
    });
    connect(connectWayGroup, &QButtonGroup::idClicked, this, &InitialWindow::selectConnectWay);
    connect(connectionStep->manual_button, &QPushButton::clicked, this, [this] { showStep(2); });
}

// Each parameter goes into the setting as it is edited.
void InitialWindow::connectTimingParameters()
{
    connect(settingStep->timeout_edit, &QLineEdit::textEdited, this,
            [this](const QString &text) { iniSetting.modbusCommonSetting.timeout = text.toInt(); });
    connect(settingStep->scanrate_edit, &QLineEdit::textEdited, this,
            [this](const QString &text) { iniSetting.modbusCommonSetting.scanRate = text.toInt(); });
}

// The summary lines of the chosen connection way follow its parameters.
void InitialWindow::connectRtuParameters()
{
    connect(settingStep->com_spin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) {
        iniSetting.modbusRTUSetting.comNum = value;
        if (iniSetting.commonSetting.connectWay == 0)
            ui->setting_label_1->setText(QStringLiteral("Com:") + settingStep->com_spin->text());
    });
    connect(settingStep->slave_spin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) {
        iniSetting.modbusRTUSetting.slaveAddress = value;
        if (iniSetting.commonSetting.connectWay == 0)
            ui->setting_label_2->setText(QStringLiteral("Slave:") + settingStep->slave_spin->text());
    });
    connect(settingStep->baud_combo, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        iniSetting.modbusRTUSetting.baudRate = text.toInt();
        if (iniSetting.commonSetting.connectWay == 0)
            ui->setting_label_3->setText(QStringLiteral("BaudRate:") + text);
    });
    connect(settingStep->parity_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        iniSetting.modbusRTUSetting.parity = index;
        if (iniSetting.commonSetting.connectWay == 0)
            ui->setting_label_4->setText(QStringLiteral("Parity:") + settingStep->parity_combo->currentText());
    });
}

void InitialWindow::connectTcpParameters()
{
    connect(settingStep->ip_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        iniSetting.modbusTCPSetting.ipAddress = codec.normalizeIpAddress(text);
        if (iniSetting.commonSetting.connectWay == 1)
            ui->setting_label_1->setText(QStringLiteral("IP:") + iniSetting.modbusTCPSetting.ipAddress);
    });
    connect(settingStep->unit_spin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) {
        iniSetting.modbusTCPSetting.unitId = value;
        if (iniSetting.commonSetting.connectWay == 1)
            ui->setting_label_2->setText(QStringLiteral("Unit:") + settingStep->unit_spin->text());
    });
    connect(settingStep->port_spin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) {
        iniSetting.modbusTCPSetting.portNum = value;
        if (iniSetting.commonSetting.connectWay == 1)
            ui->setting_label_3->setText(QStringLiteral("Port:") + settingStep->port_spin->text());
    });
}

void InitialWindow::connectStepButtons()
{
    connect(ui->model_button, &QPushButton::clicked, this, [this] { showStep(0); });
    connect(ui->connection_button, &QPushButton::clicked, this, [this] { showStep(1); });
    connect(ui->setting_button, &QPushButton::clicked, this, [this] { showStep(2); });
    connect(ui->customize_button, &QPushButton::clicked, this, [this] { showStep(3); });

    connect(ui->proceed_button, &QPushButton::clicked, this, &InitialWindow::proceedSingleMeter);
    connect(ui->multi_connection, &QPushButton::clicked, this, &InitialWindow::connectSelectedMeters);
}

void InitialWindow::showStep(int index)
{
    buildSteps();
    ui->detail_tabview->setCurrentIndex(index);
}

void InitialWindow::selectModelRow(int row)
{
    const int previous = iniSetting.commonSetting.meterModel;
    if (previous >= 0 && previous < modelStep->model_table->rowCount())
        modelStep->model_table->setItem(previous, 0, new QTableWidgetItem);
    iniSetting.commonSetting.meterModel = row;
    modelStep->model_table->setItem(row, 0, tickItem());
    ui->model_label->setText(modelStep->model_table->item(row, 1)->text());
}

void InitialWindow::selectConnectWay(int way)
{
    iniSetting.commonSetting.connectWay = way;
    QAbstractButton *chosen = connectWayGroup->button(way);
    QAbstractButton *other = connectWayGroup->button(1 - way);
    if (chosen) {
        chosen->setStyleSheet(QString::fromLatin1(chosenWayStyle));
        resizeToContents(chosen);
        ui->connection_label->setText(chosen->text());
    }
    if (other) {
        other->setStyleSheet(QString::fromLatin1(otherWayStyle));
        resizeToContents(other);
    }
    showConnectWay(way);
}

// Measuring a connection-way button loads the font of its style ("Segoe UI" at 12 or 14
// pixels). While the button is not on screen (the window opens on another step) that waits
// until it is next shown, so the window's first frame does not wait for that font.
void InitialWindow::resizeToContents(QAbstractButton *button)
{
    if (button->isVisible()) {
        button->adjustSize();
        return;
    }
    if (!buttonsToResizeOnShow.contains(button)) {
        buttonsToResizeOnShow.append(button);
        button->installEventFilter(this);
    }
}

void InitialWindow::showConnectWay(int way)
{
    if (way == 1) {
        ui->setting_label_1->setText(QStringLiteral("IP:") + codec.normalizeIpAddress(settingStep->ip_edit->text()));
        ui->setting_label_2->setText(QStringLiteral("Unit:") + settingStep->unit_spin->text());
        ui->setting_label_3->setText(QStringLiteral("Port:") + settingStep->port_spin->text());
        ui->setting_label_4->clear();
        settingStep->rtu_frame->hide();
        settingStep->tcp_frame->show();
        settingStep->tcp_frame->setGeometry(0, 80, 390, 120);
    } else {
        ui->setting_label_1->setText(QStringLiteral("Com:") + settingStep->com_spin->text());
        ui->setting_label_2->setText(QStringLiteral("Slave:") + settingStep->slave_spin->text());
        ui->setting_label_3->setText(QStringLiteral("BaudRate:") + settingStep->baud_combo->currentText());
        ui->setting_label_4->setText(QStringLiteral("Parity:") + settingStep->parity_combo->currentText());
        settingStep->rtu_frame->show();
        settingStep->rtu_frame->setGeometry(0, 80, 390, 160);
        settingStep->tcp_frame->hide();
    }
}

// Why the setting cannot be connected with as the Setting step shows it: a scan rate, or
// the port of the chosen connection way, outside its field's range; empty when it can.
QString InitialWindow::proceedRefusal() const
{
    if (!settingStep)
        return SettingRefusal::ofUsedValues(iniSetting);
    const Ui::InitialWindowSettingStep *f = settingStep.data();
    QString refusal = SettingRefusal::ofText(f->scanrate_label->text(), f->scanrate_edit->text(),
                                             SettingRefusal::lowestScanRate, SettingRefusal::highestScanRate);
    if (!refusal.isEmpty())
        return refusal;
    if (iniSetting.commonSetting.connectWay == 0)
        return SettingRefusal::ofText(f->com_label->text(), f->com_spin->text(), SettingRefusal::lowestComNum,
                                      SettingRefusal::highestComNum);
    // A blank left between two digits of a group would fall out of the address ("2_7"
    // connecting to 27).
    const QString address = f->ip_edit->addressText();
    if (address.contains(QLatin1Char('_')))
        return SettingRefusal::ofAddress(f->ip_label->text(), address);
    return SettingRefusal::ofText(f->port_label->text(), f->port_spin->text(), SettingRefusal::lowestPortNum,
                                  SettingRefusal::highestPortNum);
}

void InitialWindow::proceedSingleMeter()
{
    // A scan rate or port nobody can mean is refused as the setting pages refuse a value,
    // on the Setting step, rather than used or replaced by another.
    const QString refusal = proceedRefusal();
    if (!refusal.isEmpty()) {
        showStep(2);
        QMessageBox::warning(this, QStringLiteral("Warning"), refusal);
        return;
    }
    AppSetting *app = AppSetting::instance();
    app->setLastSetting(iniSetting);
    app->saveSetting();
    emit singleMeterConnectionReady();
    connectionReady = true;
    close();
}

void InitialWindow::connectSelectedMeters()
{
    // A ticked device that cannot be connected as saved is named with its reason, and
    // nothing is connected: the user mends it or leaves it unticked.
    const QString refusal = savedDevices->refusalOfSelected();
    if (!refusal.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Warning"), refusal);
        return;
    }
    const DeviceList selected = getSelectedMeter();
    emit multipleMeterConnectionReady(selected);
    connectionReady = true;
    close();
}

bool InitialWindow::exec()
{
    // A failed settings load (the program started outside a working folder) leaves the window
    // without models and with a zeroed setting: the user is told why before it opens.
    if (loadResult.code != 0)
        QMessageBox::warning(nullptr, QStringLiteral("Warning"), loadResult.message);
    placeInsideScreen(this);
    show();
    eventLoop = new QEventLoop(this);
    eventLoop->exec(QEventLoop::AllEvents);
    delete eventLoop;
    eventLoop = nullptr;
    return connectionReady;
}

void InitialWindow::closeEvent(QCloseEvent *event)
{
    if (eventLoop)
        eventLoop->exit(0);
    event->accept();
}

void InitialWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitFormToWindow();
}

// The form is designed 592 x 500; on a small screen, or at a large scale, the window may be
// given less (placeInsideScreen). The form then gives up height in its tables only, so that
// Proceed stays at the bottom of the step column and Add Meter and Connect below the device
// table, all in view; below the least height that holds every control the form scrolls.
void InitialWindow::fitFormToWindow()
{
    const QSize designed(592, 500);
    // The step column's last label (customize_label, empty) ends at 390; Proceed (40 high)
    // may lie over it, not over the summary labels above it, which end at 320.
    const int leastHeight = 390;
    const int formHeight = qBound(leastHeight, height(), designed.height());
    const int less = designed.height() - formHeight;
    ui->form_scroll->setGeometry(rect());
    ui->form_area->resize(designed.width(), formHeight);
    ui->item_widget->resize(150, formHeight);
    ui->proceed_button->move(0, formHeight - 40);
    ui->detail_tabview->resize(441, formHeight);
    ui->meter_table->resize(351, 331 - less);
    ui->add_meter->move(310, 340 - less);
    ui->multi_connection->move(310, 400 - less);
    if (modelStep)
        modelStep->model_table->resize(437, 470 - less);
}

// The window is no dialog, so its buttons have no default: a focused button takes Space
// alone, and Return or Enter, which buttons and fields leave unhandled, come here.
void InitialWindow::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget *focus = focusWidget();
    if (enter && focus && isAncestorOf(focus)) {
        if (auto *button = qobject_cast<QAbstractButton *>(focus)) {
            if (button->isEnabled() && button->isVisible())
                button->click();
            return;
        }
        if (ui->setting_tab->isAncestorOf(focus)) {
            ui->proceed_button->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// The Customize step's table reads the devices and keeps the ticks.
void InitialWindow::refreshMeterTable() { savedDevices->refreshMeterTable(); }

QVector<QPair<QString, IniSetting>> InitialWindow::getSelectedMeter() { return savedDevices->getSelectedMeter(); }

bool InitialWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (button && buttonsToResizeOnShow.removeOne(button)) {
            button->removeEventFilter(this);
            button->adjustSize();
        }
    }
    return QWidget::eventFilter(watched, event);
}
