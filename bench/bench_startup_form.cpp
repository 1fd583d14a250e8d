// bench-libs: Qt5::Widgets qv_widgets
//
// The second yardstick of bench_startup: the start window's own form, as the program first
// shows it with the sample working folder (the Customize step, the stored setting's summary,
// the empty device table), drawn by a program that does nothing else: the program's style
// and fonts, none of its settings, families, meter list or main window. Its first frame is
// the program's to the pixel, so the program against it shows what the program adds
// beyond drawing that window, and it against the bare window what the window itself costs.
#include "app/SavedDeviceColumns.h"
#include "ui_InitialWindow.h"
#include "widgets/ProgramFonts.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    installProgramFonts();

    QWidget window;
    Ui::InitialWindow ui;
    ui.setupUi(&window);
    ui.customize_button->hide();
    // The summary of the sample's stored setting, as the start window writes it.
    ui.model_label->setText(QStringLiteral("VantrelX-V3"));
    ui.connection_label->setText(QStringLiteral("Modbus TCP"));
    ui.setting_label_1->setText(QStringLiteral("IP:192.168.1.254"));
    ui.setting_label_2->setText(QStringLiteral("Unit:1"));
    ui.setting_label_3->setText(QStringLiteral("Port:502"));
    setUpSavedDeviceColumns(ui.meter_table);
    window.show();
    return app.exec();
}
