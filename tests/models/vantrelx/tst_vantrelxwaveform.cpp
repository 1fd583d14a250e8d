// The "Waveform" page of a VantrelX meter window against the simulated VantrelX meter:
// its DI trigger combo boxes each show two bits of a shared trigger register, and a
// changed trigger is written as that register with only its own bits changed.

#include "meter/RegisterKeys.h"
#include "support/MessageBoxAnswers.h"
#include "support/MeterWindowFixture.h"
#include "support/SimulatedMeter.h"
#include "support/TestWorkFolder.h"
#include "window/ViewWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

int vxId(const char *name) { return RegisterKeys::id(0, QString::fromLatin1(name)); }

} // namespace

class TestVantrelXWaveform : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void triggerChangeIsWritten_data();
    void triggerChangeIsWritten();

private:
    QWidget *item(const char *name) const;
    QComboBox *trigger(const char *name) const;
    bool update();

    std::unique_ptr<TestWorkFolder> m_folder;
    std::unique_ptr<MeterWindowFixture> m_meter;
    ViewWindow *m_window = nullptr;
    SimulatedMeter *m_sim = nullptr;
    MessageBoxAnswerer m_answerer;
};

void TestVantrelXWaveform::initTestCase()
{
    m_folder.reset(new TestWorkFolder);
    QVERIFY(m_folder->activate());
    m_answerer.start();
}

void TestVantrelXWaveform::cleanup()
{
    m_window = nullptr;
    m_sim = nullptr;
    m_meter.reset();
}

QWidget *TestVantrelXWaveform::item(const char *name) const
{
    return m_window->pageWidget()->findChild<QWidget *>(QString::number(vxId(name)));
}

QComboBox *TestVantrelXWaveform::trigger(const char *name) const
{
    QWidget *container = item(name);
    return container ? container->findChild<QComboBox *>(QStringLiteral("value")) : nullptr;
}

// Presses "Update" (the question is answered with OK) and waits until the page is read back.
bool TestVantrelXWaveform::update()
{
    m_meter->clearReports();
    auto *button = m_window->pageWidget()->findChild<QPushButton *>(QStringLiteral("updateButton"));
    if (!button)
        return false;
    button->click();
    return waitUntil(
        [&]() {
            const QVector<int> &r = m_meter->reports();
            return r.contains(400) && r.lastIndexOf(0) > r.indexOf(400) && m_window->isBusy() == 0;
        },
        15000);
}

void TestVantrelXWaveform::triggerChangeIsWritten_data()
{
    // Which trigger is changed to what, the two other fields changed with it (none: the
    // trigger alone), and the trigger register's word before and after.
    QTest::addColumn<QString>("triggerKey");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("withOthers");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("written");
    // 0x8001 holds 0x002D: DI1 Rising (01), DI2 Either (11), DI3 Falling (10).
    QTest::newRow("IO11 DI2 alone") << "WAVE_DI112_TRIGGER"
                                    << "Falling" << false << 0x8001 << 0x0029;
    QTest::newRow("IO11 DI6 alone") << "WAVE_DI116_TRIGGER"
                                    << "Either" << false << 0x8001 << 0x0C2D;
    QTest::newRow("IO11 DI1 with others") << "WAVE_DI111_TRIGGER"
                                          << "Disable" << true << 0x8001 << 0x002C;
    // 0x8002 holds 0x0090: DI3 Rising, DI4 Falling; 0x8003 holds 0x0003: DI1 Either.
    QTest::newRow("IO21 DI1 alone") << "WAVE_DI211_TRIGGER"
                                    << "Falling" << false << 0x8002 << 0x0092;
    QTest::newRow("IO31 DI4 with others") << "WAVE_DI314_TRIGGER"
                                          << "Rising" << true << 0x8003 << 0x0043;
}

void TestVantrelXWaveform::triggerChangeIsWritten()
{
    QFETCH(QString, triggerKey);
    QFETCH(QString, choice);
    QFETCH(bool, withOthers);
    QFETCH(int, address);
    QFETCH(int, written);
    MeterWindowFixture::Options options;
    options.family = 0;
    options.firmware = QStringLiteral("6.06");
    options.serial = QStringLiteral("VX00031");
    options.modelCode = QStringLiteral("A111"); // a model that has the "Waveform" page
    m_meter.reset(new MeterWindowFixture(*m_folder, options));
    QVERIFY2(m_meter->startMeter(), qPrintable(m_meter->errorText()));
    m_sim = m_meter->sim();
    QVERIFY(m_sim->setRegisters(0x8001, {0x002D, 0x0090, 0x0003}));
    QVERIFY(m_sim->setRegisters(0x8004, {220})); // rated voltage
    QVERIFY(m_sim->setRegisters(0x8008, {0}));   // voltage swell trigger off
    QVERIFY2(m_meter->connectMeter() && m_meter->openWindow() && m_meter->initializeWindow(),
             qPrintable(m_meter->errorText()));
    m_window = m_meter->window();
    QVERIFY2(m_meter->openPage(QStringLiteral("Waveform"), false), qPrintable(m_meter->errorText()));

    // The triggers show the meter's words.
    const QList<QPair<const char *, QString>> shown = {
        {"WAVE_DI111_TRIGGER", "Rising"},  {"WAVE_DI112_TRIGGER", "Either"},  {"WAVE_DI113_TRIGGER", "Falling"},
        {"WAVE_DI114_TRIGGER", "Disable"}, {"WAVE_DI116_TRIGGER", "Disable"}, {"WAVE_DI213_TRIGGER", "Rising"},
        {"WAVE_DI214_TRIGGER", "Falling"}, {"WAVE_DI311_TRIGGER", "Either"},  {"WAVE_DI314_TRIGGER", "Disable"}};
    for (const auto &expected : shown) {
        QComboBox *combo = trigger(expected.first);
        QVERIFY2(combo, expected.first);
        QCOMPARE(combo->currentText(), expected.second);
    }

    const QByteArray key = triggerKey.toLatin1();
    QComboBox *combo = trigger(key.constData());
    QVERIFY(combo);
    QVERIFY(combo->isEnabled());
    combo->setCurrentIndex(combo->findText(choice));
    QCOMPARE(combo->currentText(), choice);
    if (withOthers) {
        item("RATED_VOLTAGE")->findChild<QLineEdit *>(QStringLiteral("value"))->setText(QStringLiteral("230"));
        item("V_SWELL_TRIGGER")->findChild<QCheckBox *>(QStringLiteral("value"))->setChecked(true);
    }
    const int mark = m_sim->requests().size();
    QVERIFY(update());

    // The trigger register is written once, with only the changed trigger's bits new, and
    // read back; the other fields are written as well.
    const QVector<SimRequest> writes = m_sim->writesSince(mark, address);
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes.first().data, hexWords({written}));
    QVector<int> writtenAddresses;
    for (const SimRequest &w : m_sim->writesSince(mark))
        writtenAddresses << w.address;
    const QVector<int> expectedAddresses = withOthers ? QVector<int>{0x8004, 0x8008, address} : QVector<int>{address};
    QCOMPARE(writtenAddresses, expectedAddresses);
    const int write = m_sim->requestsSince(mark).indexOf(writes.first());
    bool readBack = false;
    for (const SimRequest &r : m_sim->requestsSince(mark).mid(write + 1))
        readBack = readBack || (r.functionCode == 3 && r.address <= address && r.address + r.count > address);
    QVERIFY(readBack);

    // The page built anew shows the changed trigger, and the meter's word is what was written.
    combo = trigger(key.constData());
    QVERIFY(combo);
    QCOMPARE(combo->currentText(), choice);
    const QByteArray caption =
        combo->parentWidget()->findChild<QWidget *>(QStringLiteral("name"))->styleSheet().toLatin1();
    QVERIFY2(!caption.contains("red"), caption.constData());
    QSignalSpy status(m_window, &ViewWindow::statusMsgSig);
    m_window->pageWidget()->findChild<QPushButton *>(QStringLiteral("updateButton"))->click();
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().at(1).toString(), QStringLiteral("Nothing Need to Be Updated!"));

    QDir().mkpath(QStringLiteral(QV_ARTIFACT_DIR));
    m_window->grab().save(QStringLiteral(QV_ARTIFACT_DIR) + QStringLiteral("/vantrelx-waveform-")
                          + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-') + QStringLiteral(".png"));
}

QTEST_MAIN(TestVantrelXWaveform)
#include "tst_vantrelxwaveform.moc"
