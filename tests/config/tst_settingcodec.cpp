#include "config/SettingCodec.h"

#include <QtTest>

class TestSettingCodec : public QObject
{
    Q_OBJECT

private slots:
    void textToCode_data();
    void textToCode();
    void codeToText_data();
    void codeToText();
    void roundTrip();
    void knownModelTexts();
    void normalizeIpAddress_data();
    void normalizeIpAddress();
};

void TestSettingCodec::textToCode_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::newRow("model X") << "model"
                             << "VANTRELXV3" << 0;
    QTest::newRow("model M") << "model"
                             << "VANTRELMV4" << 1;
    QTest::newRow("model EV") << "model"
                              << "OVRIDCEV" << 2;
    QTest::newRow("model AUTO") << "model"
                                << "AUTO" << 3;
    QTest::newRow("model lower") << "model"
                                 << "vantrelxv3" << 3;
    // As the Parse folders spell the families.
    QTest::newRow("model X folder") << "model"
                                    << "VantrelXV3" << 0;
    QTest::newRow("model M folder") << "model"
                                    << "VantrelMV4" << 1;
    QTest::newRow("model EV folder") << "model"
                                     << "OvriDCEV" << 2;
    QTest::newRow("model empty") << "model"
                                 << "" << 3;
    QTest::newRow("model blank") << "model"
                                 << " VANTRELXV3" << 3;
    QTest::newRow("way RTU") << "way"
                             << "MODBUS_RTU" << 0;
    QTest::newRow("way TCP") << "way"
                             << "MODBUS_TCP" << 1;
    QTest::newRow("way lower") << "way"
                               << "modbus_rtu" << 1;
    QTest::newRow("way empty") << "way"
                               << "" << 1;
    QTest::newRow("parity NONE1") << "parity"
                                  << "NONE1" << 0;
    QTest::newRow("parity NONE2") << "parity"
                                  << "NONE2" << 1;
    QTest::newRow("parity ODD") << "parity"
                                << "ODD" << 2;
    QTest::newRow("parity EVEN") << "parity"
                                 << "EVEN" << 3;
    QTest::newRow("parity other") << "parity"
                                  << "MARK" << 3;
}

void TestSettingCodec::textToCode()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(int, code);
    const SettingCodec c;
    const int got = kind == "model" ? c.modelFromText(text)
        : kind == "way"             ? c.connectWayFromText(text)
                                    : c.parityFromText(text);
    QCOMPARE(got, code);
}

void TestSettingCodec::codeToText_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text"); // empty: JSON null and empty text
    QTest::newRow("model 0") << "model" << 0 << "VANTRELXV3";
    QTest::newRow("model 3") << "model" << 3 << "AUTO";
    QTest::newRow("model 4") << "model" << 4 << "";
    QTest::newRow("model -1") << "model" << -1 << "";
    QTest::newRow("way 1") << "way" << 1 << "MODBUS_TCP";
    QTest::newRow("way 2") << "way" << 2 << "";
    QTest::newRow("parity 2") << "parity" << 2 << "ODD";
    QTest::newRow("parity 4") << "parity" << 4 << "";
}

void TestSettingCodec::codeToText()
{
    QFETCH(QString, kind);
    QFETCH(int, code);
    QFETCH(QString, text);
    const SettingCodec c;
    const QJsonValue json = kind == "model" ? c.modelToJson(code)
        : kind == "way"                     ? c.connectWayToJson(code)
                                            : c.parityToJson(code);
    if (text.isEmpty())
        QVERIFY(json.isNull());
    else
        QCOMPARE(json.toString(), text);
    if (kind == "model")
        QCOMPARE(c.modelToText(code), text);
    if (kind == "way")
        QCOMPARE(c.connectWayToText(code), text);
}

void TestSettingCodec::roundTrip()
{
    const SettingCodec c;
    for (int code = 0; code < 4; ++code) {
        QCOMPARE(c.modelFromText(c.modelToText(code)), code);
        QCOMPARE(c.modelFromText(c.modelToJson(code).toString()), code);
        QCOMPARE(c.parityFromText(c.parityToJson(code).toString()), code);
    }
    for (int code = 0; code < 2; ++code)
        QCOMPARE(c.connectWayFromText(c.connectWayToText(code)), code);
}

// A model text is one of the codes' texts or a Parse folder's name; any other is no model.
void TestSettingCodec::knownModelTexts()
{
    const SettingCodec c;
    for (const char *known : {"VANTRELXV3", "VANTRELMV4", "OVRIDCEV", "AUTO", "VantrelXV3", "VantrelMV4", "OvriDCEV"})
        QVERIFY2(c.isModelText(QString::fromLatin1(known)), known);
    for (const char *unknown : {"VANTRELZV9", "vantrelxv3", "", " AUTO", "Auto", "OvriDC EV"})
        QVERIFY2(!c.isModelText(QString::fromLatin1(unknown)), unknown);
}

void TestSettingCodec::normalizeIpAddress_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("zeros") << "192.000.002.010"
                           << "192.0.2.10";
    QTest::newRow("mixed") << "198.051.100.007"
                           << "198.51.100.7";
    QTest::newRow("all zero") << "0.0.0.0"
                              << "0.0.0.0";
    QTest::newRow("unchanged") << "192.0.2.100"
                               << "192.0.2.100";
    QTest::newRow("double zero") << "00"
                                 << "0";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("not an address") << "host-007"
                                    << "host-7";
}

void TestSettingCodec::normalizeIpAddress()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(SettingCodec().normalizeIpAddress(in), out);
}

QTEST_GUILESS_MAIN(TestSettingCodec)
#include "tst_settingcodec.moc"
