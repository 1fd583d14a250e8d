// A LAN scan with the machine's real adapter list and the real mDNS groups,
// run inside a network namespace this test creates (a veth pair, nothing
// else), so no datagram reaches a real network. Skipped where namespaces
// cannot be created.

#include <QtTest>

class TestMdnsNetns : public QObject
{
    Q_OBJECT

private slots:
    void scanInsideNamespace();
};

void TestMdnsNetns::scanInsideNamespace()
{
    // v0 carries the scan's addresses: IPv4, a preferred IPv6 address, its
    // automatic link-local address and one held tentative by a long duplicate
    // address detection. v1 is the device.
    const QString script = QStringLiteral("set -e\n"
                                          "ip link set lo up\n"
                                          "ip link add v0 type veth peer name v1\n"
                                          "echo 100 > /proc/sys/net/ipv6/conf/v0/dad_transmits\n"
                                          "ip addr add 10.9.0.1/24 dev v0\n"
                                          "ip addr add 10.9.0.2/24 dev v1\n"
                                          "ip -6 addr add fd09::1/64 dev v0 nodad\n"
                                          "ip -6 addr add fd09::2/64 dev v1 nodad\n"
                                          "ip link set v0 up\n"
                                          "ip link set v1 up\n"
                                          "ip -6 addr add fd09::7/64 dev v0\n"
                                          "echo NETNS-READY\n"
                                          "exec \"$0\"\n");
    QProcess process;
    process.start(QStringLiteral("unshare"),
                  {QStringLiteral("--net"), QStringLiteral("--"), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                   script, QStringLiteral(QV_MDNS_NETNS_HELPER)});
    if (!process.waitForStarted(5000))
        QSKIP("unshare is not available");
    QVERIFY(process.waitForFinished(30000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    if (!out.contains(QLatin1String("NETNS-READY")))
        QSKIP(qPrintable(QStringLiteral("cannot set up a network namespace here: ") + err.trimmed()));
    QVERIFY2(process.exitCode() == 0, qPrintable(out + err));

    // Sockets for the usable addresses only.
    QVERIFY2(out.contains(QLatin1String("Local IPv4 address: 10.9.0.1\n")), qPrintable(out));
    QVERIFY2(out.contains(QLatin1String("Local IPv4 address: 10.9.0.2\n")), qPrintable(out));
    QVERIFY2(out.contains(QLatin1String("Local IPv6 address: fd09::1\n")), qPrintable(out));
    QVERIFY2(out.contains(QLatin1String("Local IPv6 address: fd09::2\n")), qPrintable(out));
    QVERIFY(!out.contains(QLatin1String("127.0.0.1")));
    QVERIFY(!out.contains(QLatin1String("fd09::7")));
    QVERIFY(!out.contains(QLatin1String("fe80")));
    QVERIFY(out.contains(QLatin1String("Opened 4 sockets for mDNS query\n")));

    // The query went out on the groups and the device's answers came back,
    // over IPv4 and IPv6, each with the device's address.
    QVERIFY2(out.contains(QLatin1String("QUERY 10.9.0.1\n")), qPrintable(out));
    QVERIFY2(out.contains(QLatin1String("ANSWER 10.9.0.2 NsMeter\n")), qPrintable(out));
    QVERIFY2(out.contains(QLatin1String("ANSWER fd09::2 NsMeter\n")), qPrintable(out));
    QVERIFY(out.contains(QLatin1String("Closed sockets\n")));
}

QTEST_GUILESS_MAIN(TestMdnsNetns)
#include "tst_mdnsnetns.moc"
