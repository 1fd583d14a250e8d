#pragma once

#include "config/SettingCodec.h"

#include <QScopedPointer>
#include <QWidget>

#include <memory>

namespace Ui {
class NewMeter;
}

// The dialog that adds a device to the saved device list. Add/Done stores the device
// (the list refuses an empty or repeated name in a warning window), closes the dialog
// and reports that the list may have changed.
class NewMeter : public QWidget
{
    Q_OBJECT

public:
    explicit NewMeter(QWidget *parent = nullptr);
    ~NewMeter() override;

    // Fills the choice lists and the defaults of a new device and connects Add/Done.
    void setupForm();

signals:
    void initialWindowUpdateSignal();

public slots:
    void buttonAddDoneClickEvent();
    void signalInitialWindowUpdateEvent();

private:
    QScopedPointer<Ui::NewMeter> ui;
    std::unique_ptr<SettingCodec> codec;
};
