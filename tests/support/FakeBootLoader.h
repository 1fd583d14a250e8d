#pragma once

#include "firmware/BootTiming.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// The update's pauses made short enough for tests that talk to a FakeBootLoader:
// a short erase and quick result reports.
BootTiming quickBootTiming();

// A meter's boot loader on the far end of a pty pair: it reads the frames the
// firmware update sends and answers them as the meters do, or fails at a chosen
// point. It runs on a thread of its own from start() to stop().
class FakeBootLoader
{
public:
    enum class Fault {
        None,
        NoEraseAck,
        NoEraseDone,
        WrongEcho, // the echo of data page faultPage carries another address
        NoLengthAck,
        NoFinishAck,
        NoFinalF2Ack,
    };

    // Where a reply can be held back.
    enum class Stage {
        Identify,
        EraseAck,
        EraseDone,
        PageEcho,
        LengthAck, // 0xF1
        FinishAck, // 0xF3
        FinalF2,   // the probe after the finish
    };

    struct Behaviour
    {
        bool inBootLoader = true; // answers identify at once
        int echoEnterBootAt = -1; // index of the enter-boot request it echoes; -1 never
        // A meter whose Modbus line runs at this speed: it echoes the enter-boot request that
        // comes at it; 0 none. A pty pair carries no speed, so the fake reads the one the
        // program set on its end of the pair, programDevice.
        int echoEnterBootAtBaud = 0;
        QString programDevice;
        int answerF2At = -1;          // index of the 0xF2 probe (before boot) it answers; -1 never
        bool statusFirst = false;     // answers identify with two status replies, then accepts the patched frame
        bool hangsOnceBooted = false; // once its boot loader runs it answers nothing (a boot loader that hung)
        Fault fault = Fault::None;
        int faultPage = 0;
        QByteArray model = "VX01";
        QByteArray hardVer = "100";
        QByteArray softVer = "315";
        // From the erase acknowledgement to its completion: long enough that a program held
        // back by a busy machine still reads the acknowledgement alone.
        int eraseMs = 1000;
        int secondStatusMs = 280; // from the first status reply to the second
        // Replies sent this many ms after their frame came, by stage; a page's echo only
        // for the page delayedPage (-1: every page).
        QMap<Stage, int> replyDelayMs;
        int delayedPage = -1;
        // The line goes away after part of the reply at this stage (a page's echo: of page
        // faultPage): the fake sends the reply's first half and, once the program's end
        // (programDevice) holds it and the program has had a few polls to count it, calls
        // the line-cut hook, which ends the line.
        bool cutLine = false;
        Stage cutAt = Stage::EraseAck;
    };

    struct Page
    {
        quint32 address;
        QByteArray data; // padded, as sent
    };

    explicit FakeBootLoader(const QString &devicePath, const Behaviour &behaviour);
    ~FakeBootLoader();

    bool start();
    void stop();

    // Called on the fake's thread for every data frame, before it answers.
    void setDataFrameHook(std::function<void()> hook) { dataHook = std::move(hook); }
    // Called on the fake's thread for every enter-boot request, before it answers.
    void setEnterBootHook(std::function<void()> hook) { enterBootHook = std::move(hook); }
    // Called on the fake's thread where the behaviour cuts the line.
    void setLineCutHook(std::function<void()> hook) { cutHook = std::move(hook); }
    // Whether the line was cut.
    bool lineCut() const { return cut.load(); }

    // What arrived (copies; safe while running).
    QVector<QByteArray> frames() const;
    QVector<Page> pages() const;
    int count(quint8 command) const; // boot-loader frames of a command code
    int enterBootRequests() const;
    // The program's line speed at each enter-boot request (with programDevice; -1 for a
    // speed without a standard constant).
    QVector<int> enterBootSpeeds() const;
    int badCrcFrames() const;
    qint64 lengthFrameTotal() const; // -1 when no length frame came

private:
    void run();
    void handle(const QByteArray &frame);
    // One step per boot-loader command; a step given the held lock lets it go before it replies.
    void handleEnterBoot(const QByteArray &frame, std::unique_lock<std::mutex> &lock);
    void handleProbe(std::unique_lock<std::mutex> &lock);
    void handleIdentify(std::unique_lock<std::mutex> &lock);
    void handleErase();
    void handlePage(const QByteArray &frame, quint8 command, std::unique_lock<std::mutex> &lock);
    void reply(const QByteArray &bytes);
    // A reply at a stage, cut short there when the behaviour says so.
    void replyAt(Stage stage, const QByteArray &bytes, int page = -1);
    // Waits the delay the behaviour asks for at that stage.
    void holdReply(Stage stage, int page = -1) const;
    int frameLength(const QByteArray &buffer) const;

    QString path;
    Behaviour b;
    std::thread worker;
    std::atomic<bool> running{false};
    int fd = -1;
    int programFd = -1; // the program's end, only looked at
    std::function<void()> dataHook;
    std::function<void()> cutHook;
    std::function<void()> enterBootHook;
    std::atomic<bool> cut{false};

    mutable std::mutex mutex;
    QVector<QByteArray> received;
    QVector<Page> receivedPages;
    int enterBootCount = 0;
    QVector<int> enterBootSpeedsSeen;
    int f2BeforeBoot = 0;
    int statusRepliesSent = 0;
    int badCrc = 0;
    qint64 lengthTotal = -1;
    bool booted = false;
};
