// The meter window's boxes under real window-system input: the program runs on an X
// server of its own (Xvfb, no window manager), and the test's keys and clicks go through
// the X server (XTEST), which hands them to the program as it hands over a keyboard's and
// a mouse's, at the moment the server takes them.
#include "widgets/ViewMsgBox.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QStyleHints>
#include <QTimer>
#include <QtTest>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An Xvfb of the test's own on a display it finds free, for as long as the test runs.
class OwnXServer
{
public:
    ~OwnXServer()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }

    // The display's name (":N"), or empty when no Xvfb could be started.
    QByteArray start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return {};
        pid = fork();
        if (pid == 0) {
            // Ends with the test, also when the test is killed.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(fds[0]);
            const QByteArray fd = QByteArray::number(fds[1]);
            if (FILE *null = std::fopen("/dev/null", "w"))
                dup2(fileno(null), 2);
            // The server tries display after display and writes the free one it took to fd.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        QByteArray number;
        char c = 0;
        pollfd p{fds[0], POLLIN, 0};
        while (pid > 0 && poll(&p, 1, 60000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number.append(c);
        close(fds[0]);
        return number.isEmpty() ? QByteArray() : ":" + number;
    }

private:
    pid_t pid = -1;
};

QByteArray displayName;

// The test's own keyboard and mouse: XTEST requests on a connection of its own.
class FakeInput
{
public:
    ~FakeInput()
    {
        if (connection)
            xcb_disconnect(connection);
    }

    bool open()
    {
        connection = xcb_connect(displayName.constData(), nullptr);
        if (xcb_connection_has_error(connection))
            return false;
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        return true;
    }

    void moveTo(const QPoint &at)
    {
        xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(at.x()), int16_t(at.y()),
                            0);
        sync();
    }

    void click()
    {
        xcb_test_fake_input(connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }

    // keysym: an X key symbol (0xff0d Return, 0xff1b Escape); false when the server's
    // keyboard has no key for it.
    bool pressKey(uint32_t keysym)
    {
        const xcb_keycode_t code = keycodeOf(keysym);
        if (!code)
            return false;
        xcb_test_fake_input(connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(connection, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
        return true;
    }

private:
    // Until the server has taken every request sent: the input is then on its way to the
    // program.
    void sync() { free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)); }

    xcb_keycode_t keycodeOf(uint32_t keysym)
    {
        const xcb_setup_t *setup = xcb_get_setup(connection);
        const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *map = xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, xcb_keycode_t(first), uint8_t(count)), nullptr);
        if (!map)
            return 0;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
        xcb_keycode_t code = 0;
        for (int i = 0; i < count * map->keysyms_per_keycode && !code; ++i) {
            if (syms[i] == keysym)
                code = xcb_keycode_t(first + i / map->keysyms_per_keycode);
        }
        free(map);
        return code;
    }

    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;
};

const uint32_t returnKey = 0xff0d;
const uint32_t escapeKey = 0xff1b;

// Runs a job as the program takes the first event of a kind for a window from the X
// server, before the program does anything with it.
struct ServerEventHook : QAbstractNativeEventFilter
{
    xcb_window_t window = 0;
    uint8_t eventType = 0;
    std::function<void()> job;

    bool nativeEventFilter(const QByteArray &type, void *message, long *) override
    {
        if (!job || type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const uint8_t kind = event->response_type & 0x7f;
        xcb_window_t target = 0;
        if (kind == XCB_MAP_NOTIFY)
            target = reinterpret_cast<const xcb_map_notify_event_t *>(event)->window;
        else if (kind == XCB_EXPOSE)
            target = reinterpret_cast<const xcb_expose_event_t *>(event)->window;
        if (kind == eventType && target == window) {
            auto run = std::move(job);
            job = nullptr;
            run();
        }
        return false;
    }
};

// Counts the keys and clicks that reach a box or its buttons, answered or not, and the
// box's paints.
struct BoxInputCount : QObject
{
    QWidget *box = nullptr;
    int keys = 0, clicks = 0, paints = 0;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || (widget != box && !box->isAncestorOf(widget)))
            return false;
        if (event->type() == QEvent::KeyPress)
            ++keys;
        else if (event->type() == QEvent::MouseButtonPress)
            ++clicks;
        else if (event->type() == QEvent::Paint && widget == box)
            ++paints;
        return false;
    }
};

} // namespace

class TestBoxWindowInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void questionTakesNoInputSentBeforeItsFirstPaint();
    void questionTakesNoInputInItsFirstDoubleClickInterval_data();
    void questionTakesNoInputInItsFirstDoubleClickInterval();
    void warningClosesOnKey_data();
    void warningClosesOnKey();

private:
    FakeInput input;
};

void TestBoxWindowInput::initTestCase()
{
    // Skipped, the test would pass without sending anything: it fails instead.
    QVERIFY2(!displayName.isEmpty(),
             "no Xvfb could be started (the test sends its input through an X server of its own)");
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(input.open());
}

// A Return sent as the question's window is mapped and a click on its Ok sent as the
// server shows the window to the program, before the program drew it, both reach the box
// and answer nothing; the user's Escape, once the box is on screen, does.
void TestBoxWindowInput::questionTakesNoInputSentBeforeItsFirstPaint()
{
    ViewMsgBox box(nullptr);
    box.setText(QStringLiteral("Are you sure you want to update?"));
    // Without a window manager the box stands where it is put.
    box.move(200, 150);
    QPushButton *ok = box.findChild<QDialogButtonBox *>(QStringLiteral("button_box"))->button(QDialogButtonBox::Ok);
    QVERIFY(ok);
    input.moveTo(QPoint(200, 150) + ok->mapTo(&box, ok->rect().center()));
    box.winId();

    BoxInputCount count;
    count.box = &box;
    qApp->installEventFilter(&count);
    bool keySent = false, clickSent = false;
    int paintsWhenSent = -1;
    ServerEventHook mapped, exposed;
    mapped.window = exposed.window = xcb_window_t(box.winId());
    mapped.eventType = XCB_MAP_NOTIFY;
    exposed.eventType = XCB_EXPOSE;
    mapped.job = [&] { keySent = input.pressKey(returnKey); };
    exposed.job = [&] {
        paintsWhenSent = count.paints;
        input.click();
        clickSent = true;
    };
    qApp->installNativeEventFilter(&mapped);
    qApp->installNativeEventFilter(&exposed);

    // The user, once both have reached the box and it takes input.
    bool answeredEarly = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, &box, [&] {
        if (!box.isVisible()) {
            answeredEarly = true;
            return;
        }
        if (count.keys < 1 || count.clicks < 1 || !box.takesInput())
            return;
        user.stop();
        input.pressKey(escapeKey);
    });
    user.start(20);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &box, [&] { box.done(2); });
    limit.start(60000);
    const int result = box.exec();
    qApp->removeNativeEventFilter(&mapped);
    qApp->removeNativeEventFilter(&exposed);
    qApp->removeEventFilter(&count);
    QVERIFY2(keySent && clickSent, "the keys and clicks were not sent");
    QCOMPARE(paintsWhenSent, 0);
    QVERIFY2(
        result != 2,
        qPrintable(
            QStringLiteral("the input never reached the box (keys %1, clicks %2)").arg(count.keys).arg(count.clicks)));
    QVERIFY2(!answeredEarly && result == 0, "what was sent before the box was drawn answered it");
}

namespace {

// Runs a job once, as the box is first drawn, and says how long ago that was.
struct FirstPaintClock : QObject
{
    QWidget *box = nullptr;
    QElapsedTimer sinceDrawn;
    std::function<void()> job;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == box && event->type() == QEvent::Paint && !sinceDrawn.isValid()) {
            sinceDrawn.start();
            if (job)
                QTimer::singleShot(0, box, std::move(job));
        }
        return false;
    }
};

} // namespace

void TestBoxWindowInput::questionTakesNoInputInItsFirstDoubleClickInterval_data()
{
    // key: 0 for a click on Ok (the second click of a double click whose first pressed
    // the button that asks).
    QTest::addColumn<uint>("key");
    QTest::newRow("Return") << uint(returnKey);
    QTest::newRow("click on Ok") << 0u;
}

// A key or a click that comes in the double-click interval after the question was drawn
// (the second key of a quick pair, the second click of a double click) answers nothing:
// the user cannot have read it yet. The interval is the platform's; made longer here, the
// box follows it. Once it has passed, the user's Escape answers.
void TestBoxWindowInput::questionTakesNoInputInItsFirstDoubleClickInterval()
{
    QFETCH(uint, key);
    QStyleHints *hints = QGuiApplication::styleHints();
    const int platformInterval = hints->mouseDoubleClickInterval();
    const int interval = 1000;
    hints->setMouseDoubleClickInterval(interval);
    const std::shared_ptr<void> restore(nullptr, [&](void *) { hints->setMouseDoubleClickInterval(platformInterval); });

    // A round whose input a busy machine sent only after the interval proves nothing: it is
    // asked again, a few times at most.
    const int rounds = 5;
    for (int round = 0; round < rounds; ++round) {
        ViewMsgBox box(nullptr);
        box.setText(QStringLiteral("Are you sure you want to set time?"));
        box.move(200, 150);
        QPushButton *ok = box.findChild<QDialogButtonBox *>(QStringLiteral("button_box"))->button(QDialogButtonBox::Ok);
        QVERIFY(ok);
        input.moveTo(QPoint(200, 150) + ok->mapTo(&box, ok->rect().center()));

        BoxInputCount count;
        count.box = &box;
        qApp->installEventFilter(&count);
        FirstPaintClock drawn;
        drawn.box = &box;
        qint64 sentAfterMs = -1;
        // 15 ms after the box was drawn: as quick as a second key or click comes.
        drawn.job = [&] {
            QTimer::singleShot(15, &box, [&] {
                sentAfterMs = drawn.sinceDrawn.elapsed();
                if (key)
                    input.pressKey(key);
                else
                    input.click();
            });
        };
        box.installEventFilter(&drawn);

        bool answeredEarly = false;
        qint64 openedAfterMs = -1;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, &box, [&] {
            if (!box.isVisible()) {
                answeredEarly = true;
                return;
            }
            if (count.keys + count.clicks < 1 || !box.takesInput())
                return;
            openedAfterMs = drawn.sinceDrawn.elapsed();
            user.stop();
            input.pressKey(escapeKey);
        });
        user.start(20);
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &box, [&] { box.done(2); });
        limit.start(60000);
        const int result = box.exec();
        qApp->removeEventFilter(&count);
        QVERIFY2(sentAfterMs >= 0, "the input was not sent");
        if (sentAfterMs >= interval)
            continue;
        QVERIFY2(result != 2, "the input never reached the box");
        QVERIFY2(!answeredEarly && result == 0,
                 qPrintable(QStringLiteral("input sent %1 ms after the box was drawn answered it").arg(sentAfterMs)));
        QVERIFY2(openedAfterMs >= interval, qPrintable(QStringLiteral("took input after %1 ms").arg(openedAfterMs)));
        return;
    }
    QFAIL(qPrintable(QStringLiteral("in %1 rounds the machine never sent the input within the interval of %2 ms")
                         .arg(rounds)
                         .arg(interval)));
}

void TestBoxWindowInput::warningClosesOnKey_data()
{
    QTest::addColumn<uint>("key");
    QTest::newRow("Return") << uint(returnKey);
    QTest::newRow("Escape") << uint(escapeKey);
}

// A warning the meter window shows without waiting for it ("Nothing need to be updated!")
// closes on Return or Escape, with the mouse still where the user pressed the window's
// button, as a question does.
void TestBoxWindowInput::warningClosesOnKey()
{
    QFETCH(uint, key);
    QWidget window;
    window.setGeometry(0, 0, 800, 600);
    auto *button = new QPushButton(QStringLiteral("Update"), &window);
    button->setGeometry(20, 20, 120, 30);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    input.moveTo(QPoint(80, 35));
    button->setFocus();

    ViewMsgBox box(&window);
    box.setText(QStringLiteral("Nothing need to be updated!"));
    box.show();
    QTRY_VERIFY_WITH_TIMEOUT(box.takesInput(), 30000);
    QVERIFY(input.pressKey(key));
    QTRY_VERIFY_WITH_TIMEOUT(!box.isVisible(), 10000);
}

int main(int argc, char **argv)
{
    OwnXServer server;
    displayName = server.start();
    if (!displayName.isEmpty()) {
        qputenv("DISPLAY", displayName);
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    QApplication app(argc, argv);
    TestBoxWindowInput test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_box_window_input.moc"
