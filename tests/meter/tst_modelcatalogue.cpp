#include "meter/Meter.h"
#include "meter/ModelCatalogue.h"
#include "models/ovridcev/OvriDCEVFamily.h"
#include "models/vantrelm/VantrelMFamily.h"
#include "models/vantrelx/VantrelXFamily.h"

#include <QtTest>

#include <set>
#include <tuple>

class TestModelCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void layoutFollowsCombinations();
    void checkModelCode_data();
    void checkModelCode();
    void checkFirmwareVersion_data();
    void checkFirmwareVersion();
};

namespace {

using Combination = std::tuple<int, int, int, int, int>; // family, edition, variant, mounting, input

std::set<Combination> expectedCombinations()
{
    std::set<Combination> c;
    for (int v : {0, 1, 2})
        for (int m : {1, 2})
            for (int i : {1, 2, 3})
                c.insert({0, 0, v, m, i});
    for (int m : {1, 2})
        c.insert({0, 1, 0, m, 0});
    for (int v : {3, 4, 5, 6})
        for (int m : {1, 2})
            for (int i : {4, 5})
                c.insert({0, 2, v, m, i});
    for (int m : {1, 2})
        c.insert({0, 2, 7, m, 4});
    for (int v : {8, 9})
        for (int m : {1, 2})
            for (int i : {1, 2})
                c.insert({1, 0, v, m, i});
    c.insert({2, 0, 0, 1, 5});
    return c;
}

// The first catalogue code of a family.
QString codeOfFamily(int family)
{
    for (auto it = modelCatalogue.constBegin(); it != modelCatalogue.constEnd(); ++it) {
        if (it.value().family == family)
            return it.key();
    }
    return QString();
}

} // namespace

void TestModelCatalogue::layoutFollowsCombinations()
{
    QCOMPARE(modelCatalogue.size(), 47);
    std::set<Combination> got;
    QSet<QString> names;
    for (auto it = modelCatalogue.constBegin(); it != modelCatalogue.constEnd(); ++it) {
        const ModelInfo &m = it.value();
        QCOMPARE(it.key().size(), 4);
        QVERIFY(!m.displayName.isEmpty());
        QVERIFY2(!m.displayName.contains(QLatin1Char(' ')), qPrintable(m.displayName));
        names.insert(m.displayName);
        got.insert({m.family, m.edition, m.variant, m.mounting, m.input});
    }
    QCOMPARE(names.size(), 47);
    QVERIFY(got == expectedCombinations());
    QCOMPARE(vantrelXV3MinimumVersion, QStringLiteral("6.06"));
    QCOMPARE(vantrelMV4MinimumVersion, QStringLiteral("6.13"));
    QCOMPARE(ovriDCEVMinimumVersion, QStringLiteral("1.01"));
}

void TestModelCatalogue::checkModelCode_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    const QString x = codeOfFamily(0);
    const QString m = codeOfFamily(1);
    const QString e = codeOfFamily(2);
    QTest::newRow("family 0 accepted") << 0 << x << 0 << QString();
    QTest::newRow("family 1 accepted") << 1 << m << 0 << QString();
    QTest::newRow("family 2 accepted") << 2 << e << 0 << QString();
    QTest::newRow("family 1 code for family 0") << 0 << m << 1 << "Unmatched With Selected Model!";
    QTest::newRow("automatic matches no family") << 3 << x << 1 << "Unmatched With Selected Model!";
    QTest::newRow("unknown") << 0 << "ZZZZ" << 1 << "Unkown Meter Model ZZZZ!";
    QTest::newRow("letter case differs") << 0 << x.toLower() << 1 << "Unkown Meter Model " + x.toLower() + "!";
    QTest::newRow("empty") << 0 << "" << 1 << "Unkown Meter Model !";
}

void TestModelCatalogue::checkModelCode()
{
    QFETCH(int, model);
    QFETCH(QString, code);
    QFETCH(int, result);
    QFETCH(QString, message);
    Meter meter;
    meter.setModel(model);
    const ReturnMsg r = meter.checkModelCode(code);
    QCOMPARE(r.code, result);
    QCOMPARE(r.message, message);
    QCOMPARE(meter.modelInfo(), result == 0 ? modelCatalogue.value(code) : ModelInfo());
}

void TestModelCatalogue::checkFirmwareVersion_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("message"); // empty: accepted
    const QString head = QStringLiteral("Your system version is %1, please upgrade to a version above ");
    QTest::newRow("0 minimum") << 0 << "6.06" << QString();
    QTest::newRow("0 below") << 0 << "6.05" << head.arg("6.05") + "6.06 or use Quorvane!";
    QTest::newRow("0 text order 6.1") << 0 << "6.1" << QString();
    QTest::newRow("0 two digits") << 0 << "10.00" << head.arg("10.00") + "6.06 or use Quorvane!";
    QTest::newRow("0 empty") << 0 << "" << head.arg("") + "6.06 or use Quorvane!";
    QTest::newRow("1 minimum") << 1 << "6.13" << QString();
    QTest::newRow("1 below") << 1 << "6.12" << head.arg("6.12") + "6.13!";
    QTest::newRow("2 minimum") << 2 << "1.01" << QString();
    QTest::newRow("2 below") << 2 << "1.00" << head.arg("1.00") + "1.01!";
    QTest::newRow("2 above") << 2 << "2.00" << QString();
    QTest::newRow("automatic any") << 3 << "0.01" << QString();
    QTest::newRow("other model any") << 7 << "" << QString();
}

void TestModelCatalogue::checkFirmwareVersion()
{
    QFETCH(int, model);
    QFETCH(QString, version);
    QFETCH(QString, message);
    Meter meter;
    meter.setModel(model);
    meter.checkFirmwareVersion(QStringLiteral("9.99")); // a version accepted before stays on refusal
    const QString before = meter.firmwareVersion();
    const ReturnMsg r = meter.checkFirmwareVersion(version);
    QCOMPARE(r.code, message.isEmpty() ? 0 : 1);
    QCOMPARE(r.message, message);
    QCOMPARE(meter.firmwareVersion(), message.isEmpty() ? version : before);
}

QTEST_GUILESS_MAIN(TestModelCatalogue)
#include "tst_modelcatalogue.moc"
