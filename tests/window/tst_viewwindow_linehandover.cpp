#include "comm/RequestWorker.h"
#include "support/MeterWindowFixture.h"
#include "support/TestWorkFolder.h"
#include "widgets/ViewMsgBox.h"
#include "window/ViewWindow.h"

#include <QLabel>
#include <QtTest>

#include <memory>

// A serial meter's window when the firmware update takes its line: it reads no more, and
// says why on its tab, instead of failing a read at every scan.
class TestViewWindowLineHandOver : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void windowGivenUpReadsNoMore();

private:
    std::unique_ptr<TestWorkFolder> folder;
    std::unique_ptr<MeterWindowFixture> meter;
};

void TestViewWindowLineHandOver::init()
{
    folder.reset(new TestWorkFolder);
    QVERIFY(folder->activate());
    MeterWindowFixture::Options options;
    options.rtu = true;
    meter.reset(new MeterWindowFixture(*folder, options));
    QVERIFY2(meter->start(), qPrintable(meter->errorText()));
    QVERIFY2(meter->openPage(QStringLiteral("Real-Time Metering")), qPrintable(meter->errorText()));
}

void TestViewWindowLineHandOver::cleanup()
{
    meter.reset();
    folder.reset();
}

void TestViewWindowLineHandOver::windowGivenUpReadsNoMore()
{
    ViewWindow *window = meter->window();
    QVERIFY(window->isPeriodicReadRunning());
    QCOMPARE(meter->worker()->serialMeterKeys(), QVector<SortString>({SortString("Com7")}));
    // As the main window does at a firmware Connect: the window first, then the line.
    window->giveLineToFirmwareUpdate();
    meter->worker()->handSerialPortsToBootLoader();
    QVERIFY(!window->isPeriodicReadRunning());
    // A read that was under way ends failed on the closed line: its result starts nothing.
    window->showReadResult(1);
    QVERIFY(!window->isPeriodicReadRunning());
    window->startPeriodicRead();
    QVERIFY(!window->isPeriodicReadRunning());
    ViewMsgBox *box = window->messageBox();
    QVERIFY(box && box->isVisible());
    QCOMPARE(box->findChild<QLabel *>(QStringLiteral("msg_label"))->text(),
             QString::fromLatin1(ViewWindow::lineHandedOverText));
}

QTEST_MAIN(TestViewWindowLineHandOver)
#include "tst_viewwindow_linehandover.moc"
