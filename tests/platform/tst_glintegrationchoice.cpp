/*
 * Checks that GlIntegrationChoice::apply sets QT_XCB_GL_INTEGRATION to "none" and returns true
 * when the variable is unset, and otherwise returns false and leaves its value alone.
 */
#include "platform/GlIntegrationChoice.h"

#include <QTest>

class TestGlIntegrationChoice : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { qunsetenv("QT_XCB_GL_INTEGRATION"); }
    void asksForNoOpenGlWhenUnset();
    void keepsTheUsersChoice();
};

void TestGlIntegrationChoice::asksForNoOpenGlWhenUnset()
{
    qunsetenv("QT_XCB_GL_INTEGRATION");
    QVERIFY(GlIntegrationChoice::apply());
    QCOMPARE(qgetenv("QT_XCB_GL_INTEGRATION"), QByteArray("none"));
}

void TestGlIntegrationChoice::keepsTheUsersChoice()
{
    // A variable set to the empty string counts as a choice too, unlike an unset one.
    for (const QByteArray &choice : {QByteArray("xcb_glx"), QByteArray("")}) {
        qputenv("QT_XCB_GL_INTEGRATION", choice);
        QVERIFY(!GlIntegrationChoice::apply());
        QCOMPARE(qgetenv("QT_XCB_GL_INTEGRATION"), choice);
    }
}

QTEST_GUILESS_MAIN(TestGlIntegrationChoice)
#include "tst_glintegrationchoice.moc"
