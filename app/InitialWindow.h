#pragma once

#include "config/SettingCodec.h"
#include "meter/IniSetting.h"
#include "meter/ReturnMsg.h"

#include <QPair>
#include <QScopedPointer>
#include <QString>
#include <QVector>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QCloseEvent;
class QKeyEvent;
class QResizeEvent;
class QEventLoop;
class QTableWidgetItem;
class SavedDeviceTable;

namespace Ui {
class InitialWindow;
class InitialWindowModelStep;
class InitialWindowConnectionStep;
class InitialWindowSettingStep;
} // namespace Ui

// The start window: the user picks a model, Modbus RTU or Modbus TCP and the connection
// parameters and proceeds with one meter, or ticks saved devices and connects them. It
// runs in a local event loop of its own (exec) and hands the request over by signal.
class InitialWindow : public QWidget
{
    Q_OBJECT

public:
    using DeviceList = QVector<QPair<QString, IniSetting>>;

    // When the Model, Connection and Setting steps are made: with the window, or after its
    // first frame (the program's start; each step is still made before it is first shown).
    enum class StepBuild { InConstructor, AfterFirstPaint };

    InitialWindow(QWidget *parent, const ReturnMsg &loadResult, StepBuild stepBuild = StepBuild::InConstructor);
    ~InitialWindow() override;

    // Shows the window and runs its event loop until it closes; true when a connection
    // was handed over. A failed settings load is shown in a warning first.
    bool exec();
    bool result() const { return connectionReady; }

    // The connection settings as the window holds them now.
    IniSetting currentSetting() const { return iniSetting; }

    // Reloads the saved devices from "settings.json" and rebuilds the device table.
    void refreshMeterTable();

signals:
    void singleMeterConnectionReady();
    void multipleMeterConnectionReady(QVector<QPair<QString, IniSetting>> meterList);

public slots:
    // The saved devices of the ticked rows, in row order.
    QVector<QPair<QString, IniSetting>> getSelectedMeter();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Return and Enter press the focused button, and Proceed from a field of the Setting step.
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupShell();
    void showStoredSummary();
    void buildSteps();
    void setupStepControls();
    void showLastSetting();
    void connectModelAndWayControls();
    void connectTimingParameters();
    void connectRtuParameters();
    void connectTcpParameters();
    void connectStepButtons();
    QString proceedRefusal() const;
    void proceedSingleMeter();
    void connectSelectedMeters();

    // Makes the steps when they are not made yet, then shows the step at index.
    void showStep(int index);
    void selectModelRow(int row);
    void selectConnectWay(int way);
    void showConnectWay(int way);
    // adjustSize, at once when the button is on screen, otherwise when it is next shown.
    void resizeToContents(QAbstractButton *button);
    // The form as tall as the window, between the least that shows every control and its
    // designed height; a window smaller than that scrolls the form.
    void fitFormToWindow();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QScopedPointer<Ui::InitialWindow> ui;
    QScopedPointer<Ui::InitialWindowModelStep> modelStep;
    QScopedPointer<Ui::InitialWindowConnectionStep> connectionStep;
    QScopedPointer<Ui::InitialWindowSettingStep> settingStep;
    QEventLoop *eventLoop = nullptr;
    ReturnMsg loadResult;
    bool connectionReady = false;
    QButtonGroup *connectWayGroup = nullptr;
    QVector<QAbstractButton *> buttonsToResizeOnShow;
    IniSetting iniSetting;
    SavedDeviceTable *savedDevices = nullptr; // a child of the device table
    SettingCodec codec;
};
