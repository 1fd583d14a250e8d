/*
 * Table-driven test of the choice between Qt's own event dispatcher and the other one. Each row
 * gives an environment as plain values and the answer expected for it; the test body copies them
 * into an Environment and passes that to useQtDispatcher, setting no environment variable itself.
 */
#include "platform/EventDispatcherChoice.h"

#include <QTest>

class TestEventDispatcherChoice : public QObject
{
    Q_OBJECT

private slots:
    void useQtDispatcher_data();
    void useQtDispatcher();
};

void TestEventDispatcherChoice::useQtDispatcher_data()
{
    QTest::addColumn<bool>("noGlibSet");
    QTest::addColumn<QByteArray>("theme");
    QTest::addColumn<QByteArray>("desktop");
    QTest::addColumn<bool>("gtkInstalled");
    QTest::addColumn<bool>("qtDispatcher");
    QTest::newRow("no desktop") << false << QByteArray() << QByteArray() << true << true;
    QTest::newRow("KDE") << false << QByteArray() << QByteArray("KDE") << true << true;
    QTest::newRow("GNOME with the GTK theme") << false << QByteArray() << QByteArray("GNOME") << true << false;
    // The desktop can be a list split by colons: GNOME counts here as the second entry, and in the
    // next row xfce counts in lower case after an empty first entry.
    QTest::newRow("Ubuntu's GNOME") << false << QByteArray() << QByteArray("ubuntu:GNOME") << true << false;
    QTest::newRow("XFCE session name") << false << QByteArray() << QByteArray(":xfce") << true << false;
    QTest::newRow("GNOME without the GTK theme") << false << QByteArray() << QByteArray("GNOME") << false << true;
    QTest::newRow("GTK theme named") << false << QByteArray("gtk3") << QByteArray("KDE") << true << false;
    QTest::newRow("GNOME platform named") << false << QByteArray("qgnomeplatform") << QByteArray() << true << false;
    // A named theme outweighs the desktop: qt5ct on GNOME gives true, as gtk3 on KDE above gives
    // false.
    QTest::newRow("other theme named") << false << QByteArray("qt5ct") << QByteArray("GNOME") << true << true;
    // Without noGlibSet, an environment naming no theme and no desktop expects true, as in the
    // first row.
    QTest::newRow("user's choice") << true << QByteArray() << QByteArray() << false << false;
}

void TestEventDispatcherChoice::useQtDispatcher()
{
    QFETCH(bool, noGlibSet);
    QFETCH(QByteArray, theme);
    QFETCH(QByteArray, desktop);
    QFETCH(bool, gtkInstalled);
    QFETCH(bool, qtDispatcher);
    EventDispatcherChoice::Environment e;
    e.noGlibSet = noGlibSet;
    e.platformTheme = theme;
    e.currentDesktop = desktop;
    e.gtkThemeInstalled = gtkInstalled;
    QCOMPARE(EventDispatcherChoice::useQtDispatcher(e), qtDispatcher);
}

QTEST_GUILESS_MAIN(TestEventDispatcherChoice)
#include "tst_eventdispatcherchoice.moc"
