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
class SelectCheckBox;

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
    // own; 0 once it has been ended by another file or a new opening, and after a
    // new opening during a write (whose own reports still count until it ends).
    int phase() const { return connectPhase.number; }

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
    // phase's connect reports are shown and counted, and the last write's for its
    // own ports. A new opening while a write runs keeps that write, its file and
    // its ports' rows until each of them has reported.
    void setUpdateTable(QVector<int> comVec, QVector<SortString> keyVec);
    void setBinInfo(int phase, QString model, QString hardVer);
    void setDeviceInfo(int phase, int comNum, QString model, QString hardVer, QString softVer);
    void showConnectResult(int phase, int comNum, int ret);
    void showWriteResult(int phase, int comNum, int ret);
    void showUpdateStatus(int phase, int comNum, float status);
    // The Connect of the phase cannot start (its file or the firmware keys cannot be read):
    // it ends at once with the headline in the status label and the reason in the note
    // below the table; no port was asked for.
    void refuseConnect(int phase, const QString &headline, const QString &reason);
    // Does nothing while a write runs: the file being written stays the one shown.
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
    // What a port's connect found, for the file shown.
    struct PortFinding
    {
        QString model;          // the boot loader's model
        QString hardVer;        // its hardware version, as reported
        QString softVer;        // its software version, as reported
        bool matched = false;   // the verdict shown in its Status cell
        bool connected = false; // its boot loader waits for the write
    };

    // One Connect: the ports it asks for and what each one's connect found.
    struct ConnectPhase
    {
        int number = 0;               // tags the worker's reports of it; 0 none
        QVector<int> portsAsked;      // in to-do order
        QSet<int> portsReported;      // those whose connect result came
        bool running = false;         // results are still to come
        bool fileRefused = false;     // the file was found to have nothing to write
        QString fileModel;            // the file's model, as its identification reported it
        QMap<int, PortFinding> found; // per port asked for
        QMap<int, QString> failures;  // why a port's connect failed, where it is known
        QString refusal;              // why the Connect could not start
    };

    // One Proceed: the ports it writes and what has come back from them. It is
    // under way until every one of them has reported its result.
    struct FirmwareWrite
    {
        int phase = 0;                     // the Connect whose boot-loader sessions it writes; 0 none
        QVector<int> portsToWrite;         // the ports it writes, in to-do order
        QMap<int, bool> portsReported;     // those whose result came: true when written
        QMap<int, QString> latestProgress; // the last progress text of each port
        QMap<int, PortFinding> found;      // what their connect found, for the rows of a new opening
        bool running() const { return portsReported.size() < portsToWrite.size(); }
    };

    void setupWidgets();
    // The note below the table: the ports a running Connect still waits for, and why a
    // Connect could not start or a port's connect failed.
    void updateNote();
    QList<int> rowsOf(int comNum) const;
    void setCell(int row, int column, const QString &text);
    void setStatusCell(int row, const QString &text, const QColor &colour);
    // The status label's "Connecting...   1 / 2" and "Writing Firmware...   1 / 2".
    void showCount(const QString &text, int reported, int asked);
    // A port's identification and verdict in its row.
    void showFinding(int row, const PortFinding &found);
    void showWriteResultCell(int row, bool written);
    // The row of a port being written, in a new opening: what its connect found,
    // then how far its write has come.
    void showWrittenPort(int comNum);
    // Ends the current phase and forgets what its connect found and wrote: the
    // ports' verdicts and boot-loader sessions, the file's identification and the
    // Proceed button.
    void forgetConnection();
    // Connect, Select file, Select All and the ticks: what would start another
    // Connect or change the file.
    void setConnectControlsEnabled(bool enabled);
    // Those and Proceed as the phase allows: held while a Connect or a write runs,
    // Proceed usable while a ticked port's boot loader, connected in this opening,
    // waits for its write.
    void updateControls();
    // The check box of every row.
    QList<SelectCheckBox *> rowBoxes() const;
    bool isEveryRowTicked() const;
    // "Unselect All" while every row is ticked, else "Select All".
    void updateSelectAllText();
    // The status label's "Writing Firmware...   1 / 2" of the last write.
    void showWriteCount();
    // A report of this phase's connect, for one of its ports still to report.
    bool awaitsConnectReport(int phase, int comNum) const;
    // A report of the last write, for one of its ports still to report.
    bool awaitsWriteReport(int phase, int comNum) const;
    // The ticked ports whose boot loader was connected in this opening with the
    // file shown, in to-do order.
    QVector<int> connectedPorts() const;
    // Sends the ports to be written, with the boot-loader sessions of this Connect.
    void startWrite(const QVector<int> &ports);
    // One line per port of the list whose meter is another model's:
    // "COM7: the meter is a VX01, the file is for QP01".
    QStringList mismatchedPorts(const QVector<int> &ports) const;
    // Asks before writing a file to meters of another model; true when the user
    // chose to write anyway.
    bool confirmMismatchedWrite(const QStringList &ports);

    QScopedPointer<Ui::MeterUpdateWindow> ui;
    QString filePath;
    QString fileName;
    QVector<int> toDoVec;
    ConnectPhase connectPhase; // the Connect whose reports count
    FirmwareWrite lastWrite;   // the last Proceed's, kept after it ends for its rows
};
