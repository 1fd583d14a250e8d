#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>

class QProcess;

// Waits on processes a test starts and on processes they start in turn, which a test
// can only see by their process id.
namespace ChildProcessWatch {

// Whether the process has ended: gone, or a zombie nobody has reaped yet.
bool processEnded(qint64 pid);

// Polls done() until it holds or timeoutMs have passed; its last value.
bool pollUntil(const std::function<bool()> &done, int timeoutMs);

// The next line the process prints, within timeoutMs; empty when none comes.
QByteArray nextLine(QProcess &process, int timeoutMs);

// The processor time (user and system) the process has used so far, in ms; -1 once it is
// gone.
qint64 cpuTimeMs(qint64 pid);

} // namespace ChildProcessWatch
