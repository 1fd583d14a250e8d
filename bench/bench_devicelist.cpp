// bench-libs: qv_app qv_config
// Loading and showing the saved devices of "settings.json": the device list file read
// into the list (MeterListFile::meterList) and the start window's device table built
// from it (InitialWindow::refreshMeterTable, once at construction and once more), then
// shown. Prints the times for growing device counts and the time per device, which stays
// flat when the work grows linearly.
//
//     bench_devicelist [largest count]    (default 10000; offscreen platform unless set)
#include "app/InitialWindow.h"
#include "config/AppSetting.h"
#include "config/MeterListFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const char *const settingIni = "[CommonSetting]\nConnectWay=1\nMeterModel=0\n\n[CustomizeSetting]\nActive=0\n"
                               "SettingFile=Customize.json\n\n[ModbusCommonSetting]\nScanRate=1000\nTimeout=500\n\n"
                               "[ModbusRTUSetting]\nBaudRate=9600\nComNum=1\nParity=0\nSlaveAddress=1\n\n"
                               "[ModbusTCPSetting]\nIpAddress=192.168.1.254\nPortNum=502\nUnitId=1\n";

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QByteArray deviceList(int count)
{
    QByteArray json = "[\n";
    for (int i = 0; i < count; ++i) {
        json += QStringLiteral(R"(  {"connectWay": "MODBUS_TCP", "model": "VANTRELXV3", "name": "Device %1",
   "modbusCommonSetting": {"scanRate": 2000, "timeout": 1000},
   "modbusRTUSetting": {"baudRate": 9600, "comNum": 1, "parity": "NONE1", "slaveAddress": 1},
   "modbusTCPSetting": {"ipAddress": "10.%2.%3.%4", "portNum": 502, "unitId": 1}})")
                    .arg(i)
                    .arg((i >> 16) & 255)
                    .arg((i >> 8) & 255)
                    .arg(i & 255)
                    .toUtf8();
        json += i + 1 < count ? ",\n" : "\n";
    }
    return json + "]\n";
}

double msSince(QElapsedTimer &timer)
{
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int largest = argc > 1 ? qMax(QByteArray(argv[1]).toInt(), 1) : 10000;

    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Parse"));
    QDir(dir.path()).mkpath(QStringLiteral("User/Ports"));
    if (!dir.isValid() || !writeFile(dir.filePath(QStringLiteral("User/setting.ini")), settingIni)) {
        fprintf(stderr, "bench_devicelist: cannot set up a working folder\n");
        return 1;
    }
    const ReturnMsg loaded = AppSetting::instance()->initializeAt(dir.path());

    printf("%8s %10s %10s %12s %10s %10s %12s\n", "devices", "file MB", "load ms", "window ms", "again ms", "show ms",
           "us/device");
    QVector<int> counts;
    for (int n = largest / 8; n < largest; n *= 2)
        counts << n;
    counts << largest;
    for (int count : qAsConst(counts)) {
        const QByteArray json = deviceList(count);
        if (!writeFile(MeterListFile::filePath(), json)) {
            fprintf(stderr, "bench_devicelist: cannot write %s\n", qPrintable(MeterListFile::filePath()));
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        MeterListFile list;
        const int listed = list.meterList().size();
        const double loadMs = msSince(timer);
        auto *window = new InitialWindow(nullptr, loaded);
        const double windowMs = msSince(timer);
        window->refreshMeterTable();
        const double againMs = msSince(timer);
        window->show();
        QApplication::processEvents();
        const double showMs = msSince(timer);
        delete window;
        QApplication::processEvents();
        if (listed != count) {
            fprintf(stderr, "bench_devicelist: %d of %d devices listed\n", listed, count);
            return 1;
        }
        printf("%8d %10.1f %10.1f %12.1f %10.1f %10.1f %12.1f\n", count, json.size() / 1e6, loadMs, windowMs, againMs,
               showMs, (loadMs + windowMs + showMs) * 1000.0 / count);
        fflush(stdout);
    }
    return 0;
}
