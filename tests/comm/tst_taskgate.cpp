#include "comm/TaskGate.h"

#include <QtTest>

// When a running task of a link may still send: a page's read sends nothing once its page
// is left, whether or not a block of it failed and its wait was served; a read that runs to
// its end once asked for (the event log) sends on.
class TestTaskGate : public QObject
{
    Q_OBJECT

private slots:
    void leftTaskSendsNoMore_data();
    void leftTaskSendsNoMore();
};

void TestTaskGate::leftTaskSendsNoMore_data()
{
    QTest::addColumn<bool>("onLeave");
    QTest::addColumn<bool>("owesWait"); // the line still owes a failure's wait
    QTest::addColumn<bool>("sendsNoMore");
    QTest::addColumn<bool>("requestUnwanted");
    QTest::newRow("page read, failure's wait served") << true << false << true << true;
    QTest::newRow("page read, in a failure's wait") << true << true << true << true;
    QTest::newRow("event log, nothing failed") << false << false << false << false;
    QTest::newRow("event log, in a failure's wait") << false << true << true << false;
}

void TestTaskGate::leftTaskSendsNoMore()
{
    QFETCH(bool, onLeave);
    QFETCH(bool, owesWait);
    QFETCH(bool, sendsNoMore);
    QFETCH(bool, requestUnwanted);
    TaskGate gate;
    gate.claim();
    TaskGate::Ends ends;
    ends.onLeave = onLeave;
    ends.unrun = onLeave;
    gate.begin(ends);
    QVERIFY(!gate.sendsNoMore(owesWait, false));
    QVERIFY(!gate.requestUnwanted());
    gate.abandon();
    QCOMPARE(gate.sendsNoMore(owesWait, false), sendsNoMore);
    QCOMPARE(gate.requestUnwanted(), requestUnwanted);
    QVERIFY(gate.left());
}

QTEST_GUILESS_MAIN(TestTaskGate)
#include "tst_taskgate.moc"
