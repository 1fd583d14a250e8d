// Log reads: the data, event and dual-source logs, each record or batch through a pointer
// register written and a window register read.
#include "comm/ModbusAdapter.h"

#include "comm/CommLogging.h"
#include "comm/Translator.h"
#include "meter/HiddenRegisters.h"
#include "meter/Meter.h"
#include "meter/RegisterKeys.h"
#include "pages/DataType.h"

#include <QStringList>
#include <QThread>

#include <cerrno>

QVector<ModbusValuePair> ModbusAdapter::readLogWindow(Meter *meter, modbus_t *context,
                                                      QVector<ModbusValuePair> &control, const QVariant &pointerValue,
                                                      const QVector<int> &fields, int firstWord, int &failures)
{
    const MeterModel model = meter->model();
    control[0].second = pointerValue;
    qCDebug(lcCommValues).noquote() << pointerValue.toString();
    errno = 0; // a write refused before any transfer leaves it so
    const int pointerFailed = writeValue(context, meter->registerDefinition(control[0].first), pointerValue);
    // A transfer its page change ended is no failure (the read ends before its next record).
    const bool pointerLeft = pointerFailed && endedByLeave(errno);
    if (!pointerLeft)
        failures += pointerFailed;
    if (!transfersHalted() && !pointerFailed)
        QThread::msleep(logPointerPauseMs);

    // The window is read only after its own pointer went through: a pointer the meter may
    // not have taken leaves the window holding the record asked for before, which must
    // never pass for this one. The record is then left undelivered, decoded from no words,
    // as a failed window read leaves it, and the window counts as not read.
    const RegisterDefinition window = meter->registerDefinition(control[1].first);
    const int windowWords = qMax(window.count, 0);
    QVector<quint16> words(qMax(windowWords, 1), 0);
    if (pointerFailed) {
        if (!pointerLeft) {
            ++failures;
            qCDebug(lcComm).noquote().nospace()
                << "Pointer " << pointerValue.toString() << " Write Failed : its record is not read!";
        }
    } else if (!context || windowWords == 0) {
        ++failures;
    } else if (readBlock(context, 3, window.address, window.count, words.data(), nullptr) == -1
               && !endedByLeave(errno)) {
        ++failures;
    }

    const bool linesOn = ValueLines::enabled();
    QVector<ModbusValuePair> values;
    int position = firstWord;
    for (int id : fields) {
        const RegisterDefinition d = meter->registerDefinition(id);
        const int count = qMax(d.count, 0);
        QVariant value; // a field reaching past the window gets no value, never words from outside it
        if (position + count <= windowWords)
            value = m_translator->decodeRegisters(words.constData(), count, d.dataType, position);
        if (linesOn)
            m_valueLines.add(RegisterKeys::name(model, id) + QStringLiteral(" is "),
                             HiddenRegisters::shown(model, id, value));
        values.append(ModbusValuePair(id, value));
        position += count;
    }
    if (linesOn) {
        QStringList shown;
        for (const ModbusValuePair &pair : qAsConst(values))
            shown << QString::number(pair.first) + QLatin1Char(':') + pair.second.toString();
        m_valueLines.add(shown.join(QLatin1Char(' ')));
        m_valueLines.write();
    }
    return values;
}

int ModbusAdapter::readDataLog(Meter *meter, QVector<ModbusValuePair> control, const QVector<int> &fields,
                               const int &startNum, const int &readNum)
{
    const ModbusConnection connection = meter->connection();
    modbus_t *context = beginOperation(connection, leftRead(connection, true));
    meter->clearDataLogRecords();
    if (control.size() < 2)
        return readNum > 0 ? 1 : 0;
    QVector<int> recordFields;
    recordFields << RegisterKeys::id(meter->model(), QStringLiteral("LOG1_FIRST_TIME")) << fields;
    const QString prefix = control[0].second.toString().left(8);
    int total = 0;
    for (int i = 0; i < readNum; ++i) {
        if (sendsNoMore())
            return readResult(total + undone(total, 1));
        const int n = startNum + i;
        const QString pointer = prefix + QStringLiteral("%1").arg(uint(n), 8, 16, QLatin1Char('0'));
        LogRecord record;
        record.recordNumber = n;
        record.fieldValues = readLogWindow(meter, context, control, pointer, recordFields, 2, total);
        meter->appendDataLogRecord(record);
        if (runState() == RunStopRequested)
            return readResult(total);
    }
    return readResult(total);
}

int ModbusAdapter::readEventLog(Meter *meter, QVector<ModbusValuePair> control, const QVector<int> &fields,
                                const int &startNum, const int &readNum)
{
    // Once asked for, an event-log read runs: its page shows its records until they are in.
    TaskGate::Ends ends;
    ends.unrun = false;
    modbus_t *context = beginOperation(meter->connection(), ends);
    meter->clearEventRecords();
    if (control.size() < 2)
        return readNum > 0 ? 1 : 0;
    int total = 0;
    int remaining = qMax(readNum, 0);
    int current = startNum;
    while (remaining != 0) {
        if (sendsNoMore())
            return readResult(total + undone(total, 1));
        const int batch = qMin(remaining, 10);
        remaining -= batch;
        const QString pointer = QStringLiteral("%1%2")
                                    .arg(uint(current), 4, 16, QLatin1Char('0'))
                                    .arg(uint(batch), 4, 16, QLatin1Char('0'));
        const QVector<ModbusValuePair> values = readLogWindow(meter, context, control, pointer, fields, 0, total);
        for (int k = 0; k < batch; ++k) {
            LogRecord record;
            record.recordNumber = current + k;
            record.fieldValues = values.mid(5 * k, 5);
            meter->appendEventRecord(record);
        }
        current += batch;
    }
    return readResult(total);
}

int ModbusAdapter::readDualLog(Meter *meter, QVector<ModbusValuePair> control, const QVector<int> &fields,
                               const int &readNum)
{
    const ModbusConnection connection = meter->connection();
    modbus_t *context = beginOperation(connection, leftRead(connection, true));
    meter->clearDualRecords();
    if (control.size() < 2)
        return readNum > 0 ? 1 : 0;
    // The pointer is written by its register's data type: a number register gets the
    // record number itself, a text register its four hexadecimal digits.
    const bool numberPointer = meter->registerDefinition(control[0].first).dataType == DataType::Int32;
    int total = 0;
    int n = 1;
    while (n <= readNum) {
        if (sendsNoMore())
            return readResult(total + undone(total, 1));
        const QVariant pointer = numberPointer ? QVariant(n)
                                               : QVariant(QStringLiteral("%1").arg(uint(n), 4, 16, QLatin1Char('0')));
        const QVector<ModbusValuePair> values = readLogWindow(meter, context, control, pointer, fields, 0, total);
        const int batch = (readNum - n >= 5) ? 5 : readNum - n + 1;
        for (int k = 0; k < batch; ++k) {
            LogRecord record;
            record.recordNumber = n + k;
            record.fieldValues = values.mid(9 * k, 9);
            meter->appendDualRecord(record);
        }
        if (runState() == RunStopRequested)
            return readResult(total);
        n += batch;
    }
    return readResult(total);
}
