#include "app/StatusTextHold.h"

#include <QElapsedTimer>
#include <QVector>
#include <QtTest>

namespace {

constexpr int holdMs = 300;
const QString cleared = QStringLiteral("<cleared>");

// What the hold put into the status bar, with when (ms since the recorder was made).
class BarRecord : public QObject
{
public:
    explicit BarRecord(StatusTextHold *hold)
    {
        clock.start();
        connect(hold, &StatusTextHold::showNow, this, [this](const QString &text, bool) { add(text); });
        connect(hold, &StatusTextHold::cleared, this, [this] { add(cleared); });
    }
    QString shown() const { return texts.isEmpty() ? cleared : texts.constLast(); }
    // When text was put last; -1 when never.
    qint64 lastPut(const QString &text) const
    {
        for (int i = texts.size() - 1; i >= 0; --i) {
            if (texts.at(i) == text)
                return times.at(i);
        }
        return -1;
    }

    QElapsedTimer clock;
    QStringList texts;
    QVector<qint64> times;

private:
    void add(const QString &text)
    {
        texts.append(text);
        times.append(clock.elapsed());
    }
};

// A text shown the way every caller shows one: with its kind and how it stands, of no meter.
void show(StatusTextHold &hold, const QString &text, bool success, const QString &kind = QString(),
          StatusTextHold::Stand stand = StatusTextHold::Stand::Plain)
{
    StatusTextHold::Text t;
    t.text = text;
    t.result = success ? StatusTextHold::Result::Success : StatusTextHold::Result::Failure;
    t.kind = kind;
    t.stand = stand;
    hold.show(t);
}

// One step of a row: "tab A" (meter A's tab becomes the current one), "time" (the shown
// text's time is over), "A read ok|failed|ended", "A update ok|failed" (a write's result),
// "A warning" (a meter window's warning). Texts as the main window gives them: a failed read
// stands until its meter reads, a write's result is held, a read's success is not shown
// over another meter's tab.
void step(StatusTextHold &hold, const QString &line)
{
    const QStringList words = line.split(QLatin1Char(' '));
    if (words.at(0) == QLatin1String("time")) {
        hold.timeUp();
        return;
    }
    if (words.at(0) == QLatin1String("tab")) {
        hold.setCurrentMeter(words.at(1));
        return;
    }
    StatusTextHold::Text t;
    t.meter = words.at(0);
    const QString &operation = words.at(1);
    const QString outcome = words.value(2);
    t.result = outcome == QLatin1String("ok") ? StatusTextHold::Result::Success
        : outcome == QLatin1String("ended")   ? StatusTextHold::Result::Ended
                                              : StatusTextHold::Result::Failure;
    const bool ok = t.result == StatusTextHold::Result::Success;
    if (operation == QLatin1String("warning")) {
        t.text = QStringLiteral("Warning!");
    } else if (operation == QLatin1String("update")) {
        t.text = ok ? QStringLiteral("Update Success!") : QStringLiteral("Update Failed!");
        t.kind = t.meter + QStringLiteral("/update");
        t.stand = StatusTextHold::Stand::Held;
    } else {
        t.text = ok ? QStringLiteral("Read Success!") : QStringLiteral("Read Failed!");
        t.kind = t.meter + QStringLiteral("/read");
        t.stand = ok ? StatusTextHold::Stand::Plain : StatusTextHold::Stand::UntilSuccess;
        t.shownElsewhere = !ok;
    }
    hold.show(t);
}

} // namespace

class TestStatusTextHold : public QObject
{
    Q_OBJECT

private slots:
    void rows_data();
    void rows();
    void successesInQuickSuccessionLetAStandingFailureBack();
    void failureStandsBeforeSuccessOfAnotherKind();
    void successOfItsKindAnswersFailureAtOnce();
    void standingFailureStaysUntilItsSuccess();
};

void TestStatusTextHold::rows_data()
{
    // Each step, then what the bar shows ("<cleared>": nothing), in time order; "time" is a
    // shown text's time running out.
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("one meter: an ended read shows nothing")
        << QStringList{"tab A", "A read ended -> <cleared>", "A read ok -> Read Success!",
                       "A read ended -> Read Success!", "time -> <cleared>"};
    QTest::newRow("one meter: an ended read changes no standing failure")
        << QStringList{"tab A",
                       "A read failed -> Read Failed!",
                       "A read ended -> Read Failed!",
                       "time -> Read Failed!",
                       "A read ended -> Read Failed!",
                       "time -> Read Failed!",
                       "A read failed -> Read Failed!",
                       "A read ok -> Read Success!",
                       "time -> <cleared>"};
    QTest::newRow("one meter: the same failure again keeps a warning's time")
        << QStringList{"tab A",
                       "A read failed -> Read Failed!",
                       "A warning -> Warning!",
                       "A read failed -> Warning!",
                       "time -> Read Failed!",
                       "time -> Read Failed!"};
    QTest::newRow("one meter: a write's result stands before the re-read")
        << QStringList{"tab A", "A update ok -> Update Success!", "A read ok -> Update Success!",
                       "time -> Read Success!", "time -> <cleared>"};
    QTest::newRow("one meter: a write's result that a failure cut short comes back")
        << QStringList{"tab A",
                       "A update ok -> Update Success!",
                       "A read failed -> Read Failed!",
                       "A read ok -> Read Success!",
                       "time -> Update Success!",
                       "time -> <cleared>"};
    QTest::newRow("two meters: a write's result waits behind a failure and its repeats")
        << QStringList{"tab B",
                       "A read failed -> A: Read Failed!",
                       "B update ok -> A: Read Failed!",
                       "A read failed -> A: Read Failed!",
                       "time -> Update Success!",
                       "A read failed -> Update Success!",
                       "B read ok -> Update Success!",
                       "time -> Read Success!",
                       "time -> A: Read Failed!",
                       "B read ok -> A: Read Failed!",
                       "time -> Read Success!",
                       "time -> A: Read Failed!",
                       "time -> A: Read Failed!"};
    QTest::newRow("two meters: every write's result in turn") << QStringList{"tab B",
                                                                             "A update failed -> A: Update Failed!",
                                                                             "B update ok -> A: Update Failed!",
                                                                             "B read ok -> A: Update Failed!",
                                                                             "A update ok -> A: Update Success!",
                                                                             "time -> Update Success!",
                                                                             "time -> Read Success!",
                                                                             "time -> <cleared>"};
    QTest::newRow("two meters: another meter's read success answers its failure unseen")
        << QStringList{"tab B",
                       "A read failed -> A: Read Failed!",
                       "B read ok -> A: Read Failed!",
                       "A read ok -> Read Success!",
                       "time -> <cleared>",
                       "A read ok -> <cleared>",
                       "A read ended -> <cleared>"};
    QTest::newRow("two meters: texts follow the tab shown") << QStringList{"tab A",
                                                                           "B read failed -> B: Read Failed!",
                                                                           "time -> B: Read Failed!",
                                                                           "A read ok -> Read Success!",
                                                                           "tab B -> Read Failed!",
                                                                           "A read ok -> Read Failed!",
                                                                           "tab A -> B: Read Failed!",
                                                                           "A warning -> Warning!",
                                                                           "tab B -> A: Warning!",
                                                                           "time -> Read Failed!"};
    QTest::newRow("two meters failing: each standing failure comes back in turn")
        << QStringList{"tab A",
                       "A read failed -> Read Failed!",
                       "B read failed -> B: Read Failed!",
                       "time -> Read Failed!",
                       "time -> B: Read Failed!",
                       "A read failed -> B: Read Failed!",
                       "time -> Read Failed!",
                       "A read ok -> Read Success!",
                       "time -> B: Read Failed!",
                       "time -> B: Read Failed!"};
}

void TestStatusTextHold::rows()
{
    QFETCH(QStringList, steps);
    StatusTextHold hold(24 * 3600 * 1000); // its time runs out only at the rows' "time"
    BarRecord bar(&hold);
    QStringList seen, expected;
    for (const QString &line : qAsConst(steps)) {
        const QStringList parts = line.split(QStringLiteral(" -> "));
        step(hold, parts.at(0));
        seen << parts.at(0) + QStringLiteral(" -> ") + bar.shown();
        expected << parts.at(0) + QStringLiteral(" -> ") + parts.value(1, bar.shown());
    }
    QCOMPARE(seen, expected);
}

// A meter's standing failure, and another meter's reads succeeding faster than a text's time
// (the tab shown): the failure comes back after the first success's time, not only when the
// successes stop.
void TestStatusTextHold::successesInQuickSuccessionLetAStandingFailureBack()
{
    StatusTextHold hold(holdMs);
    BarRecord bar(&hold);
    step(hold, QStringLiteral("tab B"));
    step(hold, QStringLiteral("A read failed"));
    QCOMPARE(bar.shown(), QStringLiteral("A: Read Failed!"));
    QTest::qWait(holdMs + 100); // its time over, the failure stays
    QCOMPARE(bar.texts, QStringList{"A: Read Failed!"});
    QTimer reads;
    reads.setInterval(holdMs / 4);
    QObject::connect(&reads, &QTimer::timeout, [&] { step(hold, QStringLiteral("B read ok")); });
    step(hold, QStringLiteral("B read ok"));
    reads.start();
    QCOMPARE(bar.shown(), QStringLiteral("Read Success!"));
    QTRY_COMPARE_WITH_TIMEOUT(bar.shown(), QStringLiteral("A: Read Failed!"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(bar.shown(), QStringLiteral("Read Success!"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(bar.shown(), QStringLiteral("A: Read Failed!"), 20000);
}

// A failed save, then the periodic read's success: the failure stands its time first.
void TestStatusTextHold::failureStandsBeforeSuccessOfAnotherKind()
{
    StatusTextHold hold(holdMs);
    BarRecord bar(&hold);
    show(hold, QStringLiteral("Save Failed!"), false, QStringLiteral("Com1/7"));
    const qint64 failedAt = bar.lastPut(QStringLiteral("Save Failed!"));
    show(hold, QStringLiteral("Read Success!"), true, QStringLiteral("Com1/0"));
    show(hold, QStringLiteral("Warning!"), false); // a failure replaces a failure at once
    QCOMPARE(bar.shown(), QStringLiteral("Warning!"));
    const qint64 warnedAt = bar.lastPut(QStringLiteral("Warning!"));
    show(hold, QStringLiteral("Read Success!"), true, QStringLiteral("Com1/0"));
    QCOMPARE(bar.shown(), QStringLiteral("Warning!"));
    QTRY_COMPARE_WITH_TIMEOUT(bar.shown(), QStringLiteral("Read Success!"), 10000);
    QVERIFY(failedAt >= 0);
    const qint64 stood = bar.lastPut(QStringLiteral("Read Success!")) - warnedAt;
    QVERIFY2(stood >= holdMs, qPrintable(QString::number(stood)));
    // The success stands its own time, then the bar is empty.
    QTRY_COMPARE_WITH_TIMEOUT(bar.shown(), cleared, 10000);
    QCOMPARE(bar.texts, (QStringList{"Save Failed!", "Warning!", "Read Success!", cleared}));
}

void TestStatusTextHold::successOfItsKindAnswersFailureAtOnce()
{
    StatusTextHold hold(holdMs);
    BarRecord bar(&hold);
    show(hold, QStringLiteral("Set Time Failed!"), false, QStringLiteral("Com1/6"));
    show(hold, QStringLiteral("Set Time Success!"), true, QStringLiteral("Com1/6"));
    QCOMPARE(bar.shown(), QStringLiteral("Set Time Success!"));
    // A held success keeps the next success back, but not a failure.
    show(hold, QStringLiteral("Update Success!"), true, QStringLiteral("Com1/4"), StatusTextHold::Stand::Held);
    show(hold, QStringLiteral("Read Success!"), true, QStringLiteral("Com1/0"));
    QCOMPARE(bar.shown(), QStringLiteral("Update Success!"));
    show(hold, QStringLiteral("Read Failed!"), false, QStringLiteral("Com1/0"));
    QCOMPARE(bar.shown(), QStringLiteral("Read Failed!"));
    // A plain success gives way to the next success at once.
    show(hold, QStringLiteral("Read Success!"), true, QStringLiteral("Com1/0"));
    show(hold, QStringLiteral("Event Log Success!"), true, QStringLiteral("Com1/2"));
    QCOMPARE(bar.shown(), QStringLiteral("Event Log Success!"));
}

// A meter that stops answering: its read failure stays between its time-outs, comes back
// after the texts of other requests, and goes with the first read that succeeds.
void TestStatusTextHold::standingFailureStaysUntilItsSuccess()
{
    StatusTextHold hold(holdMs);
    BarRecord bar(&hold);
    const QString failed = QStringLiteral("Read Failed!");
    show(hold, failed, false, QStringLiteral("Com1/0"), StatusTextHold::Stand::UntilSuccess);
    QTest::qWait(3 * holdMs);
    QCOMPARE(bar.texts, QStringList{failed});

    // Another meter's read: shown at once now that the failure's time is over, and then
    // the failure is back, for its whole time again.
    show(hold, QStringLiteral("Other Success!"), true, QStringLiteral("Com2/0"));
    QCOMPARE(bar.shown(), QStringLiteral("Other Success!"));
    QTRY_COMPARE_WITH_TIMEOUT(bar.shown(), failed, 10000);
    const qint64 backAt = bar.lastPut(failed);
    show(hold, QStringLiteral("Other Success!"), true, QStringLiteral("Com2/0"));
    QCOMPARE(bar.shown(), failed);
    QTRY_COMPARE_WITH_TIMEOUT(bar.shown(), QStringLiteral("Other Success!"), 10000);
    QVERIFY(bar.lastPut(QStringLiteral("Other Success!")) - backAt >= holdMs);
    QTRY_COMPARE_WITH_TIMEOUT(bar.shown(), failed, 10000);

    // The failing meter reads again: its success replaces the failure at once, and
    // nothing brings the failure back.
    show(hold, QStringLiteral("Read Success!"), true, QStringLiteral("Com1/0"));
    QCOMPARE(bar.shown(), QStringLiteral("Read Success!"));
    QTRY_COMPARE_WITH_TIMEOUT(bar.shown(), cleared, 10000);
    QTest::qWait(2 * holdMs);
    QCOMPARE(bar.shown(), cleared);
}

QTEST_MAIN(TestStatusTextHold)
#include "tst_statustexthold.moc"
