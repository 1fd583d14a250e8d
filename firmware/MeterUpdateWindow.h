#pragma once

#include "meter/SortString.h"

#include <QMap>
#include <QScopedPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QWidget>

namespace Ui {
class MeterUpdateWindow;
}
class QTableWidgetItem;

// The window in which the user updates meter firmware over COM ports: it lists
// the machine's ports with the serial meter connected on each, takes the
// firmware file and the ticked ports, and shows each port's identification,
// progress and result as the request worker reports them. It does no serial or
// file work itself. A top-level window, created once and kept for the
// application's life.
class MeterUpdateWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MeterUpdateWindow(QWidget *parent = nullptr);
    ~MeterUpdateWindow() override;

    // The COM numbers of the ticked rows, in the order they were ticked.
    QVector<int> toDoList() const { return toDoVec; }
    QString firmwarePath() const { return filePath; }
    // The Connect whose reports the window takes: every Connect starts one of its
    // own; 0 once it has been ended by another file or a new opening.
    int phase() const { return connectPhase; }

    // "315" gives "3.15"; a text of one or two characters gives its first
    // character, "." and the whole text; an empty text stays empty.
    static QString formatVersion(const QString &version);
    // The software version in a firmware file name: its third "_" field with a
    // "." after the first character; empty when the name has no such field.
    static QString softwareVersionOfFile(const QString &fileName);

signals:
    void scanComPort();
    void meterUpdateConnectStart(QVector<int> toDoVec, QString filePath, int phase);
    void meterUpdateWriteStart(QVector<int> toDoVec, int phase);
    // A Connect has been ended by another file, another Connect or a new opening: what
    // the worker still holds back for it is not to run.
    void connectPhaseEnded(int phase);

public slots:
    // The worker's reports name the Connect they belong to: only the current
    // phase's are shown and counted.
    void setUpdateTable(QVector<int> comVec, QVector<SortString> keyVec);
    void setBinInfo(int phase, QString model, QString hardVer);
    void setDeviceInfo(int phase, int comNum, QString model, QString hardVer, QString softVer);
    void showConnectResult(int phase, int comNum, int ret);
    void showWriteResult(int phase, int comNum, int ret);
    void showUpdateStatus(int phase, int comNum, float status);
    void selectFile();
    void selectAll();
    void reset();

private slots:
    void onTagAdded(QVariant tag);
    void onTagRemoved(QVariant tag);
    void onScanClicked();
    void onConnectClicked();
    void onProceedClicked();

private:
    void setupWidgets();
    QList<int> rowsOf(int comNum) const;
    void setCell(int row, int column, const QString &text);
    void setStatusCell(int row, const QString &text, const QColor &colour);
    void showPhase(const QString &text, int portCount);
    // Ends the current phase and forgets what its connect found: the ports'
    // verdicts and boot-loader sessions, the file's identification and the
    // Proceed button.
    void forgetConnection();
    // Connect, Select file, Select All and the ticks: what would change the
    // Connect under way.
    void setConnectControlsEnabled(bool enabled);
    // A report of this phase's connect, for one of its ports still to report.
    bool awaitsConnectReport(int phase, int comNum) const;
    // A report of this phase's write, for one of its ports still to report.
    bool awaitsWriteReport(int phase, int comNum) const;
    // The ticked ports whose boot loader was connected in this opening with the
    // file shown, in to-do order.
    QVector<int> connectedPorts() const;
    // One line per port of the list whose meter is another model's:
    // "COM7: the meter is a VX01, the file is for QP01".
    QStringList mismatchedPorts(const QVector<int> &ports) const;
    // Asks before writing a file to meters of another model; true when the user
    // chose to write anyway.
    bool confirmMismatchedWrite(const QStringList &ports);

    QScopedPointer<Ui::MeterUpdateWindow> ui;
    QString filePath;
    QString fileName;
    bool selectAllState = false;
    QVector<int> toDoVec;
    int resultCounter = 0;
    QString fileModel; // the firmware file's model, as reported with its identification

    // What the connect of this opening found on a port, for the file shown.
    struct PortConnection
    {
        QString model;          // the boot loader's model
        bool matched = false;   // the verdict shown in its Status cell
        bool connected = false; // its boot loader waits for the write
    };
    QMap<int, PortConnection> portConnections;
    int connectPhase = 0;      // the Connect whose reports count; 0 none
    bool connecting = false;   // its connect runs
    QVector<int> phasePorts;   // the ports it connects
    QSet<int> connectReported; // those whose connect result came
    bool fileRefused = false;  // that phase found a file with nothing to write
    QVector<int> writingPorts; // the ports of the last write request
    QSet<int> writtenPorts;    // every port this phase sent to be written
    QSet<int> writeReported;   // those whose write result came
};
