/*
 * Checks when TZ is pinned to the system's zone file, and that pinning shifts no local time. The
 * rule itself, pinnedValue, is tried as a table with the value of TZ and the file's existence
 * passed in; an empty result means nothing is pinned. The other tests change the TZ of the process
 * itself, so they note its state first and put it back at their end.
 */
#include "platform/LocalTimeZone.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTest>
#include <QTimeZone>

#include <cstdlib>

class TestLocalTimeZone : public QObject
{
    Q_OBJECT

private slots:
    void pinnedValue_data();
    void pinnedValue();
    void pinningKeepsEveryLocalTime();
    void userChoiceStays();
};

void TestLocalTimeZone::pinnedValue_data()
{
    QTest::addColumn<QByteArray>("tz");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QByteArray>("pinned");
    QTest::newRow("unset") << QByteArray() << true << QByteArray(":/etc/localtime");
    QTest::newRow("unset, no zone file") << QByteArray() << false << QByteArray();
    // QByteArray("") is empty but not null, which alone sets this row apart from "unset", where
    // the null array stands for a missing TZ.
    QTest::newRow("empty means UTC") << QByteArray("") << true << QByteArray();
    QTest::newRow("user's zone") << QByteArray("Europe/Berlin") << true << QByteArray();
    QTest::newRow("user's file") << QByteArray(":/etc/localtime") << true << QByteArray();
}

void TestLocalTimeZone::pinnedValue()
{
    QFETCH(QByteArray, tz);
    QFETCH(bool, fileExists);
    QFETCH(QByteArray, pinned);
    QCOMPARE(LocalTimeZone::pinnedValue(tz, fileExists), pinned);
}

// Every local time of a year (both sides of any daylight-saving change) reads the same with
// the zone pinned as with TZ unset, and Qt names the same system zone.
void TestLocalTimeZone::pinningKeepsEveryLocalTime()
{
    if (!QFileInfo::exists(QString::fromLatin1(LocalTimeZone::systemZoneFile)))
        QSKIP("this system has no zone file");
    const QByteArray saved = qgetenv("TZ");
    // Kept apart from the value because restoring an unset TZ with qputenv would leave it set and
    // empty, which means UTC.
    const bool wasSet = qEnvironmentVariableIsSet("TZ");
    qunsetenv("TZ");
    auto localTimes = []() {
        QStringList texts;
        const qint64 start = QDateTime(QDate(2026, 1, 1), QTime(0, 30), Qt::UTC).toSecsSinceEpoch();
        // The odd 17 seconds move the samples 68 seconds later each day, so over the 366 days they
        // drift through the times of day instead of repeating the same four. The offset added to
        // each text tells apart the two passes of an hour repeated when daylight saving ends.
        for (qint64 s = start; s < start + 366 * 86400; s += 6 * 3600 + 17)
            texts << QDateTime::fromSecsSinceEpoch(s, Qt::LocalTime).toString(Qt::ISODate)
                    + QString::number(QDateTime::fromSecsSinceEpoch(s).offsetFromUtc());
        return texts;
    };
    // Both reference values have to be read before pinSystemZone sets TZ.
    const QStringList unpinned = localTimes();
    const QByteArray unpinnedZone = QTimeZone::systemTimeZoneId();

    QVERIFY(LocalTimeZone::pinSystemZone());
    QCOMPARE(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    QCOMPARE(localTimes(), unpinned);
    QCOMPARE(QTimeZone::systemTimeZoneId(), unpinnedZone);
    // Pinned once: a second call finds TZ set and leaves it.
    QVERIFY(!LocalTimeZone::pinSystemZone());

    if (wasSet)
        qputenv("TZ", saved);
    else
        qunsetenv("TZ");
}

void TestLocalTimeZone::userChoiceStays()
{
    const QByteArray saved = qgetenv("TZ");
    const bool wasSet = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "Asia/Tokyo");
    QVERIFY(!LocalTimeZone::pinSystemZone());
    QCOMPARE(qgetenv("TZ"), QByteArray("Asia/Tokyo"));
    if (wasSet)
        qputenv("TZ", saved);
    else
        qunsetenv("TZ");
}

QTEST_GUILESS_MAIN(TestLocalTimeZone)
#include "tst_localtimezone.moc"
