// bench-libs: Qt5::Widgets
//
// The yardstick of bench_startup: a bare Qt window with a label and a button, shown as a
// program shows its first window. bench_startup times it to its first frame on the X
// server and ends it.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Quorvane 2"), &window));
    layout->addWidget(new QPushButton(QStringLiteral("Proceed"), &window));
    window.show();
    return app.exec();
}
