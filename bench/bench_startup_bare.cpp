// bench-libs: Qt5::Widgets
//
// The yardstick of bench_startup: a bare Qt window with a label and a button. It prints
// "drawn" on its standard output once the window's first paint has been handed to the
// display, and ends.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

namespace {

// Ends the program once the first paint of its window has gone out.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget *window) : window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window && event->type() == QEvent::Paint && !seen) {
            seen = true;
            // After the paint of every child and the flush of this round.
            QTimer::singleShot(0, [] {
                std::printf("drawn\n");
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    QWidget *window;
    bool seen = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Quorvane 2"), &window));
    layout->addWidget(new QPushButton(QStringLiteral("Proceed"), &window));
    FirstPaint watcher(&window);
    window.installEventFilter(&watcher);
    window.show();
    return app.exec();
}
