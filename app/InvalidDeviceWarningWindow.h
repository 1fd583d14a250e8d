#pragma once

#include <QScopedPointer>
#include <QString>
#include <QWidget>

namespace Ui {
class InvalidDeviceWarningWindow;
}

// One line of warning about a device the saved device list refused (an empty or a
// repeated name). Not modal: each refusal opens a window of its own.
class InvalidDeviceWarningWindow : public QWidget
{
    Q_OBJECT

public:
    explicit InvalidDeviceWarningWindow(QWidget *parent = nullptr);
    ~InvalidDeviceWarningWindow() override;

    void setWarningText(const QString &text);
    QString warningText() const;

    // The refusal handler of the saved device list: opens a new window with the text.
    // The window deletes itself when the user closes it.
    static void showRefusal(const QString &text);

private:
    QScopedPointer<Ui::InvalidDeviceWarningWindow> ui;
};
