#pragma once

#include "meter/MeterModel.h"

#include <QIcon>
#include <QPushButton>

// A push button that flips a bool state on every click, shows one of two icons for
// it and reports the state together with the meter family it stands for.
class DrawerButton : public QPushButton
{
    Q_OBJECT

public:
    explicit DrawerButton(QWidget *parent = nullptr);
    ~DrawerButton() override;

    // The icon of state false, shown at once whatever the state.
    void setOffIcon(const QIcon &icon);
    // The icon of state true, shown when the state becomes true.
    void setOnIcon(const QIcon &icon);
    // Shows the state's icon and reports it, also when it did not change.
    void setState(bool state);
    bool state() const { return m_state; }
    void setModel(MeterModel model);
    MeterModel model() const { return m_model; }

signals:
    void stateChanged(MeterModel model, bool state);

private slots:
    void iconChange(int state);

private:
    QIcon m_offIcon;
    QIcon m_onIcon;
    bool m_state = false;
    MeterModel m_model = 0;
};
