// quorvane2-sim: a simulated power meter for trying the program without a meter and
// for the end-to-end tests. It serves one meter's register image over Modbus TCP or
// Modbus RTU; see the README for starting it by hand.
#include "models/BuiltInFamilies.h"
#include "sim/SimRegisterImage.h"
#include "sim/SimServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

int familyCode(const QString &text)
{
    const QString t = text.toLower();
    if (t == QLatin1String("0") || t == QLatin1String("vantrelx") || t == QLatin1String("vantrelxv3"))
        return 0;
    if (t == QLatin1String("1") || t == QLatin1String("vantrelm") || t == QLatin1String("vantrelmv4"))
        return 1;
    if (t == QLatin1String("2") || t == QLatin1String("ovridcev"))
        return 2;
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvane2-sim"));
    registerBuiltInFamilyMaps();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated VantrelX, VantrelM or OvriDC EV meter."));
    parser.addHelpOption();
    const QCommandLineOption family(QStringLiteral("family"),
                                    QStringLiteral("Meter family: vantrelx, vantrelm or ovridcev (or 0, 1, 2)."),
                                    QStringLiteral("family"), QStringLiteral("ovridcev"));
    const QCommandLineOption firmware(QStringLiteral("firmware"), QStringLiteral("Firmware version text."),
                                      QStringLiteral("version"));
    const QCommandLineOption serial(QStringLiteral("serial"), QStringLiteral("Serial number."), QStringLiteral("text"),
                                    QStringLiteral("SIM0000001"));
    const QCommandLineOption model(QStringLiteral("model"), QStringLiteral("Model code (four characters)."),
                                   QStringLiteral("code"));
    const QCommandLineOption tcp(QStringLiteral("tcp"),
                                 QStringLiteral("Serve Modbus TCP on 127.0.0.1 and this port (0: any free port)."),
                                 QStringLiteral("port"));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Address to listen on."),
                                  QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption rtu(QStringLiteral("rtu"), QStringLiteral("Serve Modbus RTU on this serial device."),
                                 QStringLiteral("device"));
    const QCommandLineOption baud(QStringLiteral("baud"), QStringLiteral("RTU baud rate."), QStringLiteral("rate"),
                                  QStringLiteral("9600"));
    const QCommandLineOption parity(QStringLiteral("parity"), QStringLiteral("RTU parity: N, E or O."),
                                    QStringLiteral("parity"), QStringLiteral("N"));
    const QCommandLineOption stopBits(QStringLiteral("stop-bits"), QStringLiteral("RTU stop bits: 1 or 2."),
                                      QStringLiteral("bits"), QStringLiteral("1"));
    const QCommandLineOption slave(QStringLiteral("slave"), QStringLiteral("RTU slave address."),
                                   QStringLiteral("address"), QStringLiteral("1"));
    const QCommandLineOption log(QStringLiteral("log"), QStringLiteral("Request log file."), QStringLiteral("file"));
    const QCommandLineOption records(QStringLiteral("log-records"), QStringLiteral("Records each log holds."),
                                     QStringLiteral("count"), QStringLiteral("100"));
    const QCommandLineOption strayBytes(
        QStringLiteral("stray-bytes"),
        QStringLiteral(
            "Fault: this many stray bytes go out before one reply (the first after --fault-after requests)."),
        QStringLiteral("count"), QStringLiteral("0"));
    const QCommandLineOption lateReply(QStringLiteral("late-reply"),
                                       QStringLiteral("Fault: one reply (the first after --fault-after requests) goes "
                                                      "out this many ms late; RTU requests sent meanwhile go unheard."),
                                       QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption faultAfter(QStringLiteral("fault-after"),
                                        QStringLiteral("Requests answered normally before --stray-bytes and "
                                                       "--late-reply strike (3: the identification at connect)."),
                                        QStringLiteral("count"), QStringLiteral("3"));
    const QCommandLineOption replySlave(
        QStringLiteral("reply-slave"),
        QStringLiteral(
            "Fault: every reply carries this slave address (RTU) or unit id (TCP) instead of the request's."),
        QStringLiteral("address"));
    parser.addOptions({family, firmware, serial, model, tcp, host, rtu, baud, parity, stopBits, slave, log, records,
                       strayBytes, lateReply, faultAfter, replySlave});
    parser.process(app);

    SimRegisterImage::Identity identity;
    identity.family = familyCode(parser.value(family));
    if (identity.family < 0) {
        fprintf(stderr, "quorvane2-sim: unknown family %s\n", qPrintable(parser.value(family)));
        return 2;
    }
    identity.firmware = parser.value(firmware);
    identity.serial = parser.value(serial);
    identity.modelCode = parser.value(model);
    identity.logRecords = parser.value(records).toInt();

    SimServer::Options options;
    options.host = parser.value(host);
    if (parser.isSet(rtu)) {
        options.rtuDevice = parser.value(rtu);
    } else {
        options.tcpPort = parser.isSet(tcp) ? parser.value(tcp).toInt() : 5020;
    }
    options.baudRate = parser.value(baud).toInt();
    const QByteArray parityText = parser.value(parity).toUpper().toLatin1();
    options.parity = parityText.isEmpty() ? 'N' : parityText.at(0);
    options.stopBits = parser.value(stopBits).toInt();
    options.slave = parser.value(slave).toInt();
    options.logPath = parser.value(log);
    options.strayBytes = qBound(0, parser.value(strayBytes).toInt(), 256);
    options.lateReplyMs = qMax(parser.value(lateReply).toInt(), 0);
    options.faultAfter = qMax(parser.value(faultAfter).toInt(), 0);
    if (parser.isSet(replySlave))
        options.replySlave = qBound(0, parser.value(replySlave).toInt(), 255);

    SimRegisterImage image(identity);
    fprintf(stderr, "quorvane2-sim: family %d, model %s, firmware %s, serial %s, %d registers defined\n",
            identity.family, qPrintable(image.identity().modelCode), qPrintable(image.identity().firmware),
            qPrintable(identity.serial), image.definitionCount());
    SimServer server(image, options);
    return server.run();
}
