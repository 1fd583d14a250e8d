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

} // namespace

class TestStatusTextHold : public QObject
{
    Q_OBJECT

private slots:
    void failureStandsBeforeSuccessOfAnotherKind();
    void successOfItsKindAnswersFailureAtOnce();
    void standingFailureStaysUntilItsSuccess();
};

// A failed save, then the periodic read's success: the failure stands its time first.
void TestStatusTextHold::failureStandsBeforeSuccessOfAnotherKind()
{
    StatusTextHold hold(holdMs);
    BarRecord bar(&hold);
    hold.show(QStringLiteral("Save Failed!"), false, QStringLiteral("Com1/7"));
    const qint64 failedAt = bar.lastPut(QStringLiteral("Save Failed!"));
    hold.show(QStringLiteral("Read Success!"), true, QStringLiteral("Com1/0"));
    hold.show(QStringLiteral("Warning!"), false); // a failure replaces a failure at once
    QCOMPARE(bar.shown(), QStringLiteral("Warning!"));
    const qint64 warnedAt = bar.lastPut(QStringLiteral("Warning!"));
    hold.show(QStringLiteral("Read Success!"), true, QStringLiteral("Com1/0"));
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
    hold.show(QStringLiteral("Set Time Failed!"), false, QStringLiteral("Com1/6"));
    hold.show(QStringLiteral("Set Time Success!"), true, QStringLiteral("Com1/6"));
    QCOMPARE(bar.shown(), QStringLiteral("Set Time Success!"));
    // A held success keeps the next success back, but not a failure.
    hold.show(QStringLiteral("Update Success!"), true, QStringLiteral("Com1/4"), StatusTextHold::Stand::Held);
    hold.show(QStringLiteral("Read Success!"), true, QStringLiteral("Com1/0"));
    QCOMPARE(bar.shown(), QStringLiteral("Update Success!"));
    hold.show(QStringLiteral("Read Failed!"), false, QStringLiteral("Com1/0"));
    QCOMPARE(bar.shown(), QStringLiteral("Read Failed!"));
    // A plain success gives way to the next success at once.
    hold.show(QStringLiteral("Read Success!"), true, QStringLiteral("Com1/0"));
    hold.show(QStringLiteral("Event Log Success!"), true, QStringLiteral("Com1/2"));
    QCOMPARE(bar.shown(), QStringLiteral("Event Log Success!"));
}

// A meter that stops answering: its read failure stays between its time-outs, comes back
// after the texts of other requests, and goes with the first read that succeeds.
void TestStatusTextHold::standingFailureStaysUntilItsSuccess()
{
    StatusTextHold hold(holdMs);
    BarRecord bar(&hold);
    const QString failed = QStringLiteral("Read Failed!");
    hold.show(failed, false, QStringLiteral("Com1/0"), StatusTextHold::Stand::UntilSuccess);
    QTest::qWait(3 * holdMs);
    QCOMPARE(bar.texts, QStringList{failed});

    // Another meter's read: shown at once now that the failure's time is over, and then
    // the failure is back, for its whole time again.
    hold.show(QStringLiteral("Other Success!"), true, QStringLiteral("Com2/0"));
    QCOMPARE(bar.shown(), QStringLiteral("Other Success!"));
    QTRY_COMPARE_WITH_TIMEOUT(bar.shown(), failed, 10000);
    const qint64 backAt = bar.lastPut(failed);
    hold.show(QStringLiteral("Other Success!"), true, QStringLiteral("Com2/0"));
    QCOMPARE(bar.shown(), failed);
    QTRY_COMPARE_WITH_TIMEOUT(bar.shown(), QStringLiteral("Other Success!"), 10000);
    QVERIFY(bar.lastPut(QStringLiteral("Other Success!")) - backAt >= holdMs);
    QTRY_COMPARE_WITH_TIMEOUT(bar.shown(), failed, 10000);

    // The failing meter reads again: its success replaces the failure at once, and
    // nothing brings the failure back.
    hold.show(QStringLiteral("Read Success!"), true, QStringLiteral("Com1/0"));
    QCOMPARE(bar.shown(), QStringLiteral("Read Success!"));
    QTRY_COMPARE_WITH_TIMEOUT(bar.shown(), cleared, 10000);
    QTest::qWait(2 * holdMs);
    QCOMPARE(bar.shown(), cleared);
}

QTEST_MAIN(TestStatusTextHold)
#include "tst_statustexthold.moc"
