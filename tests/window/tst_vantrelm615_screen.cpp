// What a VantrelM "6.15" meter window shows and sets is what the simulated meter holds,
// read back from the meter's registers apart from the requests the program sent: the
// readings follow the reading mode and ratios that every update writes, the implied
// writes included; the clock is set to the time the user confirms; and a page opens at
// its top, wherever the page before was scrolled to.
#include "comm/RequestWorker.h"
#include "comm/Translator.h"
#include "comm/ViewOperation.h"
#include "meter/Meter.h"
#include "meter/MeterRegistry.h"
#include "models/vantrelm/VantrelMV4ModbusDefs.h"
#include "support/MessageBoxAnswers.h"
#include "support/MeterWindowFixture.h"
#include "support/SimulatedMeter.h"
#include "support/TestWorkFolder.h"
#include "view/ViewUpdater.h"
#include "widgets/ViewMsgBox.h"
#include "window/ViewWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

using K = VantrelMV4ModbusDefs;

// The registers of the modes and ratios, and of the meter's clock.
const int independentEnableAddress = 0x142F, inCalibFlagAddress = 0x1439, bootVersionAddress = 0xF090;
const int realTimeReadingAddress = 0x101D, pt1Address = 0x1005, clockAddress = 0x103F;

// An edit as the user makes it on a setting page.
struct Edit
{
    int registerId;
    int button = -1; // a radio group: the button clicked
    QString text;    // a line edit: the text typed
};

struct ShownReading
{
    int registerId;
    float ratio; // what the meter's value is multiplied by on the page
};

QWidget *itemContainer(const ViewWindow *window, int registerId)
{
    return window->pageWidget()->findChild<QWidget *>(QString::number(registerId));
}

} // namespace

Q_DECLARE_METATYPE(QVector<Edit>)
Q_DECLARE_METATYPE(QVector<ShownReading>)

class TestVantrelM615Screen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void readingsFollowTheModeWritten_data();
    void readingsFollowTheModeWritten();
    void clockSetToTheTimeOfOk();
    void pagesOpenAtTheirTop_data();
    void pagesOpenAtTheirTop();

private:
    // A meter calibrated for independent wiring, switched off, with its real-time reading
    // mode as given (0 primary, 1 secondary), connected over TCP and its window initialised.
    void connectMeter(int realTimeReading, const QSize &windowSize = QSize(1280, 800));
    void makeEdit(const Edit &edit);
    // The meter's value of a reading as it holds it now, decoded by its register.
    float heldValue(int registerId) const;
    QScrollArea *scrollArea() const { return meter->window()->findChild<QScrollArea *>(); }

    std::unique_ptr<TestWorkFolder> folder;
    std::unique_ptr<MeterWindowFixture> meter;
    MessageBoxAnswerer answerer;
};

void TestVantrelM615Screen::initTestCase()
{
    folder.reset(new TestWorkFolder);
    QVERIFY(folder->activate());
    answerer.start();
}

void TestVantrelM615Screen::cleanup()
{
    answerer.start();
    meter.reset();
}

void TestVantrelM615Screen::connectMeter(int realTimeReading, const QSize &windowSize)
{
    MeterWindowFixture::Options o;
    o.family = 1;
    o.firmware = QStringLiteral("6.15");
    o.serial = QStringLiteral("SIMM000616");
    o.windowSize = windowSize;
    meter.reset(new MeterWindowFixture(*folder, o));
    QVERIFY2(meter->startMeter(), qPrintable(meter->errorText()));
    SimulatedMeter *sim = meter->sim();
    QVERIFY(sim->setRegisters(independentEnableAddress, {0}));
    QVERIFY(sim->setRegisters(inCalibFlagAddress, {1}));
    QVERIFY(sim->setRegisters(bootVersionAddress, {0x5631, 0x2E36, 0x3037, 0, 0})); // "V1.607"
    QVERIFY(sim->setRegisters(realTimeReadingAddress, {quint16(realTimeReading)}));
    QVERIFY2(meter->connectMeter(), qPrintable(meter->errorText()));
    QVERIFY2(meter->openWindow(), qPrintable(meter->errorText()));
    QVERIFY2(meter->initializeWindow(), qPrintable(meter->errorText()));
}

void TestVantrelM615Screen::makeEdit(const Edit &edit)
{
    QWidget *container = itemContainer(meter->window(), edit.registerId);
    QVERIFY2(container, qPrintable(QString::number(edit.registerId)));
    if (edit.button >= 0) {
        auto *group = container->findChild<QButtonGroup *>(QStringLiteral("value"));
        QVERIFY(group && group->button(edit.button));
        group->button(edit.button)->click();
    } else {
        auto *line = container->findChild<QLineEdit *>(QStringLiteral("value"));
        QVERIFY(line);
        line->setText(edit.text);
    }
}

float TestVantrelM615Screen::heldValue(int registerId) const
{
    Meter *m = MeterRegistry::instance()->meter(meter->key());
    const RegisterDefinition d = m->registerDefinition(registerId);
    const QVector<quint16> words = meter->sim()->registers(d.address, d.count);
    if (words.size() != d.count)
        return -1.0f;
    return Translator()
        .decodeValue(Translator::registerText(words.constData(), d.count), d.count, d.dataType)
        .toFloat();
}

void TestVantrelM615Screen::readingsFollowTheModeWritten_data()
{
    QTest::addColumn<int>("realTimeReading");
    QTest::addColumn<QString>("settingPage");
    QTest::addColumn<QVector<Edit>>("edits");
    QTest::addColumn<int>("realTimeReadingWritten");
    QTest::addColumn<QVector<ShownReading>>("shown");

    // Switching independent wiring on implies the secondary real-time reading mode, which
    // is a register of another page.
    QTest::newRow("independent wiring on: secondary")
        << 0 << QStringLiteral("Independent Wiring") << QVector<Edit>{{K::INDEPENDENT_ENABLE, 1, {}}} << 1
        << QVector<ShownReading>{{K::UA_1S, 1.0f}, {K::IA_1S, 1.0f}, {K::P_1S, 1.0f}};
    // Back to primary with a PT of 800/100: the new ratios at once.
    QTest::newRow("primary with a new PT")
        << 1 << QStringLiteral("General")
        << QVector<Edit>{{K::REALTIME_READING, 0, {}}, {K::PT1, -1, QStringLiteral("800")}} << 0
        << QVector<ShownReading>{{K::UA_1S, 8.0f}, {K::IA_1S, 20.0f}, {K::P_1S, 160.0f}};
}

// The update of a setting page, then the next reading page: its values in the mode and
// with the ratios the meter now holds, without a visit to the page that shows them.
void TestVantrelM615Screen::readingsFollowTheModeWritten()
{
    QFETCH(int, realTimeReading);
    QFETCH(QString, settingPage);
    QFETCH(QVector<Edit>, edits);
    QFETCH(int, realTimeReadingWritten);
    QFETCH(QVector<ShownReading>, shown);
    connectMeter(realTimeReading);
    if (QTest::currentTestFailed())
        return;
    ViewWindow *window = meter->window();

    QVERIFY2(meter->openPage(settingPage, false), qPrintable(meter->errorText()));
    for (const Edit &edit : qAsConst(edits)) {
        makeEdit(edit);
        if (QTest::currentTestFailed())
            return;
    }
    meter->clearReports();
    window->pageWidget()->findChild<QPushButton *>(QStringLiteral("updateButton"))->click();
    QVERIFY(waitUntil([this]() { return meter->reports().contains(MeterWindowFixture::report(ViewUpdate)); }, 20000));
    QVERIFY2(meter->waitUntilIdle(), "the page did not come to rest after the update");
    QCOMPARE(meter->sim()->registers(realTimeReadingAddress, 1), QVector<quint16>{quint16(realTimeReadingWritten)});

    QVERIFY2(meter->openPage(QStringLiteral("Real-Time Metering")), qPrintable(meter->errorText()));
    for (const ShownReading &r : qAsConst(shown)) {
        const float held = heldValue(r.registerId);
        QVERIFY(held > 0.0f);
        const QString expected = QString::number(double(held * r.ratio), 'f', 3);
        QWidget *container = itemContainer(window, r.registerId);
        QVERIFY(container);
        QCOMPARE(container->findChild<QLabel *>(QStringLiteral("value"))->text(), expected);
    }
}

// "Use Current Time" set while the question stays open for three seconds: the meter's
// clock, read from its registers, runs from the time of OK, not from the time the button
// was pressed.
void TestVantrelM615Screen::clockSetToTheTimeOfOk()
{
    connectMeter(0);
    if (QTest::currentTestFailed())
        return;
    ViewWindow *window = meter->window();
    QVERIFY2(meter->openPage(QStringLiteral("System Status")), qPrintable(meter->errorText()));
    auto *setTime = window->pageWidget()->findChild<QPushButton *>(QStringLiteral("setTimeButton"));
    QVERIFY(setTime);
    auto *mode = setTime->parentWidget()->findChild<QButtonGroup *>(QStringLiteral("value"));
    QVERIFY(mode && mode->checkedId() == 0); // "Use Current Time"

    // The user reads the question for three seconds before pressing OK.
    answerer.stop();
    QDateTime okAt;
    QElapsedTimer sincePress;
    qint64 openMs = -1;
    QTimer watch;
    watch.setInterval(20);
    connect(&watch, &QTimer::timeout, this, [&]() {
        auto *question = qobject_cast<ViewMsgBox *>(QApplication::activeModalWidget());
        if (!question)
            return;
        watch.stop();
        QTimer::singleShot(3000, Qt::PreciseTimer, question, [&okAt, &openMs, &sincePress, question]() {
            okAt = QDateTime::currentDateTime();
            openMs = sincePress.elapsed();
            question->accept();
        });
    });
    watch.start();
    meter->clearReports();
    sincePress.start();
    setTime->click();
    QVERIFY(waitUntil([this]() { return meter->reports().contains(MeterWindowFixture::report(ViewSetTime)); }, 20000));
    QVERIFY(okAt.isValid());
    // Long enough that a clock set from the time of the press is seconds behind.
    QVERIFY2(openMs >= 2900, qPrintable(QString::number(openMs)));

    const QVector<quint16> clock = meter->sim()->registers(clockAddress, 7);
    const QDateTime readAt = QDateTime::currentDateTime();
    QCOMPARE(clock.size(), 7);
    const QDateTime held(QDate(clock[1], clock[2], clock[3]), QTime(clock[4], clock[5], clock[6]));
    QVERIFY(held.isValid());
    // To the second: the clock was set at OK or after it, and has run since.
    const QDateTime okSecond = okAt.addMSecs(-okAt.time().msec());
    QVERIFY2(held >= okSecond && held <= readAt.addSecs(1),
             qPrintable(QStringLiteral("the meter holds %1; OK at %2, read at %3")
                            .arg(held.toString(Qt::ISODate), okAt.toString(Qt::ISODateWithMs),
                                 readAt.toString(Qt::ISODateWithMs))));
    QCOMPARE(int(clock[0]), held.date().dayOfWeek() % 7);
}

void TestVantrelM615Screen::pagesOpenAtTheirTop_data()
{
    QTest::addColumn<QString>("scrolledPage");
    QTest::addColumn<QString>("nextPage");
    QTest::addColumn<int>("topItem"); // an item at the next page's top, which must be in view
    QTest::newRow("General, then Independent Wiring")
        << QStringLiteral("General") << QStringLiteral("Independent Wiring") << int(K::INDEPENDENT_ENABLE);
    QTest::newRow("General, then Real-Time Metering")
        << QStringLiteral("General") << QStringLiteral("Real-Time Metering") << int(K::UA_1S);
    QTest::newRow("Real-Time Metering, then General")
        << QStringLiteral("Real-Time Metering") << QStringLiteral("General") << int(K::VOLTAGE_WIRING);
}

// A page scrolled to its end, right and bottom, then another page opened: the new page
// stands at its top left, its first items in view.
void TestVantrelM615Screen::pagesOpenAtTheirTop()
{
    QFETCH(QString, scrolledPage);
    QFETCH(QString, nextPage);
    QFETCH(int, topItem);
    // Small enough that each page scrolls both ways.
    connectMeter(0, QSize(760, 420));
    if (QTest::currentTestFailed())
        return;
    ViewWindow *window = meter->window();
    QVERIFY2(meter->openPage(scrolledPage, false), qPrintable(meter->errorText()));
    QScrollBar *down = scrollArea()->verticalScrollBar();
    QScrollBar *across = scrollArea()->horizontalScrollBar();
    QVERIFY(waitUntil([&]() { return down->maximum() > 0 && across->maximum() > 0; }, 5000));
    down->setValue(down->maximum());
    across->setValue(across->maximum());
    QVERIFY(window->pageWidget()->pos().y() < 0 && window->pageWidget()->pos().x() < 0);

    QVERIFY2(meter->openPage(nextPage, false), qPrintable(meter->errorText()));
    // The page is taller than what shows of it: scrolled down, it would stay so.
    QVERIFY(waitUntil([&]() { return down->maximum() > 0; }, 5000));
    QCOMPARE(down->value(), 0);
    QCOMPARE(across->value(), 0);
    QCOMPARE(window->pageWidget()->pos(), QPoint(0, 0));
    QWidget *top = itemContainer(window, topItem);
    QVERIFY(top);
    QVERIFY(!top->visibleRegion().isEmpty());
}

QTEST_MAIN(TestVantrelM615Screen)
#include "tst_vantrelm615_screen.moc"
