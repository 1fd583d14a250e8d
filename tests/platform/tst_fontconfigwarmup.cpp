#include "platform/FontConfigWarmUp.h"

#include <QTest>

#include <fontconfig/fontconfig.h>

// The configuration loaded on the thread is the process's own, with the system's fonts;
// with DESKTOP_STARTUP_ID set the loading is left to Qt.
class TestFontConfigWarmUp : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { qunsetenv("DESKTOP_STARTUP_ID"); }
    void loadsTheProcessConfiguration();
    void leavesItToQtWithAStartupId();
};

void TestFontConfigWarmUp::loadsTheProcessConfiguration()
{
    FontConfigWarmUp warmUp;
    QVERIFY(warmUp.start());
    QVERIFY(!warmUp.start());
    warmUp.finish();
    warmUp.finish();
    FcConfig *config = FcConfigGetCurrent();
    QVERIFY(config);
    FcFontSet *fonts = FcConfigGetFonts(config, FcSetSystem);
    QVERIFY(fonts && fonts->nfont > 0);
}

void TestFontConfigWarmUp::leavesItToQtWithAStartupId()
{
    qputenv("DESKTOP_STARTUP_ID", "launcher-1");
    FontConfigWarmUp warmUp;
    QVERIFY(!warmUp.start());
    warmUp.finish();
}

QTEST_GUILESS_MAIN(TestFontConfigWarmUp)
#include "tst_fontconfigwarmup.moc"
