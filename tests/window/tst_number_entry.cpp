// Numbers on a setting page as engineers in several countries enter them, against the
// simulated OvriDC EV meter: what the page shows is taken back as itself in every
// locale, a stepped or typed value reaches the meter as shown, and what is refused is
// refused with its true reason before anything of the round is written.
#include "comm/RequestWorker.h"
#include "meter/Meter.h"
#include "meter/MeterRegistry.h"
#include "meter/RegisterKeys.h"
#include "support/MessageBoxAnswers.h"
#include "support/MeterWindowFixture.h"
#include "support/SimulatedMeter.h"
#include "support/TestWorkFolder.h"
#include "view/NotReadItems.h"
#include "view/ViewUpdater.h"
#include "widgets/ViewMsgBox.h"
#include "window/ViewWindow.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace {

int ovriId(const char *name) { return RegisterKeys::id(2, QString::fromLatin1(name)); }

// Types text key by key as a keyboard gives it, a character beyond ASCII too.
void typeKeys(QWidget *editor, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80 && c.unicode() >= 0x20) {
            QTest::keyClick(editor, c.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
    }
}

// The spin boxes and date-time editors below root whose text holds a character that is
// not ASCII (a digit of another script, a minus sign U+2212), as "<object name>: <text>".
QStringList foreignTexts(const QWidget *root)
{
    QStringList found;
    for (const QAbstractSpinBox *box : root->findChildren<QAbstractSpinBox *>()) {
        for (const QChar c : box->text()) {
            if (c.unicode() >= 0x80) {
                found << box->objectName() + QStringLiteral(": ") + box->text();
                break;
            }
        }
    }
    return found;
}

} // namespace

class TestNumberEntry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void shownValuesTakenAndSteppedValueWritten_data();
    void shownValuesTakenAndSteppedValueWritten();
    void spaceTypedInsideANumberRefused_data();
    void spaceTypedInsideANumberRefused();
    void passwordNeverShownInARefusal_data();
    void passwordNeverShownInARefusal();
    void untouchedItemMarkedNotReadNeverBlocks();
    void rangeShownIsRangeApplied();

private:
    // Connects an OvriDC EV window to the simulator, waits for its periodic read, opens
    // the General setting page and waits until its read is in and the window is idle.
    bool openReadGeneral();
    QWidget *editor(const char *key) const;
    // Presses Update and waits until the round is over: refused (its warning), nothing to
    // do, or written and read back.
    void pressUpdate();

    std::unique_ptr<TestWorkFolder> folder;
    std::unique_ptr<MeterWindowFixture> fixture;
    SimulatedMeter *sim = nullptr;
    ViewWindow *window = nullptr;
    MessageBoxAnswerer answerer;
};

void TestNumberEntry::initTestCase()
{
    folder.reset(new TestWorkFolder);
    QVERIFY(folder->activate());
    answerer.start();
}

void TestNumberEntry::cleanup()
{
    fixture.reset();
    sim = nullptr;
    window = nullptr;
    QLocale::setDefault(QLocale::c());
}

bool TestNumberEntry::openReadGeneral()
{
    MeterWindowFixture::Options o;
    o.family = 2;
    o.showWindow = false;
    fixture.reset(new MeterWindowFixture(*folder, o));
    if (!fixture->start()) {
        qWarning() << fixture->errorText();
        return false;
    }
    sim = fixture->sim();
    window = fixture->window();
    if (!waitUntil([&]() { return window->isPeriodicReadRunning(); }, 10000))
        return false;
    if (!fixture->openPage(QStringLiteral("General"), false)) {
        qWarning() << fixture->errorText();
        return false;
    }
    return window->pageWidget()->findChild<QPushButton *>(QStringLiteral("updateButton"));
}

QWidget *TestNumberEntry::editor(const char *key) const
{
    auto *container = window->pageWidget()->findChild<QWidget *>(QString::number(ovriId(key)));
    return container ? container->findChild<QWidget *>(QStringLiteral("value")) : nullptr;
}

void TestNumberEntry::pressUpdate()
{
    fixture->clearReports();
    window->pageWidget()->findChild<QPushButton *>(QStringLiteral("updateButton"))->click();
}

void TestNumberEntry::shownValuesTakenAndSteppedValueWritten_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("ar_EG") << QStringLiteral("ar_EG");
    QTest::newRow("fa_IR") << QStringLiteral("fa_IR");
    QTest::newRow("sv_SE") << QStringLiteral("sv_SE");
}

// In an Arabic, Persian or Swedish locale the page shows its numbers in the digits 0-9;
// an Update with nothing changed has nothing to write, and a spin box stepped up and a
// line edit retyped reach the meter as shown.
void TestNumberEntry::shownValuesTakenAndSteppedValueWritten()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(QLocale().name(), locale);
    QVERIFY2(openReadGeneral(), "the General page of a connected meter was not read");
    QWidget *page = window->pageWidget();
    const QStringList foreign = foreignTexts(page);
    QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QStringLiteral("; "))));

    int mark = sim->requests().size();
    QSignalSpy status(window, &ViewWindow::statusMsgSig);
    pressUpdate();
    QVERIFY(fixture->waitUntilIdle());
    QCOMPARE(boxText(window->messageBox()), QStringLiteral("Nothing need to be updated!"));
    QCOMPARE(sim->writesSince(mark).size(), 0);

    Meter *meter = MeterRegistry::instance()->meter(window->key());
    QVERIFY(meter);
    auto *window15 = qobject_cast<QSpinBox *>(editor("DEMAND_WINDOW"));
    QVERIFY(window15);
    const int stepped = window15->value() < window15->maximum() ? window15->value() + 1 : window15->value() - 1;
    window15->setFocus();
    QTest::keyClick(window15, stepped > window15->value() ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(window15->value(), stepped);
    QCOMPARE(window15->text(), QString::number(stepped));
    auto *pulses = qobject_cast<QLineEdit *>(editor("PULSE_COUNT"));
    QVERIFY(pulses);
    const int typed = pulses->text() == QLatin1String("1234") ? 4321 : 1234;
    pulses->selectAll();
    QTest::keyClicks(pulses, QString::number(typed));

    mark = sim->requests().size();
    pressUpdate();
    QVERIFY2(waitUntil([&]() { return fixture->reports().contains(400); }, 10000),
             qPrintable(boxText(window->messageBox())));
    QVERIFY(fixture->waitUntilIdle());
    const int windowAddress = meter->registerDefinition(ovriId("DEMAND_WINDOW")).address;
    const int pulseAddress = meter->registerDefinition(ovriId("PULSE_COUNT")).address;
    QCOMPARE(sim->registers(windowAddress, 1), QVector<quint16>{quint16(stepped)});
    QCOMPARE(sim->registers(pulseAddress, 1), QVector<quint16>{quint16(typed)});
    QCOMPARE(sim->writesSince(mark).size(), 2);
}

void TestNumberEntry::spaceTypedInsideANumberRefused_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    const char *reason = " is not accepted! %1 takes a number without spaces in it";
    QTest::newRow("CT1") << "CT1"
                         << "1 50" << QStringLiteral("CT1 : 1 50") + QString::fromLatin1(reason).arg("CT1");
    QTest::newRow("PT1") << "PT1"
                         << "230 5" << QStringLiteral("PT1 : 230 5") + QString::fromLatin1(reason).arg("PT1");
    QTest::newRow("Slave Address spin box")
        << "MODBUS_ADDRESS"
        << "2 4" << QStringLiteral("Slave Address : 2 4") + QString::fromLatin1(reason).arg("Slave Address");
}

// A space typed key by key inside a number stays where it was typed, also when the field is
// left, and the number is refused with its reason: the digits after it never join those
// before it into another number.
void TestNumberEntry::spaceTypedInsideANumberRefused()
{
    QFETCH(QString, key);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QVERIFY2(openReadGeneral(), "the General page of a connected meter was not read");
    QWidget *field = editor(key.toLatin1().constData());
    QVERIFY(field);
    const auto text = [field]() {
        if (const auto *edit = qobject_cast<const QLineEdit *>(field))
            return edit->text();
        return static_cast<const QSpinBox *>(field)->text();
    };
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->selectAll();
    else
        static_cast<QSpinBox *>(field)->selectAll();
    typeKeys(field, typed);
    QCOMPARE(text(), typed);
    QFocusEvent focusOut(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(field, &focusOut);
    QCOMPARE(text(), typed);

    const int mark = sim->requests().size();
    QSignalSpy status(window, &ViewWindow::statusMsgSig);
    pressUpdate();
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().at(1).toString(), refusal);
    QCOMPARE(boxText(window->messageBox()), refusal);
    QVERIFY(fixture->waitUntilIdle());
    QCOMPARE(sim->writesSince(mark).size(), 0);
    QCOMPARE(text(), typed);
}

void TestNumberEntry::passwordNeverShownInARefusal_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("digit too many") << "12345"
                                    << "Password is not accepted! Password takes exactly 4 digits";
    QTest::newRow("letter") << "12a4"
                            << "Password is not accepted! Password takes the digits 0-9 only";
}

// The meter's password is shown as bullets: a refusal names the field and why, never the
// password, in the warning and in the status bar.
void TestNumberEntry::passwordNeverShownInARefusal()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QVERIFY2(openReadGeneral(), "the General page of a connected meter was not read");
    auto *edit = qobject_cast<QLineEdit *>(editor("PASSWORD"));
    QVERIFY(edit);
    QVERIFY(edit->echoMode() != QLineEdit::Normal);
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), typed);
    const int mark = sim->requests().size();
    QSignalSpy status(window, &ViewWindow::statusMsgSig);
    pressUpdate();
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().at(1).toString(), refusal);
    QCOMPARE(boxText(window->messageBox()), refusal);
    QVERIFY(!boxText(window->messageBox()).contains(typed));
    QVERIFY(fixture->waitUntilIdle());
    QCOMPARE(sim->writesSince(mark).size(), 0);
}

// A read that left one value out marks its item as not read (a blank spin box): nobody
// edited it, so it stands in the way of nothing, and the item edited beside it is written.
void TestNumberEntry::untouchedItemMarkedNotReadNeverBlocks()
{
    QVERIFY2(openReadGeneral(), "the General page of a connected meter was not read");
    auto *interval = qobject_cast<QSpinBox *>(editor("DEMAND_INTERVAL"));
    QVERIFY(interval);
    {
        // As the page shows a register the meter sent nothing for; no edit of the user's.
        const QSignalBlocker quiet(interval);
        NotReadItems::mark(interval->parentWidget());
    }
    QVERIFY(interval->text().trimmed().isEmpty());
    auto *pulses = qobject_cast<QLineEdit *>(editor("PULSE_COUNT"));
    QVERIFY(pulses);
    const int typed = pulses->text() == QLatin1String("4321") ? 1234 : 4321;
    pulses->selectAll();
    QTest::keyClicks(pulses, QString::number(typed));
    const int mark = sim->requests().size();
    pressUpdate();
    QVERIFY2(waitUntil([&]() { return fixture->reports().contains(400); }, 10000),
             qPrintable(boxText(window->messageBox())));
    QVERIFY(fixture->waitUntilIdle());
    Meter *meter = MeterRegistry::instance()->meter(window->key());
    QVERIFY(meter);
    const int pulseAddress = meter->registerDefinition(ovriId("PULSE_COUNT")).address;
    QCOMPARE(sim->registers(pulseAddress, 1), QVector<quint16>{quint16(typed)});
    QCOMPARE(sim->writesSince(mark).size(), 1);
}

// CT1's tool tip names the range the field takes, and its refusal the same range: a value
// the tool tip allows is written, one past it refused.
void TestNumberEntry::rangeShownIsRangeApplied()
{
    QVERIFY2(openReadGeneral(), "the General page of a connected meter was not read");
    auto *ct1 = qobject_cast<QLineEdit *>(editor("CT1"));
    QVERIFY(ct1);
    QCOMPARE(ct1->toolTip(), QStringLiteral("Range : 1~65535"));

    ct1->selectAll();
    QTest::keyClicks(ct1, QStringLiteral("65536"));
    int mark = sim->requests().size();
    QSignalSpy status(window, &ViewWindow::statusMsgSig);
    pressUpdate();
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.first().at(1).toString(), QStringLiteral("CT1 : 65536 is out of range! Range : 1~65535"));
    QVERIFY(fixture->waitUntilIdle());
    QCOMPARE(sim->writesSince(mark).size(), 0);

    ct1->selectAll();
    QTest::keyClicks(ct1, QStringLiteral("60000"));
    mark = sim->requests().size();
    pressUpdate();
    QVERIFY2(waitUntil([&]() { return fixture->reports().contains(400); }, 10000),
             qPrintable(boxText(window->messageBox())));
    QVERIFY(fixture->waitUntilIdle());
    Meter *meter = MeterRegistry::instance()->meter(window->key());
    QVERIFY(meter);
    QCOMPARE(sim->registers(meter->registerDefinition(ovriId("CT1")).address, 1), QVector<quint16>{60000});
}

QTEST_MAIN(TestNumberEntry)
#include "tst_number_entry.moc"
