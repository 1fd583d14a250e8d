// The simulated meter looks like a commissioned meter: its identity registers name the
// model it serves, the I/O modules its status word reports are the ones whose model
// registers it fills, its commissioning settings hold values an engineer would find on
// a real meter, its clear commands clear what they name and a data-log settings write
// gives the record size and maximum records the meter computes. Read over Modbus from
// the simulator, decoded by the program's translator and checked against the family's
// Parse JSON, model catalogue and page model.
#include "comm/Translator.h"
#include "meter/FamilyDescriptor.h"
#include "meter/ModelCatalogue.h"
#include "meter/RegisterKeys.h"
#include "pages/CommonOrganizer.h"
#include "view/CommonRestrictor.h"
#include "pages/DataType.h"
#include "support/ServedMeter.h"
#include "support/TestWorkFolder.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTime>
#include <QtTest>

#include <memory>
#include <modbus.h>

namespace {

// The six module slots in the order of their status bits.
const char *const moduleSlots[] = {"IO11", "IO21", "IO31", "IO12", "IO22", "IO32"};

// A reading as a number; a maximum demand with its time ("0.708 * 2023-07-18 12:34:56")
// by its value.
double numberOf(const QVariant &v) { return v.toString().section(QLatin1Char(' '), 0, 0).toDouble(); }

bool isVersion(const QString &text)
{
    return QRegularExpression(QStringLiteral("^\\d\\.\\d\\d$")).match(text).hasMatch();
}

// A date text "2023-03-15" as a date; invalid for anything else.
QDate dateOf(const QString &text) { return QDate::fromString(text, QStringLiteral("yyyy-MM-dd")); }

// The first entry of the catalogue whose parameter starts at the address; null for none.
const ParaCatalogueEntry *catalogueEntry(const ParaSelectDefinition &selection, int address)
{
    for (const ParaCatalogueClass &c : selection.catalogue) {
        for (const ParaCatalogueEntry &e : c.entries) {
            if (e.startAddress == address)
                return &e;
        }
    }
    return nullptr;
}

} // namespace

class TestSimulatorCommissioned : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void identityNamesTheModel_data();
    void identityNamesTheModel();
    void modulesAgreeWithStatus_data();
    void modulesAgreeWithStatus();
    void modulesSetAsFitted_data();
    void modulesSetAsFitted();
    void extremesContainTheDay_data();
    void extremesContainTheDay();
    void noBitFieldHoldsFiller_data();
    void noBitFieldHoldsFiller();
    void touDemandsInTheirTariffs_data();
    void touDemandsInTheirTariffs();
    void demandsTurnOnTheDeviceClock();
    void commissionedValues_data();
    void commissionedValues();
    void resetCommands_data();
    void resetCommands();
    void dataLogsRecordUpToTheClock();
    void commissionedSettings_data();
    void commissionedSettings();
    void touCalendar_data();
    void touCalendar();
    void customReadSlots_data();
    void customReadSlots();
    void clearCommands_data();
    void clearCommands();
    void extremesHoldThePresentDemand_data();
    void extremesHoldThePresentDemand();
    void dataLogSettingsWrite_data();
    void dataLogSettingsWrite();

private:
    // A simulated meter of the row's family, firmware and model; a new one for every
    // row, since some rows clear what it holds.
    bool open(ServedMeter &s, int family, const QString &firmware, const QString &model = QString());
    // The key's value as decoded; invalid for a key the map lacks or a failed read.
    QVariant value(ServedMeter &s, const QString &key);
    QString text(ServedMeter &s, const QString &key) { return value(s, key).toString(); }
    int integer(ServedMeter &s, const QString &key) { return value(s, key).toInt(); }
    // Writes the command word to the key's register, as a clear button does.
    bool command(ServedMeter &s, const QString &key, quint16 word);
    void addFamilies(bool withOvriDc);
    // Whether the module slot ("IO11" ... "IO32") is fitted, as the status word says; an
    // empty name (a key of no module) counts as fitted.
    bool slotFitted(ServedMeter &s, const QString &slot);
    // A time text of the translator ("2023-07-18 00:26:00", "23-07-18 12:34:56") as a time.
    static QDateTime timeOf(const QString &text);

    std::unique_ptr<TestWorkFolder> m_folder;
    Translator m_translator;
};

void TestSimulatorCommissioned::initTestCase()
{
    m_folder.reset(new TestWorkFolder);
    QVERIFY(m_folder->activate());
}

bool TestSimulatorCommissioned::open(ServedMeter &s, int family, const QString &firmware, const QString &model)
{
    if (!s.open(family, firmware, model)) {
        qWarning("%s", qPrintable(s.error));
        return false;
    }
    return true;
}

QVariant TestSimulatorCommissioned::value(ServedMeter &s, const QString &key)
{
    const RegisterDefinition d = s.definition(key);
    if (d.count <= 0 || d.readFunctionCode != 3)
        return QVariant();
    const QVector<quint16> w = s.words(d.address, d.count);
    if (w.isEmpty())
        return QVariant();
    return m_translator.decodeRegisters(w.constData(), d.count, d.dataType, 999);
}

bool TestSimulatorCommissioned::command(ServedMeter &s, const QString &key, quint16 word)
{
    const RegisterDefinition d = s.definition(key);
    return d.count == 1 && s.writeWords(d.address, {word});
}

void TestSimulatorCommissioned::addFamilies(bool withOvriDc)
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("firmware");
    QTest::newRow("VantrelX 6.08") << 0 << QStringLiteral("6.08");
    QTest::newRow("VantrelX 6.15") << 0 << QStringLiteral("6.15");
    QTest::newRow("VantrelM 6.15") << 1 << QStringLiteral("6.15");
    if (withOvriDc)
        QTest::newRow("OvriDC EV") << 2 << QString();
}

void TestSimulatorCommissioned::identityNamesTheModel_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QString>("model");
    QTest::newRow("VantrelX A011 6.15") << 0 << "6.15"
                                        << "A011";
    QTest::newRow("VantrelX A111 6.08") << 0 << "6.08"
                                        << "A111";
    QTest::newRow("VantrelX C425 6.13") << 0 << "6.13"
                                        << "C425";
    QTest::newRow("VantrelM M911 6.15") << 1 << "6.15"
                                        << "M911";
    QTest::newRow("VantrelM M822 6.15") << 1 << "6.15"
                                        << "M822";
    QTest::newRow("OvriDC EV E015") << 2 << ""
                                    << "E015";
}

// Model name, hardware version and release date are filled and agree with the model the
// meter reports at connect; the release date lies before the meter's clock. An OvriDC EV
// meter reports its types (one function, one voltage input, the current input of its
// catalogue entry, power supply 0) and a MAC address.
void TestSimulatorCommissioned::identityNamesTheModel()
{
    QFETCH(int, family);
    QFETCH(QString, firmware);
    QFETCH(QString, model);
    ServedMeter s;
    QVERIFY(open(s, family, firmware, model));
    QVERIFY(modelCatalogue.contains(model));
    const ModelInfo info = modelCatalogue.value(model);
    const QString hardware = text(s, "HARDWARE_VERSION"), release = text(s, "RELEASE_DATE");
    QVERIFY2(isVersion(hardware), qPrintable(hardware));
    const QDate date = dateOf(release);
    QVERIFY2(date.isValid() && date < QDate(2023, 7, 18), qPrintable(release));
    QVERIFY(dateOf(text(s, "METER_TIME").left(10)) >= QDate(2023, 7, 18));
    if (family == 2) {
        QVERIFY2(text(s, "SERIAL_NUMBER").startsWith(model), qPrintable(text(s, "SERIAL_NUMBER")));
        const QString mac = text(s, "MAC_ADDRESS");
        QVERIFY2(QRegularExpression(QStringLiteral("^([0-9A-F]{2}:){5}[0-9A-F]{2}$")).match(mac).hasMatch(),
                 qPrintable(mac));
        const QVector<int> types = {integer(s, "FUNCTION_TYPE"), integer(s, "VOLT_IN_TYPE"),
                                    integer(s, "CURRENT_IN_TYPE"), integer(s, "POWER_SUPPLY_TYPE")};
        QCOMPARE(types, (QVector<int>{1, 1, info.input, 0})); // the standard auxiliary supply
        return;
    }
    QCOMPARE(text(s, "MODEL_INITIAL"), model);
    QCOMPARE(text(s, "MODEL_NAME"), info.displayName);
    QCOMPARE(text(s, "FIRMWARE_VERSION"), firmware);
    const QString boot = text(s, "BOOT_VERSION");
    QVERIFY2(QRegularExpression(QStringLiteral("^V\\d\\.\\d{3}$")).match(boot).hasMatch(), qPrintable(boot));
}

void TestSimulatorCommissioned::modulesAgreeWithStatus_data() { addFamilies(false); }

// A module slot whose status bit is set holds a module of its kind (MDX-IO1 in IO11 and
// IO12, analog modules in the others) with its hardware and software versions; every
// other slot is empty and reads "N/A". The status word has no bits beyond the six slots.
void TestSimulatorCommissioned::modulesAgreeWithStatus()
{
    QFETCH(int, family);
    QFETCH(QString, firmware);
    ServedMeter s;
    QVERIFY(open(s, family, firmware));
    const RegisterDefinition status = s.definition("IO11_STATUS");
    QCOMPARE(status.count, 1);
    const QVector<quint16> word = s.words(status.address, 1);
    QCOMPARE(word.size(), 1);
    QCOMPARE(word[0] & ~0x3F, 0);
    int fitted = 0;
    for (int bit = 0; bit < 6; ++bit) {
        const QString slot = QLatin1String(moduleSlots[bit]);
        const QString model = text(s, slot + "_MODEL");
        const QString hardware = text(s, slot + "_HARDWARE"), software = text(s, slot + "_SOFTWARE");
        const QString row = slot
            + QStringLiteral(": model %1, hardware %2, software %3").arg(model, hardware, software);
        if (word[0] & (1 << bit)) {
            ++fitted;
            const QJsonObject models =
                s.parse.value(slot + "_MODEL").toObject().value(QLatin1String("stringToStringTable")).toObject();
            QVERIFY2(models.contains(model) && model != QLatin1String("N/A"), qPrintable(row));
            // The slot's kind of module: an MDX-IO1 in IO11, analog modules in IO21 and IO31.
            const QString name = models.value(model).toString();
            QVERIFY2(slot.at(2) == QLatin1Char('1') ? name == QLatin1String("MDX-IO1")
                                                    : name.startsWith(QLatin1String("Analog")),
                     qPrintable(row + QStringLiteral(", named ") + name));
            QVERIFY2(isVersion(hardware) && isVersion(software), qPrintable(row));
        } else {
            QVERIFY2(model == QLatin1String("N/A") && hardware == QLatin1String("N/A")
                         && software == QLatin1String("N/A"),
                     qPrintable(row));
        }
    }
    QVERIFY(fitted >= 2);
}

bool TestSimulatorCommissioned::slotFitted(ServedMeter &s, const QString &slot)
{
    if (slot.isEmpty())
        return true;
    const RegisterDefinition status = s.definition("IO11_STATUS");
    const QVector<quint16> word = s.words(status.address, 1);
    for (int bit = 0; bit < 6; ++bit) {
        if (slot == QLatin1String(moduleSlots[bit]))
            return !word.isEmpty() && (word[0] & (1 << bit)) != 0;
    }
    return true;
}

QDateTime TestSimulatorCommissioned::timeOf(const QString &text)
{
    const QString t = text.section(QLatin1Char(','), 0, 0).trimmed();
    QDateTime d = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!d.isValid()) {
        d = QDateTime::fromString(t.left(17), QStringLiteral("yy-MM-dd HH:mm:ss"));
        if (d.isValid() && d.date().year() < 2000)
            d = d.addYears(100);
    }
    d.setTimeSpec(Qt::UTC);
    return d;
}

void TestSimulatorCommissioned::modulesSetAsFitted_data() { addFamilies(false); }

// Each fitted analog module reports a code whose ranges the program knows, and its AO or AI
// type is one of them; an empty slot holds no settings (every one 0); an alarm is routed
// only to an output of a fitted module that is set to switch alarms.
void TestSimulatorCommissioned::modulesSetAsFitted()
{
    QFETCH(int, family);
    QFETCH(QString, firmware);
    ServedMeter s;
    QVERIFY(open(s, family, firmware));
    std::unique_ptr<CommonRestrictor> restrictor(FamilyRegistry::find(family)->createRestrictor());
    RestrictionValues values = restrictor->values();
    for (const char *slot : moduleSlots)
        values.watched[RegisterKeys::id(family, QLatin1String(slot) + "_MODEL")] = text(s,
                                                                                        QLatin1String(slot) + "_MODEL");
    restrictor->setValues(values);
    int analog = 0;
    for (const char *slotName : moduleSlots) {
        const QString slot = QLatin1String(slotName);
        const QString typeKey = slot + (slot.at(2) == QLatin1Char('2') ? "_AO_TYPE" : "_AI_TYPE");
        if (!slotFitted(s, slot) || slot.at(2) == QLatin1Char('1'))
            continue;
        ++analog;
        const QStringList ranges = restrictor->moduleRangeOptions(slot);
        const QString type = s.parse.value(typeKey)
                                 .toObject()
                                 .value(QLatin1String("intToStringTable"))
                                 .toObject()
                                 .value(QString::number(integer(s, typeKey)))
                                 .toString();
        QVERIFY2(!ranges.isEmpty() && ranges.contains(type),
                 qPrintable(slot
                            + QStringLiteral(" code %1: ranges %2, type %3")
                                  .arg(text(s, slot + "_MODEL"), ranges.join(QLatin1Char('/')), type)));
    }
    QCOMPARE(analog, 2);
    QStringList set;
    for (auto it = s.parse.constBegin(); it != s.parse.constEnd(); ++it) {
        const QString slot = it.value().toObject().value(QLatin1String("ioType")).toString();
        const RegisterDefinition d = s.definition(it.key());
        if (slotFitted(s, slot) || d.writeFunctionCode != 16 || d.readFunctionCode != 3 || d.count <= 0)
            continue;
        const QVector<quint16> w = s.words(d.address, d.count);
        if (w != QVector<quint16>(d.count, 0))
            set << it.key();
    }
    QVERIFY2(set.isEmpty(), qPrintable(QStringLiteral("set in empty slots: ") + set.join(QStringLiteral(", "))));
    // The DO columns' modules and the relays of "To RO***" (Relay 11, 12, 31, 32).
    const char *const doSlots[] = {"IO21", "IO21", "IO22", "IO22"};
    const char *const relaySlots[] = {"", "IO11", "IO12", "IO31", "IO32"};
    for (int n = 1; n <= 16; ++n) {
        for (int k = 1; k <= 4; ++k) {
            const QString key = QStringLiteral("ALARM_%1_DO%2_BIT").arg(n).arg(k);
            const int bit = s.parse.value(key).toObject().value(QLatin1String("bitPosition")).toInt();
            const QVector<quint16> w = s.words(s.definition(key).address, 1);
            QCOMPARE(w.size(), 1);
            const QString slot = QLatin1String(doSlots[k - 1]);
            if (w[0] & (1 << bit))
                QVERIFY2(slotFitted(s, slot) && integer(s, slot + "_DO_TYPE") == 1, qPrintable(key));
        }
        const int relay = integer(s, QStringLiteral("ALARM_%1_RO").arg(n));
        QVERIFY(relay >= 0 && relay <= 4);
        const QString slot = QLatin1String(relaySlots[relay]);
        if (relay > 0)
            QVERIFY2(slotFitted(s, slot) && integer(s, slot + "_RO_TYPE") == 1,
                     qPrintable(QStringLiteral("alarm #%1 to %2").arg(n).arg(slot)));
    }
}

void TestSimulatorCommissioned::extremesContainTheDay_data() { addFamilies(true); }

// The maxima and minima are those of the day the Alarm Log tells of: every value an alarm
// recorded lies between its channel's minimum and maximum, the extreme it went beyond
// reached halfway between its coming and going, and each extreme has the time of its
// moment on that day, before the device clock's, a maximum's not its minimum's.
void TestSimulatorCommissioned::extremesContainTheDay()
{
    QFETCH(int, family);
    QFETCH(QString, firmware);
    ServedMeter s;
    QVERIFY(open(s, family, firmware));
    const QDateTime clock = timeOf(text(s, "METER_TIME"));
    QVERIFY2(clock.isValid(), qPrintable(text(s, "METER_TIME")));
    QSet<QDateTime> times;
    int stamps = 0;
    for (auto it = s.map.cbegin(); it != s.map.cend(); ++it) {
        const QString key = RegisterKeys::name(family, it.key());
        if (!key.endsWith(QLatin1String("_MAX_TIME")) && !key.endsWith(QLatin1String("_MIN_TIME")))
            continue;
        ++stamps;
        const QDateTime t = timeOf(text(s, key));
        QVERIFY2(t.isValid() && t.date() == QDate(2023, 7, 18) && t < clock, qPrintable(key + ' ' + text(s, key)));
        times.insert(t);
    }
    QVERIFY(stamps >= 20);
    QVERIFY(times.size() > 1);
    // A quantity that varied over the day reached its maximum and its minimum at moments
    // of their own.
    int varied = 0;
    for (auto it = s.map.cbegin(); it != s.map.cend(); ++it) {
        const QString key = RegisterKeys::name(family, it.key());
        if (!key.endsWith(QLatin1String("_MAX_TIME")))
            continue;
        const QString base = key.left(key.size() - 9);
        if (value(s, base + "_MAX_VALUE") == value(s, base + "_MIN_VALUE"))
            continue;
        ++varied;
        QVERIFY2(text(s, key) != text(s, base + "_MIN_TIME"), qPrintable(key + ' ' + text(s, key)));
    }
    QVERIFY(varied >= 10);
    if (family == 2)
        return;
    // Alarm channel: the extremes' key, the register units of a secondary unit, the
    // primary ratio (400:100 PT, 100:5 CTs).
    const struct
    {
        int channel;
        const char *extreme;
        double scale, ratio;
    } channels[] = {{0, "FREQ", 100, 1},  {2, "V2", 10, 4},    {3, "V3", 10, 4},    {5, "V12", 10, 4},
                    {11, "I3", 1000, 20}, {17, "P", 1000, 80}, {21, "Q", 1000, 80}, {29, "PF", 1000, 1}};
    const int records = integer(s, "ALARM_NUMBER");
    QVERIFY(records >= 8);
    int checked = 0;
    QHash<QString, QDateTime> came; // by limit id
    for (int n = 1; n <= records; ++n) {
        const int channel = integer(s, QStringLiteral("ALARM_%1_CHANNEL").arg(n));
        for (const auto &c : channels) {
            if (c.channel != channel)
                continue;
            ++checked;
            const QString e = QLatin1String(c.extreme);
            // The extreme the alarm went beyond came halfway between its coming and going.
            const QString status = text(s, QStringLiteral("ALARM_%1_STATUS").arg(n)), limit = status.left(2);
            const QDateTime at = timeOf(text(s, QStringLiteral("ALARM_%1_TIME").arg(n)).left(19));
            QVERIFY2(at.isValid(), qPrintable(text(s, QStringLiteral("ALARM_%1_TIME").arg(n))));
            if (status.endsWith(QLatin1String("01"))) {
                came.insert(limit, at);
            } else if (came.contains(limit)) {
                const bool above = integer(s, QStringLiteral("ALARM_%1_COMPARE").arg(limit.toInt(nullptr, 16))) == 1;
                const QDateTime from = came.take(limit);
                QCOMPARE(timeOf(text(s, e + (above ? "_MAX_TIME" : "_MIN_TIME"))), from.addSecs(from.secsTo(at) / 2));
            }
            // Extremes in single precision are primary in the primary reading mode; whole
            // numbers are secondary, which the page multiplies by the ratio.
            const int type = s.definition(e + "_MAX_VALUE").dataType;
            const bool primary = type >= DataType::Float32 && type <= DataType::Float32Percent;
            const double v = integer(s, QStringLiteral("ALARM_%1_VALUE").arg(n)) / c.scale * (primary ? c.ratio : 1.0);
            const double maximum = value(s, e + "_MAX_VALUE").toDouble(),
                         minimum = value(s, e + "_MIN_VALUE").toDouble();
            QVERIFY2(minimum <= v + 1e-6 && v <= maximum + 1e-6,
                     qPrintable(QStringLiteral("alarm %1, %2: %3 outside %4 .. %5")
                                    .arg(n)
                                    .arg(e)
                                    .arg(v)
                                    .arg(minimum)
                                    .arg(maximum)));
        }
    }
    QCOMPARE(checked, records);
}

// An OvriDC EV meter has no bit field.
void TestSimulatorCommissioned::noBitFieldHoldsFiller_data() { addFamilies(false); }

// Every bit field holds what a commissioned meter's does, none the pattern the register
// image starts each one with (its last word 0x0005, the others 0), which would show
// flags such as the Alarm Log's "New Record" ON that nothing on the meter set.
void TestSimulatorCommissioned::noBitFieldHoldsFiller()
{
    QFETCH(int, family);
    QFETCH(QString, firmware);
    ServedMeter s;
    QVERIFY(open(s, family, firmware));
    QStringList filled;
    int fields = 0;
    const int soeRecords = integer(s, "SOE_NUMBER");
    QVERIFY(soeRecords > 0);
    for (auto it = s.map.cbegin(); it != s.map.cend(); ++it) {
        const RegisterDefinition &d = it.value();
        if (d.readFunctionCode != 3 || d.count <= 0
            || (d.dataType != DataType::BitField && d.dataType != DataType::BitFieldSame35))
            continue;
        ++fields;
        // An SOE record's inputs may be any pattern (0b101: the feeder breaker closed and
        // the generator running); the SOE test checks them.
        const QString key = RegisterKeys::name(family, it.key());
        if (key.startsWith(QLatin1String("SOE_")) && key.endsWith(QLatin1String("_STATUS"))
            && key.section(QLatin1Char('_'), 1, 1).toInt() <= soeRecords)
            continue;
        QVector<quint16> filler(d.count, 0);
        filler.last() = 0x0005;
        const QVector<quint16> words = s.words(d.address, d.count);
        QCOMPARE(words.size(), d.count);
        if (words == filler)
            filled << key;
    }
    QVERIFY(fields > 0);
    QVERIFY2(filled.isEmpty(), qPrintable(filled.join(QLatin1Char(' '))));
}

void TestSimulatorCommissioned::touDemandsInTheirTariffs_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<QDateTime>("clockSet"); // invalid: as it starts
    const struct
    {
        const char *name;
        QDateTime set;
    } clocks[] = {{"as started", QDateTime()},
                  {"clock set to 2023-08-02 06:00", QDateTime(QDate(2023, 8, 2), QTime(6, 0), Qt::UTC)},
                  {"clock set to 2023-12-06 09:10", QDateTime(QDate(2023, 12, 6), QTime(9, 10), Qt::UTC)}};
    const struct
    {
        const char *name;
        int family;
        const char *firmware;
    } meters[] = {{"VantrelX 6.08", 0, "6.08"}, {"VantrelX 6.15", 0, "6.15"}, {"VantrelM 6.15", 1, "6.15"}};
    for (const auto &m : meters) {
        for (const auto &c : clocks) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(m.name), QLatin1String(c.name))))
                << m.family << QString::fromLatin1(m.firmware) << c.set;
        }
    }
}

// Each tariff's largest demand of the current and the prior month came in that month of
// the device clock (also after it is set), before the clock, at a time the TOU calendar
// gives that tariff; a demand that never rose (an export) is stamped with its month's start.
void TestSimulatorCommissioned::touDemandsInTheirTariffs()
{
    QFETCH(int, family);
    QFETCH(QString, firmware);
    QFETCH(QDateTime, clockSet);
    ServedMeter s;
    QVERIFY(open(s, family, firmware));
    if (clockSet.isValid()) {
        const QDate d = clockSet.date();
        const QTime t = clockSet.time();
        const QVector<quint16> words = {quint16(d.dayOfWeek() % 7), quint16(d.year()), quint16(d.month()),
                                        quint16(d.day()),           quint16(t.hour()), quint16(t.minute()),
                                        quint16(t.second())};
        QVERIFY(s.writeWords(s.definition("METER_TIME").address, words));
    }
    const QDateTime clock = timeOf(text(s, "METER_TIME"));
    const QDate month(clock.date().year(), clock.date().month(), 1);
    const QStringList tariffs = {"SHARP", "PEAK", "VALLEY", "NORMAL"}; // tariff 0 to 3
    const char *const days[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
    const int segments = integer(s, "TOU_SCHEDULE_SEGMENT");
    int checked = 0;
    for (auto it = s.map.cbegin(); it != s.map.cend(); ++it) {
        const QString key = RegisterKeys::name(family, it.key());
        if (!key.startsWith(QLatin1String("TOU_")) || !key.contains(QLatin1String("_DMD"))
            || it.value().dataType != DataType::FactorDateTime)
            continue;
        const QString shown = text(s, key);
        const QDateTime t = timeOf(shown.section(QLatin1String(" * "), 1));
        const bool current = key.startsWith(QLatin1String("TOU_C_"));
        const QDate itsMonth = current ? month : month.addMonths(-1);
        QVERIFY2(t.isValid() && t < clock && t.date().month() == itsMonth.month() && t.date().year() == itsMonth.year(),
                 qPrintable(key + QStringLiteral(": ") + shown + QStringLiteral(", clock ") + text(s, "METER_TIME")));
        if (numberOf(shown) == 0.0) {
            QCOMPARE(t, QDateTime(itsMonth, QTime(0, 0), t.timeSpec()));
            continue;
        }
        const int tariff = tariffs.indexOf(key.section(QLatin1Char('_'), -3, -3));
        if (tariff < 0)
            continue; // the total: the largest of all tariffs
        const int schedule = integer(s,
                                     QStringLiteral("TOU_YEAR_%1_%2_SCHEDULE")
                                         .arg(t.date().month())
                                         .arg(QLatin1String(days[t.date().dayOfWeek() - 1])));
        int inForce = -1;
        for (int n = 1; n <= segments; ++n) {
            const QString segment = QStringLiteral("TOU_SCHEDULE_%1_%2_").arg(schedule).arg(n);
            if (QTime::fromString(text(s, segment + "TIME"), QStringLiteral("HH:mm")) <= t.time())
                inForce = integer(s, segment + "TARIFF");
        }
        QVERIFY2(inForce == tariff,
                 qPrintable(key + QStringLiteral(": ") + shown + QStringLiteral(" falls in tariff %1").arg(inForce)));
        ++checked;
    }
    QVERIFY(checked >= 8);
}

// A demand interval ends on the device clock's whole interval, also after the clock is
// set to half a minute: after Clear Demand the demand stays 0 until then, so the reads of
// the clock before its last 0 and after its first new value enclose a whole minute.
void TestSimulatorCommissioned::demandsTurnOnTheDeviceClock()
{
    ServedMeter s;
    QVERIFY(open(s, 0, QStringLiteral("6.15")));
    for (const char *key : {"DEMAND_WINDOW", "DEMAND_INTERVAL"})
        QVERIFY(command(s, key, 1));
    QVERIFY(s.writeWords(s.definition("METER_TIME").address, {2, 2023, 7, 18, 15, 0, 30}));
    QVERIFY(command(s, "DEMAND_CLEAR", 0x0001));
    QDateTime beforeLastZero = timeOf(text(s, "METER_TIME"));
    QVERIFY2(value(s, "P_DMD_1S").toDouble() == 0.0, "Clear Demand left a demand");
    QElapsedTimer waited;
    waited.start();
    while (true) {
        const QDateTime before = timeOf(text(s, "METER_TIME"));
        const double demand = value(s, "P_DMD_1S").toDouble();
        const QDateTime after = timeOf(text(s, "METER_TIME"));
        QVERIFY(before.isValid() && after.isValid());
        if (demand != 0.0) {
            const QDateTime wholeMinute = after.addSecs(-after.time().second());
            QVERIFY2(wholeMinute > beforeLastZero,
                     qPrintable(QStringLiteral("the demand came between %1 and %2, in no whole minute of the clock")
                                    .arg(beforeLastZero.toString(Qt::ISODate), after.toString(Qt::ISODate))));
            return;
        }
        beforeLastZero = before;
        QVERIFY2(waited.elapsed() < 150000, "no demand after Clear Demand in 150 s");
        QTest::qWait(20);
    }
}

void TestSimulatorCommissioned::commissionedValues_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // as decoded
    // clang-format off
    const struct { const char *key; const char *expected; } vantrel[] = {
        {"PASSWORD", "0"},                      // the factory's
        {"SEAL_RUNTIME", "0000000000000000"},   // not sealed
        {"SEAL_STATUS", "0"},
        {"TOU_WRONG_INFO", "0000000000000000"}, // a sound calendar
        {"PROFIBUS_ADDR", "0"},                 // no Profibus module
        {"IO11_DI1_TYPE", "0000000000000000"},  // status inputs: breaker, door, generator
        {"IO21_DI1_TYPE", "0000000000000000"},
        {"IO31_DI1_TYPE", "0000000000000000"},
        {"IO11_DI_PULSE_CONST", "1"},
        {"IO11_RO_WIDTH", "500"},
        {"IO21_DO_WIDTH", "80"},
        {"IO31_RO_WIDTH", "500"},
        {"IO31_RO_TYPE", "1"},                  // the alarm relay
        {"WAVEFORM_MANUAL_SET", "0"},           // no capture asked for
        {"ALARM_MAIN", "1"},
        {"ALARM_1_AND_BIT", "0000000000000000"},
    };
    // clang-format on
    for (int family : {0, 1}) {
        for (const auto &v : vantrel)
            QTest::addRow("%s %s", family == 0 ? "VantrelX" : "VantrelM", v.key) << family << v.key << v.expected;
    }
    QTest::newRow("OvriDC EV POWER_SUPPLY_TYPE") << 2 << "POWER_SUPPLY_TYPE"
                                                 << "0";
    QTest::newRow("OvriDC EV PULSE_COUNT") << 2 << "PULSE_COUNT"
                                           << "1000";
}

// Where a commissioned meter's value means something (an error word, a module that is not
// fitted, a pulse width, an input's type), it holds what an engineer would set.
void TestSimulatorCommissioned::commissionedValues()
{
    QFETCH(int, family);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    ServedMeter s;
    QVERIFY(open(s, family, QString()));
    if (s.definition(key).count <= 0)
        QSKIP("the family has no such register");
    QCOMPARE(text(s, key), expected);
}

void TestSimulatorCommissioned::resetCommands_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("commandKey");
    QTest::addColumn<QStringList>("before"); // key=words (hex) written first, as a user or the meter might have
    QTest::addColumn<QStringList>("after");  // key=text as decoded after the command
    QTest::addColumn<QStringList>("untouched");
    const auto list = [](const char *l) { return QString::fromLatin1(l).split(QLatin1Char(' ')); };
    // clang-format off
    QTest::newRow("VantrelX TOU reset") << 0 << "TOU_DEFAULT_RESET" << QStringList()
        << list("TOU_ENABLE=0 TOU_YEAR_SEGMENT=1 TOU_SCHEDULE_NUMBER=1 TOU_SCHEDULE_SEGMENT=1 TOU_TARIFF=1 TOU_HOLIDAY_SETTING=0 TOU_YEAR_1_DATE=01-01 TOU_YEAR_5_SCHEDULE=1 TOU_SCHEDULE_1_2_TIME=00:00 TOU_SCHEDULE_1_1_TARIFF=0 TOU_WRONG_INFO=0000000000000000")
        << list("DST_1_START_ADJUST CHANNEL1_ADDRESS");
    QTest::newRow("VantrelM TOU reset") << 1 << "TOU_DEFAULT_RESET" << QStringList()
        << list("TOU_ENABLE=0 TOU_YEAR_SEGMENT=1 TOU_SCHEDULE_2_1_TIME=00:00 TOU_HOLIDAY_1_DATE=00-00")
        << list("DST_1_START_ADJUST");
    QTest::newRow("VantrelX network restore") << 0 << "NET_RESTORE_DEFAULT" << list("DHCP_FLAG=0001 MODBUS_PORT=01F6")
        << list("DHCP_FLAG=0 NET_IP=192.168.001.254 SUBNET_IP=255.255.255.000 GATE_IP=192.168.001.001 DNS2_IP=000.000.000.000 MODBUS_PORT=502 HTTP_PORT=80")
        << list("CHANNEL1_ADDRESS TOU_ENABLE");
    QTest::newRow("VantrelX waveform clear") << 0 << "WAVE_CLEAR" << list("WAVEFORM_MANUAL_SET=0001")
        << list("WAVEFORM_MANUAL_SET=0") << list("EVENT_LATEST_NUMBER RATED_VOLTAGE");
    // clang-format on
}

// "Reset to Default" (TOU), "Restore Default" (Net Module) and the waveform clear change
// what they name and nothing else; the command register reads 0 again.
void TestSimulatorCommissioned::resetCommands()
{
    QFETCH(int, family);
    QFETCH(QString, commandKey);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QStringList, untouched);
    ServedMeter s;
    QVERIFY(open(s, family, QString()));
    for (const QString &b : before) {
        const RegisterDefinition d = s.definition(b.section('=', 0, 0));
        const quint16 word = quint16(b.section('=', 1).toUInt(nullptr, 16));
        QVERIFY(d.count == 1 && modbus_write_registers(s.ctx, d.address, 1, &word) == 1);
    }
    QMap<QString, QString> was;
    for (const QString &key : untouched)
        was[key] = text(s, key);
    QStringList changed;
    for (const QString &a : after) {
        if (text(s, a.section('=', 0, 0)) != a.section('=', 1))
            changed << a;
    }
    QVERIFY2(!changed.isEmpty(), "the settings already read as a reset leaves them");
    QVERIFY(command(s, commandKey, 0x0001));
    QStringList wrong;
    for (const QString &a : after) {
        const QString now = text(s, a.section('=', 0, 0));
        if (now != a.section('=', 1))
            wrong << a + QStringLiteral(" (reads ") + now + ')';
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
    for (const QString &key : untouched)
        QCOMPARE(text(s, key), was[key]);
    QCOMPARE(integer(s, commandKey), 0);
}

// Each data log has recorded at its interval up to the device clock and records on as
// the clock runs (its stop time lies ahead); a new record layout restarts it, empty, and
// its first record comes at the next whole interval of the clock.
void TestSimulatorCommissioned::dataLogsRecordUpToTheClock()
{
    ServedMeter s;
    QVERIFY(open(s, 0, QString()));
    const auto number = [&](int log, const char *name) {
        return integer(s, QStringLiteral("LOG%1%2").arg(log).arg(name));
    };
    const auto time = [&](int log, const char *name) {
        return timeOf(text(s, QStringLiteral("LOG%1%2").arg(log).arg(name)));
    };
    // The clock read before and after the log's registers: a record may come between.
    const auto clockNow = [&]() { return timeOf(text(s, "METER_TIME")); };
    QVector<int> used(5);
    for (int log = 1; log <= 4; ++log) {
        const QDateTime before = clockNow();
        const int interval = number(log, "_INTERVAL");
        QVERIFY(interval >= 1);
        used[log] = number(log, "_USED_RECORD");
        const QDateTime first = time(log, "_FIRST_TIME"), last = time(log, "_LAST_TIME");
        const QDateTime clock = clockNow();
        QVERIFY(before.isValid() && clock.isValid());
        const QString row = QStringLiteral("log %1: %2 records, %3 to %4, clock %5")
                                .arg(log)
                                .arg(used[log])
                                .arg(first.toString(Qt::ISODate), last.toString(Qt::ISODate),
                                     clock.toString(Qt::ISODate));
        QVERIFY2(last <= clock && last.secsTo(before) < 60 * interval, qPrintable(row));
        QVERIFY2(first.secsTo(last) == 60LL * interval * (used[log] - 1), qPrintable(row));
        if (number(log, "_MODE") == 1)
            QVERIFY2(time(log, "_END_TIME") > clock,
                     qPrintable(row + ", stop at " + text(s, QStringLiteral("LOG%1_END_TIME").arg(log))));
    }
    // A new layout for log 1: its first two slots alone.
    const RegisterDefinition block = s.definition("LOG1_WRITE_ALL_1");
    QVector<quint16> w = s.words(block.address, block.count);
    QCOMPARE(w.size(), block.count);
    w[0] = quint16(2 << 8 | (w[0] & 0xFF));
    for (int k = 4; k < w.size(); ++k)
        w[k] = 0;
    const QDateTime beforeWrite = clockNow();
    QCOMPARE(modbus_write_registers(s.ctx, block.address, block.count, w.constData()), block.count);
    const QDateTime afterWrite = clockNow();
    QCOMPARE(number(1, "_USED_RECORD"), 0);
    QCOMPARE(number(1, "_RECORD_SIZE"), 2 * 2 + 12);
    // The clock runs on: within a minute and a little, log 1 has its first record, and the
    // others one more.
    QTRY_VERIFY_WITH_TIMEOUT(number(1, "_USED_RECORD") >= 1, 90000);
    const QDateTime first = time(1, "_FIRST_TIME");
    QVERIFY2(first > beforeWrite && first <= afterWrite.addSecs(60) && first.time().second() == 0,
             qPrintable(first.toString(Qt::ISODate) + " after a write at " + beforeWrite.toString(Qt::ISODate)));
    QCOMPARE(time(1, "_LAST_TIME"), first.addSecs(60LL * (number(1, "_USED_RECORD") - 1)));
    QTRY_VERIFY_WITH_TIMEOUT(number(2, "_USED_RECORD") > used[2], 5000);
}

void TestSimulatorCommissioned::commissionedSettings_data() { addFamilies(true); }

// Every setting whose page gives it a range, the TOU calendar's and the analog outputs'
// percentages among them, lies inside it (an empty module slot holds no settings); the
// daylight-saving adjustments are an hour.
void TestSimulatorCommissioned::commissionedSettings()
{
    QFETCH(int, family);
    QFETCH(QString, firmware);
    ServedMeter s;
    QVERIFY(open(s, family, firmware));
    QStringList wrong;
    int checked = 0;
    for (auto it = s.parse.constBegin(); it != s.parse.constEnd(); ++it) {
        const QJsonObject item = it.value().toObject();
        const RegisterDefinition d = s.definition(it.key());
        const bool number = d.dataType == DataType::Int32 || d.dataType == DataType::Int16
            || d.dataType == DataType::Int16Tenths || d.dataType == DataType::Int16Hundredths;
        if (d.count <= 0 || d.readFunctionCode != 3 || d.writeFunctionCode != 16 || !number
            || item.contains(QLatin1String("bitPosition")))
            continue;
        const QString rangeKey = item.contains(QLatin1String("floatRange")) ? QStringLiteral("floatRange")
                                                                            : QStringLiteral("range");
        if (!item.contains(rangeKey) || !slotFitted(s, item.value(QLatin1String("ioType")).toString()))
            continue;
        ++checked;
        const QJsonObject range = item.value(rangeKey).toObject();
        const double x = value(s, it.key()).toDouble();
        if (x < range.value(QLatin1String("min")).toString().toDouble()
            || x > range.value(QLatin1String("max")).toString().toDouble())
            wrong << it.key() + QLatin1Char('=') + value(s, it.key()).toString();
    }
    QVERIFY(checked > 5);
    QVERIFY2(wrong.isEmpty(),
             qPrintable(QString::number(wrong.size()) + QStringLiteral(" outside: ")
                        + wrong.mid(0, 40).join(QStringLiteral(", "))));
    if (family == 2)
        return;
    for (const char *adjust : {"DST_1_START_ADJUST", "DST_1_END_ADJUST", "DST_2_START_ADJUST", "DST_2_END_ADJUST"})
        QCOMPARE(integer(s, adjust), 60);
    for (const char *io : {"IO21"}) {
        for (const char *ao : {"_AO1", "_AO2"}) {
            const QString k = QLatin1String(io) + QLatin1String(ao);
            const QVector<int> points = {integer(s, k + "_IN_START"), integer(s, k + "_IN_END"),
                                         integer(s, k + "_OUT_START"), integer(s, k + "_OUT_END")};
            QCOMPARE(points, (QVector<int>{0, 100, 0, 100}));
        }
    }
}

void TestSimulatorCommissioned::touCalendar_data() { addFamilies(false); }

// The TOU calendar is one a utility tariff gives: year segments from January 1 on in
// date order, each naming a schedule in use; every schedule in use starts at midnight
// and its segments follow each other through the day, each on a tariff in use; every
// holiday in use a real date. The segments not in use hold valid times (00:00).
void TestSimulatorCommissioned::touCalendar()
{
    QFETCH(int, family);
    QFETCH(QString, firmware);
    ServedMeter s;
    QVERIFY(open(s, family, firmware));
    const int yearSegments = integer(s, "TOU_YEAR_SEGMENT"), schedules = integer(s, "TOU_SCHEDULE_NUMBER");
    const int segments = integer(s, "TOU_SCHEDULE_SEGMENT"), tariffs = integer(s, "TOU_TARIFF");
    QVERIFY2(yearSegments >= 2 && schedules >= 2 && segments >= 4 && tariffs >= 2,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(yearSegments).arg(schedules).arg(segments).arg(tariffs)));
    QDate previousDate;
    for (int r = 1; r <= yearSegments; ++r) {
        const QString date = text(s, QStringLiteral("TOU_YEAR_%1_DATE").arg(r));
        const QDate d = QDate::fromString(QStringLiteral("2024-") + date, QStringLiteral("yyyy-MM-dd"));
        QVERIFY2(d.isValid() && (r == 1 ? d == QDate(2024, 1, 1) : previousDate < d), qPrintable(date));
        previousDate = d;
        const int schedule = integer(s, QStringLiteral("TOU_YEAR_%1_SCHEDULE").arg(r));
        QVERIFY(schedule >= 1 && schedule <= schedules);
    }
    for (int sc = 1; sc <= 14; ++sc) {
        QSet<QString> seen;
        QTime previous;
        for (int n = 1; n <= 14; ++n) {
            const QString key = QStringLiteral("TOU_SCHEDULE_%1_%2_").arg(sc).arg(n);
            const QString time = text(s, key + "TIME");
            const QTime t = QTime::fromString(time, QStringLiteral("HH:mm"));
            QVERIFY2(t.isValid(), qPrintable(key + time));
            if (sc > schedules || n > segments)
                continue;
            QVERIFY2(!seen.contains(time), qPrintable(key + time));
            seen.insert(time);
            QVERIFY2(n == 1 ? t == QTime(0, 0) : previous < t, qPrintable(key + time));
            previous = t;
            const int tariff = integer(s, key + "TARIFF");
            QVERIFY2(tariff >= 0 && tariff < tariffs, qPrintable(key + QString::number(tariff)));
        }
    }
    const int holidays = integer(s, "TOU_HOLIDAY_SETTING");
    QSet<QString> days;
    for (int h = 1; h <= holidays; ++h) {
        const QString date = text(s, QStringLiteral("TOU_HOLIDAY_%1_DATE").arg(h));
        QVERIFY2(QDate::fromString(QStringLiteral("2024-") + date, QStringLiteral("yyyy-MM-dd")).isValid()
                     && !days.contains(date),
                 qPrintable(date));
        days.insert(date);
        const int schedule = integer(s, QStringLiteral("TOU_HOLIDAY_%1_SCHEDULE").arg(h));
        QVERIFY(schedule >= 1 && schedule <= schedules);
    }
}

void TestSimulatorCommissioned::customReadSlots_data() { addFamilies(true); }

// The Custom Read slots name real readings of the page's catalogue, each a whole entry,
// the byte count matching them and the slots after them empty.
void TestSimulatorCommissioned::customReadSlots()
{
    QFETCH(int, family);
    QFETCH(QString, firmware);
    ServedMeter s;
    QVERIFY(open(s, family, firmware));
    std::unique_ptr<CommonOrganizer> organizer(FamilyRegistry::find(s.family)->createOrganizer(s.firmware));
    QVERIFY(organizer);
    const ParaSelectDefinition selection = organizer->getParaSelect(QStringLiteral("Custom Read"));
    QVERIFY(selection.maxSpace > 0 && !selection.catalogue.isEmpty());
    const QVector<quint16> slotWords = s.words(s.definition("CUSTOM_SET_1").address, selection.maxSpace);
    QCOMPARE(slotWords.size(), selection.maxSpace);
    int used = 0, readings = 0;
    while (used < slotWords.size() && slotWords.at(used) != 0) {
        const ParaCatalogueEntry *entry = catalogueEntry(selection, slotWords.at(used));
        QVERIFY2(entry, qPrintable(QStringLiteral("slot %1 holds 0x%2").arg(used + 1).arg(slotWords.at(used), 0, 16)));
        if (entry->width == 2)
            QCOMPARE(int(slotWords.value(used + 1)), entry->startAddress + 1);
        used += entry->width;
        ++readings;
    }
    QVERIFY2(readings >= 4, qPrintable(QString::number(readings)));
    for (int k = used; k < slotWords.size(); ++k)
        QCOMPARE(int(slotWords.at(k)), 0);
    QCOMPARE(integer(s, "CUSTOM_SET_BYTE"), 2 * used);
}

void TestSimulatorCommissioned::clearCommands_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("commandKey");
    // How the keys read after the clear: "zero" exactly 0; "restarted" a counter counting
    // again from 0 (below a thousandth of what it held); "extremes" each maximum equal to
    // its minimum (both the present value), with a new time stamp; "flag" a status word
    // whose bit 0 (the Alarm Log's "New Record") goes off, its other bits as they were.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("cleared");
    QTest::addColumn<QStringList>("untouched");
    const auto keys = [](const char *list) { return QString::fromLatin1(list).split(QLatin1Char(' ')); };
    // clang-format off
    QTest::newRow("VantrelX energy") << 0 << "ENERGY_CLEAR" << "restarted" << keys("EP_IMP_1S EQ_IMP_1S ES_IMP_1S EPA_IMP_1S") << keys("GRID_ENERGY1 P_DMD_1S");
    QTest::newRow("VantrelX demand") << 0 << "DEMAND_CLEAR" << "zero" << keys("P_DMD_1S Q_DMD_1S S_DMD_1S IA_DMD_1S") << keys("P_1S EP_IMP_1S");
    QTest::newRow("VantrelX max/min") << 0 << "MAXMIN_CLEAR" << "extremes" << keys("V1_MAX_VALUE I1_MAX_VALUE P_MAX_VALUE FREQ_MAX_VALUE") << keys("UA_1S");
    QTest::newRow("VantrelX TOU peak") << 0 << "TOU_PEAK_CLEAR" << "restarted" << keys("TOU_CA_EP_IMP_PEAK_1S TOU_CI_EP_IMP_PEAK_1S") << keys("TOU_CA_EP_IMP_SHARP_1S TOU_CA_EP_IMP_TOTAL_1S");
    QTest::newRow("VantrelX TOU peak demand") << 0 << "TOU_PEAK_CLEAR" << "zero" << keys("TOU_C_EP_IMP_PEAK_DMD_1S") << keys("TOU_C_EP_IMP_VALLEY_DMD_1S");
    QTest::newRow("VantrelX alarm log") << 0 << "ALARM_CLEAR" << "zero" << keys("ALARM_NUMBER") << keys("SOE_NUMBER");
    QTest::newRow("VantrelX alarm log's new record") << 0 << "ALARM_CLEAR" << "flag" << keys("ALARM_SOE_LOG_STATUS") << keys("SOE_NUMBER");
    QTest::newRow("VantrelM alarm log's new record") << 1 << "ALARM_CLEAR" << "flag" << keys("ALARM_SOE_LOG_STATUS") << keys("SOE_NUMBER");
    QTest::newRow("VantrelX event log") << 0 << "EVENT_CLEAR" << "zero" << keys("EVENT_LATEST_NUMBER") << keys("DUAL_LOG_NUMBER");
    QTest::newRow("VantrelX data log 2") << 0 << "LOG2_CLEAR" << "zero" << keys("LOG2_USED_RECORD") << keys("LOG1_USED_RECORD LOG3_USED_RECORD LOG2_MAX_RECORD");
    QTest::newRow("VantrelX dual-source energy") << 0 << "DUAL_ENERGY_CLEAR" << "restarted" << keys("GRID_ENERGY1 GEN_ENERGY1 GRID_ENERGY3") << keys("EP_IMP_1S");
    QTest::newRow("VantrelX dual-source log") << 0 << "DUAL_LOG_CLEAR" << "zero" << keys("DUAL_LOG_NUMBER") << keys("EVENT_LATEST_NUMBER");
    QTest::newRow("VantrelM energy") << 1 << "ENERGY_CLEAR" << "restarted" << keys("EP_IMP_1S EQ_IMP_1S") << keys("P_DMD_1S");
    QTest::newRow("VantrelM demand") << 1 << "DEMAND_CLEAR" << "zero" << keys("P_DMD_1S IA_DMD_1S") << keys("EP_IMP_1S");
    QTest::newRow("VantrelM max/min") << 1 << "MAXMIN_CLEAR" << "extremes" << keys("V1_MAX_VALUE P_MAX_VALUE") << keys("UA_1S");
    QTest::newRow("VantrelM data log 4") << 1 << "LOG4_CLEAR" << "zero" << keys("LOG4_USED_RECORD") << keys("LOG1_USED_RECORD");
    QTest::newRow("OvriDC EV energy") << 2 << "ENERGY_CLEAR" << "restarted" << keys("E_SUM_IMP_1S E1_IMP_1S C_SUM_IMP_1S") << keys("DEVICE_RUNTIME DMD_P_SUM_200MS");
    QTest::newRow("OvriDC EV demand") << 2 << "DEMAND_CLEAR" << "zero" << keys("DMD_I_SUM_200MS DMD_P_SUM_200MS") << keys("P_SUM_200MS");
    QTest::newRow("OvriDC EV max/min") << 2 << "MAXMIN_CLEAR" << "extremes" << keys("U_MAX_VALUE P_SUM_MAX_VALUE") << keys("U_200MS");
    QTest::newRow("OvriDC EV run time") << 2 << "RUNTIME_CLEAR" << "zero" << keys("DEVICE_RUNTIME") << keys("E_SUM_IMP_1S");
    QTest::newRow("OvriDC EV data log 1") << 2 << "LOG1_CLEAR" << "zero" << keys("LOG1_USED_RECORD") << keys("LOG2_USED_RECORD");
    // clang-format on
}

// Each clear command, written as its button writes it, clears the registers it names
// and no others; the next read shows it, and the command register reads 0 again.
void TestSimulatorCommissioned::clearCommands()
{
    QFETCH(int, family);
    QFETCH(QString, commandKey);
    QFETCH(QString, kind);
    QFETCH(QStringList, cleared);
    QFETCH(QStringList, untouched);
    ServedMeter s;
    QVERIFY(open(s, family, QString()));
    const auto timeKey = [](QString key) { return key.replace(QLatin1String("_VALUE"), QLatin1String("_TIME")); };
    const auto minimumKey = [](QString key) { return key.replace(QLatin1String("_MAX_"), QLatin1String("_MIN_")); };
    QMap<QString, QVariant> before;
    for (const QString &key : cleared + untouched) {
        before[key] = value(s, key);
        QVERIFY2(before[key].isValid() && numberOf(before[key]) > 0, qPrintable(key + '=' + before[key].toString()));
        if (kind == QLatin1String("extremes") && cleared.contains(key)) {
            before[timeKey(key)] = value(s, timeKey(key));
            QVERIFY(value(s, minimumKey(key)).toDouble() < before[key].toDouble());
        }
    }
    QVERIFY(command(s, commandKey, 0x0001));
    for (const QString &key : cleared) {
        const double now = numberOf(value(s, key)), was = numberOf(before[key]);
        const QString row = QStringLiteral("%1: %2 before, %3 after").arg(key).arg(was).arg(now);
        if (kind == QLatin1String("zero")) {
            QVERIFY2(now == 0.0, qPrintable(row));
        } else if (kind == QLatin1String("flag")) {
            const QString bits = before[key].toString();
            QVERIFY2(bits.endsWith(QLatin1Char('1')), qPrintable(bits));
            QCOMPARE(text(s, key), bits.left(bits.size() - 1) + QLatin1Char('0'));
        } else if (kind == QLatin1String("restarted")) {
            QVERIFY2(now >= 0.0 && now < was / 1000.0, qPrintable(row));
        } else {
            const double minimum = value(s, minimumKey(key)).toDouble();
            QVERIFY2(now == minimum && now < was, qPrintable(row + QStringLiteral(", minimum %1").arg(minimum)));
            QVERIFY2(value(s, timeKey(key)) != before[timeKey(key)], qPrintable(value(s, timeKey(key)).toString()));
        }
    }
    for (const QString &key : untouched) {
        const double now = numberOf(value(s, key)), was = numberOf(before[key]);
        // Counters count on meanwhile, by far less than a hundredth.
        QVERIFY2(now >= was && now <= was * 1.01,
                 qPrintable(QStringLiteral("%1: %2 -> %3").arg(key).arg(was).arg(now)));
    }
    QCOMPARE(integer(s, commandKey), 0);
}

void TestSimulatorCommissioned::extremesHoldThePresentDemand_data() { addFamilies(true); }

// The maxima and minima hold every value their reading has had since the Max/Min clear,
// the present one among them: after Clear Max/Min and then Clear Demand the demand's
// minimum is no more than the present demand (0 until its first interval has passed).
// In secondary units, as the demands read.
void TestSimulatorCommissioned::extremesHoldThePresentDemand()
{
    QFETCH(int, family);
    QFETCH(QString, firmware);
    ServedMeter s;
    QVERIFY(open(s, family, firmware));
    const RegisterDefinition mode = s.definition("REALTIME_READING");
    if (mode.count == 1)
        QVERIFY(s.writeWords(mode.address, {1}));
    const QStringList demands = family == 2 ? QStringList{"DMD_P_SUM", "DMD_I1"} : QStringList{"P_DMD", "IA_DMD"};
    const QString suffix = family == 2 ? QStringLiteral("_200MS") : QStringLiteral("_1S");
    for (const char *clear : {"MAXMIN_CLEAR", "DEMAND_CLEAR"}) {
        QVERIFY(command(s, clear, 0x0001));
        for (const QString &d : demands) {
            const double present = value(s, d + suffix).toDouble(), maximum = value(s, d + "_MAX_VALUE").toDouble();
            const double minimum = s.definition(d + "_MIN_VALUE").count > 0 ? value(s, d + "_MIN_VALUE").toDouble()
                                                                            : present;
            // A whole-number register holds the demand to its last digit.
            const int type = s.definition(d + "_MAX_VALUE").dataType;
            const double step = type >= DataType::Float32 && type <= DataType::Float32Percent ? 1e-6 : 0.0005;
            QVERIFY2(minimum <= present + step && present <= maximum + step,
                     qPrintable(QStringLiteral("after %1: %2 %3 outside %4 .. %5")
                                    .arg(QLatin1String(clear), d)
                                    .arg(present)
                                    .arg(minimum)
                                    .arg(maximum)));
        }
    }
}

void TestSimulatorCommissioned::dataLogSettingsWrite_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("log");
    QTest::addColumn<int>("sectors"); // -1: as they are (data log 4, whose sectors are fixed)
    QTest::addColumn<int>("parameters");
    QTest::newRow("VantrelX data log 1") << 0 << 1 << 12 << 3;
    QTest::newRow("VantrelM data log 2") << 1 << 2 << 25 << 2;
    QTest::newRow("VantrelM data log 4") << 1 << 4 << -1 << 2;
    QTest::newRow("OvriDC EV data log 3") << 2 << 3 << 8 << 4;
}

// A data-log settings write (the setting page's first write-all block) with fewer
// parameters and other sectors gives the record size and maximum records the meter
// computes from them (a record takes two bytes a register of each value set it holds and
// 12 more, a sector 64 KiB),
// and the log starts anew, empty.
void TestSimulatorCommissioned::dataLogSettingsWrite()
{
    QFETCH(int, family);
    QFETCH(int, log);
    QFETCH(int, sectors);
    QFETCH(int, parameters);
    ServedMeter s;
    QVERIFY(open(s, family, QString()));
    const QString n = QString::number(log);
    const RegisterDefinition block = s.definition("LOG" + n + "_WRITE_ALL_1");
    QVERIFY(block.count == (log == 4 ? 40 : 116));
    QVector<quint16> w = s.words(block.address, block.count);
    QCOMPARE(w.size(), block.count);
    // The first registers of the list name whole one- and two-register parameters.
    const int oldUsed = w[0] >> 8, oldSectors = w[0] & 0xFF;
    QVERIFY(oldUsed > 2 * parameters);
    int used = 0;
    for (int k = 0; k < parameters; ++k)
        used += (used + 1 < oldUsed && w[2 + used + 1] == w[2 + used] + 1) ? 2 : 1;
    const int given = sectors < 0 ? oldSectors : sectors;
    w[0] = quint16(used << 8 | given);
    for (int k = 2 + used; k < w.size(); ++k)
        w[k] = 0;
    QVERIFY(w.size() == block.count && s.writeWords(block.address, w));
    const int sets = log == 4 ? 3 : 1; // log 4: average, maximum and minimum of each
    const int size = 2 * used * sets + 12, maximum = 65536 / size * given;
    QCOMPARE(integer(s, "LOG" + n + "_RECORD_SIZE"), size);
    QCOMPARE(integer(s, "LOG" + n + "_MAX_RECORD"), maximum);
    // The old records do not fit the new layout: the log starts anew.
    QCOMPARE(integer(s, "LOG" + n + "_USED_RECORD"), 0);
    QVERIFY(maximum != 65536 / (2 * oldUsed * sets + 12) * oldSectors);
}

QTEST_MAIN(TestSimulatorCommissioned)
#include "tst_simulator_commissioned.moc"
