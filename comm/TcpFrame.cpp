#include "comm/TcpFrame.h"

#include "comm/RequestPdu.h"
#include "platform/StreamSocket.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/socket.h>

namespace {

constexpr int exceptionFlag = 0x80;
// A header's length field counts the unit id and a PDU of at least its function code.
constexpr int minLengthField = 2;
constexpr int maxLengthField = MODBUS_MAX_PDU_LENGTH + 1;

int word(const quint8 *bytes) { return bytes[0] << 8 | bytes[1]; }

// The length a reply PDU has by its own bytes (have of them: its function code, and the
// byte after it when the PDU has one), or -1 for a function whose replies do not say it.
// A read's reply has at least its function code and byte count.
int pduLengthOf(const quint8 *pdu, int have)
{
    const int function = pdu[0];
    if (function & exceptionFlag)
        return 2;
    switch (function) {
    case MODBUS_FC_READ_COILS:
    case MODBUS_FC_READ_DISCRETE_INPUTS:
    case MODBUS_FC_READ_HOLDING_REGISTERS:
    case MODBUS_FC_READ_INPUT_REGISTERS:
        return have >= 2 ? 2 + pdu[1] : 2;
    case MODBUS_FC_WRITE_SINGLE_COIL:
    case MODBUS_FC_WRITE_SINGLE_REGISTER:
    case MODBUS_FC_WRITE_MULTIPLE_COILS:
    case MODBUS_FC_WRITE_MULTIPLE_REGISTERS:
        return 5;
    default:
        return -1;
    }
}

} // namespace

bool TcpFrame::isTcp(modbus_t *context) { return context && modbus_get_header_length(context) == headerLength; }

void TcpFrame::follow(int socket)
{
    if (socket == m_socket)
        return;
    m_socket = socket;
    m_have = 0;
    m_begunBeforeRequest = false;
}

int TcpFrame::frameLength() const { return headerLength - 1 + word(m_frame + 4); }

void TcpFrame::dropAll(int socket)
{
    m_have = 0;
    m_begunBeforeRequest = false;
    quint8 discard[256];
    for (;;) {
        const ssize_t got = ::recv(socket, discard, sizeof discard, MSG_DONTWAIT);
        if (got > 0 || (got < 0 && errno == EINTR))
            continue;
        return;
    }
}

TcpFrame::Read TcpFrame::fill(int socket, int count, InputWait::Clock::time_point deadline,
                              const InputWait::CancelCheck &abandoned)
{
    while (m_have < count) {
        const ssize_t got = ::recv(socket, m_frame + m_have, size_t(count - m_have), MSG_DONTWAIT);
        if (got > 0) {
            m_have += int(got);
            continue;
        }
        if (got == 0) {
            // The peer closed the connection, as libmodbus reports it.
            m_have = 0;
            errno = ECONNRESET;
            return Read::Failed;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            m_have = 0;
            return Read::Failed;
        }
        switch (InputWait::until(socket, deadline, abandoned)) {
        case InputWait::Result::Cancelled:
            return Read::Cancelled;
        case InputWait::Result::Quiet:
            return Read::Quiet;
        case InputWait::Result::Ready:
        case InputWait::Result::Failed: // the next read tells what became of the connection
            break;
        }
    }
    return Read::Whole;
}

TcpFrame::Read TcpFrame::readFrame(int socket, InputWait::Clock::time_point deadline,
                                   const InputWait::CancelCheck &abandoned)
{
    Read read = fill(socket, headerLength, deadline, abandoned);
    if (read != Read::Whole)
        return read;
    const int length = word(m_frame + 4);
    if (word(m_frame + 2) != 0 || length < minLengthField || length > maxLengthField) {
        dropAll(socket);
        return Read::Bad;
    }
    // The function code and the byte after it say how long the PDU is: a length field that
    // says otherwise is no frame to go by.
    const int head = headerLength + std::min(length - 1, 2);
    read = fill(socket, head, deadline, abandoned);
    if (read != Read::Whole)
        return read;
    const int pduLength = pduLengthOf(m_frame + headerLength, head - headerLength);
    if (pduLength != -1 && pduLength != length - 1) {
        dropAll(socket);
        return Read::Bad;
    }
    return fill(socket, headerLength - 1 + length, deadline, abandoned);
}

int TcpFrame::sendRequest(modbus_t *context, const LinkTiming &timing, const quint8 *pdu, int pduLength)
{
    quint8 request[headerLength + RequestPdu::maxLength];
    if (!isTcp(context) || pduLength < 1 || pduLength > RequestPdu::maxLength)
        return RequestPdu::failed(EINVAL);
    const int socket = modbus_get_socket(context);
    follow(socket);
    // What came before this request answers requests given up on: whole frames are dropped,
    // a frame begun is read to its end (and dropped) by the next receipt, input that is no
    // frame goes. Nothing is waited for.
    while (readFrame(socket, InputWait::Clock::now(), InputWait::CancelCheck()) == Read::Whole)
        m_have = 0;
    // Whatever id its header holds (a length that lies takes the next reply's bytes), that
    // frame answers no request sent after it began.
    m_begunBeforeRequest = m_have > 0;
    const int unit = modbus_get_slave(context);
    ++m_transactionId;
    const int length = pduLength + 1;
    const quint8 header[headerLength] = {quint8(m_transactionId >> 8), quint8(m_transactionId), 0,           0,
                                         quint8(length >> 8),          quint8(length),          quint8(unit)};
    std::memcpy(request, header, headerLength);
    std::memcpy(request + headerLength, pdu, size_t(pduLength));
    return StreamSocket::sendAll(socket, request, size_t(headerLength + pduLength), timing.responseTimeoutMs()) ? 0
                                                                                                                : -1;
}

int TcpFrame::receivePdu(modbus_t *context, const LinkTiming &timing, quint8 *pdu,
                         const InputWait::CancelCheck &abandoned)
{
    const int socket = modbus_get_socket(context);
    follow(socket);
    const int unit = modbus_get_slave(context);
    // The whole reply, however it comes, within the time-out, counted from here whatever
    // comes before it: late replies to earlier requests are dropped until then, however many
    // (a meter behind a cable put back answers every request held meanwhile in one burst).
    const InputWait::Clock::time_point deadline = InputWait::Clock::now() + timing.responseTimeout;
    // Once the deadline is seen passed, the bytes that had come by then are still read (a
    // reading thread woken late finds its reply behind a late one): no more than those, so
    // that a flood of late replies cannot hold the wait open.
    int lateBytesLeft = -1;
    for (;;) {
        switch (readFrame(socket, deadline, abandoned)) {
        case Read::Whole:
            break;
        case Read::Bad:
            return RequestPdu::failed(EMBBADDATA);
        case Read::Quiet:
            return RequestPdu::failed(ETIMEDOUT);
        case Read::Cancelled:
            return RequestPdu::failed(ECANCELED);
        case Read::Failed:
            return -1;
        }
        const int length = frameLength();
        const bool stale = m_begunBeforeRequest || quint16(word(m_frame)) != m_transactionId;
        m_have = 0;
        m_begunBeforeRequest = false;
        if (stale) {
            // A late reply to an earlier request, dropped. The deadline bounds the waiting,
            // not the reading of what came in time.
            if (lateBytesLeft >= 0)
                lateBytesLeft = std::max(0, lateBytesLeft - length);
            else if (InputWait::Clock::now() >= deadline)
                lateBytesLeft = StreamSocket::pendingBytes(socket);
            if (lateBytesLeft == 0)
                return RequestPdu::failed(ETIMEDOUT);
            continue;
        }
        if (m_frame[6] != unit)
            return RequestPdu::failed(EMBBADDATA);
        std::memcpy(pdu, m_frame + headerLength, size_t(length - headerLength));
        return length - headerLength;
    }
}
