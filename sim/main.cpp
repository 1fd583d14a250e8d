// quorvane2-sim: a simulated power meter for trying the program without a meter and
// for the end-to-end tests. It serves one meter's register image over Modbus TCP or
// Modbus RTU; see the README for starting it by hand. It ends with "quit", at the end of
// its standard input (unless that is /dev/null), on a signal, when its serial line's other
// end goes away, or when the process that started it ends (not under nohup); it says which
// on standard error.
#include "meter/ModelCatalogue.h"
#include "models/BuiltInFamilies.h"
#include "platform/EndWithParent.h"
#include "sim/SimRegisterImage.h"
#include "sim/SimServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

const char *const familyNames[] = {"vantrelx", "vantrelm", "ovridcev"};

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

// The command line, one option a row: name, description, value name, default value.
struct OptionRow
{
    const char *name;
    const char *description;
    const char *valueName;
    const char *defaultValue; // nullptr: none
};
const OptionRow optionRows[] = {
    {"family", "Meter family: vantrelx, vantrelm or ovridcev (or 0, 1, 2). Default: ovridcev.", "family", "ovridcev"},
    {"firmware", "Firmware version text. Default: 6.15 (VantrelX, VantrelM), 1.05 (OvriDC EV).", "version", nullptr},
    {"serial", "Serial number. Default: SIM0000001.", "text", "SIM0000001"},
    {"model", "Model code (four characters). Default: the family's first, A011, M811 or E015.", "code", nullptr},
    {"tcp", "Serve Modbus TCP on this port (0: any free port). Default: 5020, unless --rtu.", "port", nullptr},
    {"host", "Address to listen on. Default: 127.0.0.1.", "address", "127.0.0.1"},
    {"rtu", "Serve Modbus RTU on this serial device instead of Modbus TCP.", "device", nullptr},
    {"baud", "RTU baud rate. Default: 9600.", "rate", "9600"},
    {"parity", "RTU parity: N, E or O. Default: N.", "parity", "N"},
    {"stop-bits", "RTU stop bits: 1 or 2. Default: 1.", "bits", "1"},
    {"slave", "RTU slave address. Default: 1.", "address", "1"},
    {"log", "Request log file, a line per request. Default: none.", "file", nullptr},
    {"log-records", "Records the event and dual-source logs hold. Default: 100.", "count", "100"},
    {"stray-bytes",
     "Fault: this many stray bytes go out before one reply (the first after --fault-after requests). Default: 0.",
     "count", "0"},
    {"late-reply",
     "Fault: one reply (the first after --fault-after requests) goes out this many ms late; RTU requests sent "
     "meanwhile go unheard. Default: 0.",
     "ms", "0"},
    {"fault-after",
     "Requests answered normally before --stray-bytes and --late-reply strike (3: the identification at connect). "
     "Default: 3.",
     "count", "3"},
    {"reply-slave",
     "Fault: every reply carries this slave address (RTU) or unit id (TCP) instead of the request's. Default: the "
     "request's.",
     "address", nullptr},
};

// The commands it reads from its standard input, as --help lists them.
const char *const consoleCommands =
    "Commands on standard input (each answered OK or ERROR ...):\n"
    "  set <address> <hex words>              set holding registers (set 4096 04D20003)\n"
    "  coil <address> <0101...>               set coils\n"
    "  input <address> <0101...>              set discrete inputs\n"
    "  exception <fc> <address> [code [reply fc]]  exception replies to such requests\n"
    "  delay <ms> [<fc> <address>]            answer such requests that much later\n"
    "  drop [<fc> <address>]                  close the connection on such a request (RTU: no answer)\n"
    "  stray <n> [<fc> <address> [<gap ms>]]  n stray bytes before the next such reply\n"
    "  late <ms> [<fc> <address>]             the next such reply ms late\n"
    "  reply-slave <address>                  replies from that slave address (-1: the request's)\n"
    "  garbage <ms>                           random bytes instead of replies for ms\n"
    "  record <pointer> <hex words> <window> <count>  write a log pointer, answer the record window\n"
    "  get <address> <count>                  answer the holding registers as a read finds them\n"
    "  clear-faults, clear-log, quit\n"
    "It ends with quit, at the end of its input, on SIGINT, SIGTERM or SIGHUP, when its serial line's other end "
    "goes away, or when the process that started it ends.";

void addOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("Simulated VantrelX, VantrelM or OvriDC EV meter.\n\n")
                                     + QLatin1String(consoleCommands));
    parser.addHelpOption();
    for (const OptionRow &row : optionRows) {
        parser.addOption(QCommandLineOption(QString::fromLatin1(row.name), QString::fromLatin1(row.description),
                                            QString::fromLatin1(row.valueName),
                                            row.defaultValue ? QString::fromLatin1(row.defaultValue) : QString()));
    }
}

int intValue(const QCommandLineParser &parser, const char *name) { return parser.value(QLatin1String(name)).toInt(); }

// The numeric options and the values each can use: a value outside them would otherwise
// be taken as 0 or cut short (a port of 164x1 served on a random port, 70000 on 4464).
struct NumberRange
{
    const char *name;
    int minimum, maximum;
};
const NumberRange numberRanges[] = {
    {"tcp", 0, 65535},         {"baud", 50, 4000000},          {"stop-bits", 1, 2},
    {"slave", 1, 247},         {"log-records", 0, 65535},      {"stray-bytes", 0, 256},
    {"late-reply", 0, 600000}, {"fault-after", 0, 1000000000}, {"reply-slave", 0, 255},
};

// Whether every option given can be used; if not, says why on standard error.
bool optionsCanBeUsed(const QCommandLineParser &parser)
{
    for (const NumberRange &range : numberRanges) {
        const QString name = QLatin1String(range.name);
        if (!parser.isSet(name) && parser.value(name).isEmpty())
            continue;
        const QString text = parser.value(name);
        bool isNumber = false;
        const qlonglong value = text.toLongLong(&isNumber);
        if (!isNumber || text.trimmed() != text) {
            fprintf(stderr, "quorvane2-sim: --%s %s is not a number\n", range.name, qPrintable(text));
            return false;
        }
        if (value < range.minimum || value > range.maximum) {
            fprintf(stderr, "quorvane2-sim: --%s %s is out of its range %d to %d\n", range.name, qPrintable(text),
                    range.minimum, range.maximum);
            return false;
        }
    }
    const QString parity = parser.value(QStringLiteral("parity"));
    if (parity.size() != 1 || !QStringLiteral("NEOneo").contains(parity)) {
        fprintf(stderr, "quorvane2-sim: --parity %s is none of N, E, O\n", qPrintable(parity));
        return false;
    }
    const QString model = parser.value(QStringLiteral("model"));
    if (parser.isSet(QStringLiteral("model")) && model.size() != 4) {
        fprintf(stderr, "quorvane2-sim: --model %s is not four characters\n", qPrintable(model));
        return false;
    }
    return true;
}

// A model the catalogue does not hold is served as asked (so the program's refusal of it
// can be tried), but not without a word.
void sayWhetherTheModelIsKnown(const SimRegisterImage::Identity &identity)
{
    const auto entry = modelCatalogue.constFind(identity.modelCode);
    if (entry == modelCatalogue.cend() || entry->family != identity.family)
        fprintf(stderr, "quorvane2-sim: model %s is not in the catalogue of family %s; the program refuses it\n",
                qPrintable(identity.modelCode), familyNames[identity.family]);
}

// The meter the command line names; false (with a message) for an unknown family.
bool readIdentity(const QCommandLineParser &parser, SimRegisterImage::Identity &identity)
{
    identity.family = familyCode(parser.value(QStringLiteral("family")));
    if (identity.family < 0) {
        fprintf(stderr, "quorvane2-sim: unknown family %s\n", qPrintable(parser.value(QStringLiteral("family"))));
        return false;
    }
    identity.firmware = parser.value(QStringLiteral("firmware"));
    identity.serial = parser.value(QStringLiteral("serial"));
    identity.modelCode = parser.value(QStringLiteral("model"));
    identity.logRecords = intValue(parser, "log-records");
    // The meter's communication settings hold the line it answers on.
    identity.slave = intValue(parser, "slave");
    identity.baudRate = intValue(parser, "baud");
    const QByteArray parity = parser.value(QStringLiteral("parity")).toUpper().toLatin1();
    identity.parity = parity.isEmpty() ? 'N' : parity.at(0);
    identity.stopBits = intValue(parser, "stop-bits");
    return true;
}

// The line the simulator serves on, its request log and the line faults armed at start.
SimServer::Options readServerOptions(const QCommandLineParser &parser)
{
    SimServer::Options options;
    options.host = parser.value(QStringLiteral("host"));
    if (parser.isSet(QStringLiteral("rtu")))
        options.rtuDevice = parser.value(QStringLiteral("rtu"));
    else
        options.tcpPort = parser.isSet(QStringLiteral("tcp")) ? intValue(parser, "tcp") : 5020;
    options.baudRate = intValue(parser, "baud");
    const QByteArray parityText = parser.value(QStringLiteral("parity")).toUpper().toLatin1();
    options.parity = parityText.isEmpty() ? 'N' : parityText.at(0);
    options.stopBits = intValue(parser, "stop-bits");
    options.slave = intValue(parser, "slave");
    options.logPath = parser.value(QStringLiteral("log"));
    options.strayBytes = qBound(0, intValue(parser, "stray-bytes"), 256);
    options.lateReplyMs = qMax(intValue(parser, "late-reply"), 0);
    options.faultAfter = qMax(intValue(parser, "fault-after"), 0);
    if (parser.isSet(QStringLiteral("reply-slave")))
        options.replySlave = qBound(0, intValue(parser, "reply-slave"), 255);
    return options;
}

} // namespace

int main(int argc, char *argv[])
{
    // Never outlive a test or script that started it and then ended, crashed or was
    // killed, also when that happened before the system could be asked to tell; but
    // under nohup serve on after the terminal and shell that started it, as asked.
    const bool underNohup = SimServer::startedUnderNohup();
    if (!underNohup) {
        endWithParent();
        if (parentHasEnded()) {
            fprintf(stderr, "quorvane2-sim: ends: the process that started it has already ended\n");
            return 1;
        }
    }
    SimServer::catchStopSignals();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvane2-sim"));
    registerBuiltInFamilyMaps();

    QCommandLineParser parser;
    addOptions(parser);
    parser.process(app);
    SimRegisterImage::Identity identity;
    if (!readIdentity(parser, identity) || !optionsCanBeUsed(parser))
        return 2;

    SimRegisterImage image(identity);
    fprintf(stderr, "quorvane2-sim: family %d, model %s, firmware %s, serial %s, %d registers defined\n",
            identity.family, qPrintable(image.identity().modelCode), qPrintable(image.identity().firmware),
            qPrintable(image.identity().serial), image.definitionCount());
    sayWhetherTheModelIsKnown(image.identity());
    SimServer::Options options = readServerOptions(parser);
    options.commandsOnInput = SimServer::inputCanBringCommands();
    options.endsWithStarter = !underNohup;
    SimServer server(image, options);
    return server.run();
}
