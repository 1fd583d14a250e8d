#pragma once

#include "config/SettingCodec.h"

#include <QScopedPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace Ui {
class UpdateMeter;
}

// The dialog that edits one device of the saved device list, addressed by its row.
// Add/Done replaces the device (the list refuses an empty name or one another device
// holds), closes the dialog and reports that the list may have changed.
class UpdateMeter : public QWidget
{
    Q_OBJECT

public:
    explicit UpdateMeter(QWidget *parent = nullptr);
    ~UpdateMeter() override;

    void setRow(int row);
    // Fills the dialog from the saved device at the row and connects Add/Done. A row the
    // list no longer holds closes the dialog without storing anything.
    void loadDevice();

signals:
    void initialWindowUpdateSignal();

public slots:
    void buttonAddDoneClickEvent();
    void signalInitialWindowUpdateEvent();

private:
    QScopedPointer<Ui::UpdateMeter> ui;
    int row = -1;
    QString loadedName;      // the name of the device the dialog was filled from
    QStringList shownStates; // what each field showed when the dialog was filled
    std::unique_ptr<SettingCodec> codec;
};
