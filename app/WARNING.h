#pragma once

#include <QScopedPointer>
#include <QString>
#include <QWidget>

namespace Ui {
class WARNING;
}

// The question before a saved device is removed. One window serves every question of
// the start window: it is given the device's row and name, builds its question and is
// shown; Yes removes the device from "settings.json" and reports it, No only hides.
class WARNING : public QWidget
{
    Q_OBJECT

public:
    explicit WARNING(QWidget *parent = nullptr);
    ~WARNING() override;

    void setRow(int row);
    void setDeviceName(const QString &name);
    void showQuestion();

    int row() const { return deviceRow; }
    QString deviceName() const { return name; }

    void removeConfirmed();
    void removeCancelled();

signals:
    void initialWindowUpdateSignal();

private:
    QScopedPointer<Ui::WARNING> ui;
    int deviceRow = -1;
    QString name;
};
