// Page reads and writes: a page's blocks read and decoded into the meter's value cache, an
// update written and read back, a list of writes (clear, set time).
#include "comm/ModbusAdapter.h"

#include "comm/CommLogging.h"
#include "comm/ReadBack.h"
#include "comm/SplitRegisterRead.h"
#include "comm/Translator.h"
#include "meter/HiddenRegisters.h"
#include "meter/Meter.h"
#include "meter/RegisterKeys.h"

#include <QThread>

#include <algorithm>

#include <cerrno>

const ModbusAdapter::PagePlan &ModbusAdapter::pagePlan(Meter *meter, const QVector<PageReadInfo> &blocks,
                                                       const QVector<int> &registerIds)
{
    if (m_plan.meter == meter && m_plan.blocks == blocks && m_plan.registerIds == registerIds)
        return m_plan;
    m_plan = PagePlan();
    m_plan.meter = meter;
    m_plan.blocks = blocks;
    m_plan.registerIds = registerIds;
    m_plan.definitions.reserve(registerIds.size());
    for (int id : registerIds)
        m_plan.definitions << meter->registerDefinition(id);
    for (const PageReadInfo &block : blocks) {
        QVector<int> members;
        for (int i = 0; i < m_plan.definitions.size(); ++i) {
            const RegisterDefinition &d = m_plan.definitions[i];
            // Wholly inside the block, and read with the block's function code.
            if (d.readFunctionCode == block.functionCode && d.count >= 0 && d.address >= block.startAddress
                && d.address + d.count <= block.startAddress + block.count)
                members << i;
        }
        // Stored in ascending id order (a stable sort keeps a repeated id's later value last):
        // the value cache is a map by id, and neighbouring inserts share their path there.
        std::stable_sort(members.begin(), members.end(), [&](int a, int b) { return registerIds[a] < registerIds[b]; });
        m_plan.members << members;
    }
    return m_plan;
}

void ModbusAdapter::prepareValueLines(MeterModel model)
{
    if (m_plan.lineHeads.size() == m_plan.registerIds.size() && m_plan.lineOrder.size() == m_plan.members.size())
        return;
    m_plan.lineHeads.clear();
    m_plan.masked.clear();
    for (int id : qAsConst(m_plan.registerIds)) {
        m_plan.lineHeads << RegisterKeys::name(model, id) + QStringLiteral(" is ");
        m_plan.masked << HiddenRegisters::isHidden(model, id);
    }
    m_plan.lineOrder.clear();
    for (const QVector<int> &members : qAsConst(m_plan.members)) {
        QVector<int> order(members.size());
        for (int p = 0; p < order.size(); ++p)
            order[p] = p;
        std::sort(order.begin(), order.end(), [&](int a, int b) { return members[a] < members[b]; });
        m_plan.lineOrder << order;
    }
}

int ModbusAdapter::readPage(Meter *meter, const QVector<PageReadInfo> &blocks, const QVector<int> &registerIds)
{
    const ModbusConnection connection = meter->connection();
    modbus_t *context = beginOperation(connection, leftRead(connection, false));
    const PagePlan &plan = pagePlan(meter, blocks, registerIds);
    if (ValueLines::enabled())
        prepareValueLines(meter->model());

    // Blocks of holding registers go out as a request and a reply apart: while the meter
    // answers one block, the block before it is decoded and stored, so decoding adds next
    // to nothing to the time on the wire. Other blocks are read with the plain call.
    int failures = 0;
    int pending = -1; // the block read last, not yet decoded
    const auto storePending = [&] {
        if (pending >= 0)
            storeBlock(meter, plan, pending, m_blockBuffers[pending % 2]);
        pending = -1;
    };
    for (int b = 0; b < blocks.size(); ++b) {
        // A halted read, or one left while it waited out a failed block, ends with the block
        // already on the wire; the rest count as failed. So does a read left once a block of it
        // has failed: over TCP a failure owes the line no wait to end, and each further
        // block of a meter that has stopped answering would cost the next page a time-out.
        // A read left before any block of it failed is no failure: its page is gone.
        if (sendsNoMore() || (failures > 0 && waitAbandoned())) {
            failures += undone(failures, blocks.size() - b);
            break;
        }
        const PageReadInfo &block = blocks[b];
        BlockBuffer &buffer = m_blockBuffers[b % 2];
        const int size = qMax(block.count, 1);
        int rc = -1;
        int error = ENOTCONN;
        if (block.functionCode == 3 && SplitRegisterRead::suits(context, block.count)) {
            buffer.words.fill(0, size);
            rc = m_splitRead.send(m_link, context, block.startAddress, block.count);
            error = errno;
            storePending();
            if (rc != -1) {
                rc = m_splitRead.receive(m_link, context, buffer.words.data());
                error = errno;
            }
        } else {
            storePending();
            if (block.functionCode == 3)
                buffer.words.fill(0, size);
            else
                buffer.bits.fill(0, size);
            if (context) {
                rc = readBlock(context, block.functionCode, block.startAddress, block.count, buffer.words.data(),
                               buffer.bits.data());
                error = errno;
            }
        }
        if (rc == -1 && endedByLeave(error)) {
            // The reply wait its page change ended (a network link): the block is not read,
            // and counts as failed only in a read that has failed already.
            failures += undone(failures, blocks.size() - b);
            break;
        }
        if (rc == -1) {
            ++failures;
            qCDebug(lcComm).noquote().nospace()
                << "Start Address : " << block.startAddress << " Read Failed : " << errorText(error) << "!";
            continue;
        }
        pending = b;
    }
    storePending();
    return readResult(failures);
}

void ModbusAdapter::storeBlock(Meter *meter, const PagePlan &plan, int blockIndex, const BlockBuffer &buffer)
{
    const PageReadInfo &block = plan.blocks[blockIndex];
    const QVector<int> &members = plan.members[blockIndex];
    if (members.isEmpty())
        return;
    m_decoded.clear(); // keeps its capacity from one block to the next
    for (int i : members) {
        const RegisterDefinition &d = plan.definitions[i];
        const int position = d.address - block.startAddress;
        const QVariant value = block.functionCode == 3
            ? m_translator->decodeRegisters(buffer.words.constData(), d.count, d.dataType, position)
            : m_translator->decodeBits(buffer.bits.constData(), d.count, d.dataType, position);
        m_decoded.append(ModbusValuePair(plan.registerIds[i], value));
    }
    // Prepared by readPage when the lines are on; switched on in the middle of a read, they
    // start with the next one.
    if (ValueLines::enabled() && plan.lineOrder.size() == plan.members.size()) {
        for (int p : plan.lineOrder[blockIndex]) {
            const int i = members[p];
            if (plan.masked[i])
                m_valueLines.add(plan.lineHeads[i], HiddenRegisters::mask());
            else
                m_valueLines.add(plan.lineHeads[i], m_decoded[p].second);
        }
        m_valueLines.write();
    }
    meter->updateValues(m_decoded);
}

int ModbusAdapter::readRegister(const ModbusConnection &connection, const RegisterDefinition &d, QVariant &value)
{
    return readValue(beginOperation(connection), d, value);
}

int ModbusAdapter::writeRegister(const ModbusConnection &connection, const RegisterDefinition &d, const QVariant &value)
{
    return writeValue(beginOperation(connection), d, value);
}

int ModbusAdapter::updatePage(Meter *meter, QVector<ModbusValuePair> values)
{
    modbus_t *context = beginOperation(meter->connection());
    const MeterModel model = meter->model();
    // A count of failed steps, not of values: 0 is a whole success, any other the failure.
    int failures = 0;
    for (const ModbusValuePair &pair : qAsConst(values)) {
        // Halted: neither the next write nor the read-back of the last one goes out.
        if (sendsNoMore())
            return failures + 1;
        const RegisterDefinition d = meter->registerDefinition(pair.first);
        const int writeFailed = writeValue(context, d, pair.second);
        const int writeError = errno;
        if (sendsNoMore())
            return failures + writeFailed + 1;
        QThread::msleep(readBackPauseMs);
        QVariant readBack;
        QVector<quint16> held;
        const int readFailed = readValue(context, d, readBack, held);
        const QString readText = readBack.toString().toLower();
        const QString writeText = pair.second.toString();
        const bool matched = readFailed == 0 && ReadBack::holdsWritten(*m_translator, d, held, readBack, pair.second);
        // The pair of lines belongs to the per-value output; for a value the meter did not
        // take they are the failure's only trace and are written with the operation's lines.
        const QLoggingCategory &category = matched ? lcCommValues() : lcComm();
        if (category.isDebugEnabled()) {
            const bool hidden = HiddenRegisters::isHidden(model, pair.first);
            qCDebug(category).noquote() << "readValue is " + (hidden ? HiddenRegisters::mask() : readText);
            qCDebug(category).noquote() << "writeValue is " + (hidden ? HiddenRegisters::mask() : writeText);
        }
        if (!matched) {
            failures += writeFailed + readFailed + 1;
            continue;
        }
        // What the meter holds decides: it took the write, whatever became of its reply.
        if (writeFailed)
            qCDebug(lcComm).noquote().nospace()
                << "Address : " << d.address << " Write Reply Lost : " << errorText(writeError)
                << ", the read-back holds the value written!";
        meter->setValue(pair.first, pair.second);
    }
    return failures;
}

int ModbusAdapter::writeValues(Meter *meter, QVector<ModbusValuePair> values)
{
    modbus_t *context = beginOperation(meter->connection());
    int failures = 0;
    for (const ModbusValuePair &pair : qAsConst(values)) {
        if (sendsNoMore())
            return failures + 1;
        failures += writeValue(context, meter->registerDefinition(pair.first), pair.second);
        if (!transfersHalted())
            QThread::msleep(writePauseMs);
    }
    return failures;
}
