#pragma once

#include "comm/LinkTiming.h"
#include "platform/InputWait.h"

#include <QtGlobal>

#include <modbus.h>

// The TCP side of a libmodbus context, for every transfer on it: the header of a request,
// with a transaction id from the one counter of the link, and the receipt of the reply
// to the request sent last. Replies are read as frames by their MBAP header: the length
// field says where a frame ends, and it must agree with the PDU it carries (a reply of a
// known function has a length of its own, by its byte count), so that a frame is always
// read whole and the stream never falls out of step. A frame whose header is no Modbus
// header (another protocol id, a length no PDU has) or whose length disagrees with its
// PDU is a bad frame: the stream is out of step there, and what is pending is dropped.
// libmodbus's own calls frame replies by their function code and check neither the length
// field nor the unit id, so a reply from another unit behind a gateway would be taken;
// here it is refused, as an RTU reply from another slave is. A reply with an earlier
// transaction id answers a request given up on (it came after its time-out, or its task
// was no longer wanted): it is dropped whole and the wait goes on for this request's own,
// until the time-out however many come. A frame cut by the end of a wait stays where it
// was read to: its rest is read, and the frame dropped whatever its id, before anything
// else. Failures set errno as libmodbus does.
class TcpFrame
{
public:
    enum : int { headerLength = 7 };

    // Whether the context is a Modbus TCP link.
    static bool isTcp(modbus_t *context);

    // Drops the frames already come (late replies to requests given up on; the one being
    // read too, once whole), then sends pdu with the next transaction id and the context's
    // unit id. 0, or -1 when it did not go out whole within the time-out.
    int sendRequest(modbus_t *context, const LinkTiming &timing, const quint8 *pdu, int pduLength);
    // Waits up to the time-out, for the whole of it, for the reply to the request sent last
    // and lays its PDU (function code first) into pdu (MODBUS_MAX_PDU_LENGTH bytes): its
    // length, or -1. The wait ends early when abandoned says the reply is no longer wanted
    // (ECANCELED): the reply that still comes carries its own id and is dropped by
    // whichever wait sees it.
    int receivePdu(modbus_t *context, const LinkTiming &timing, quint8 *pdu,
                   const InputWait::CancelCheck &abandoned = InputWait::CancelCheck());

private:
    enum class Read {
        Whole,     // a frame is read whole
        Bad,       // the input is no frame: dropped
        Quiet,     // the wait ended before the frame was whole
        Cancelled, // the caller's check ended the wait
        Failed,    // the connection failed (errno set)
    };
    // Reads the frame begun (or the next one) until it is whole or deadline passes.
    Read readFrame(int socket, InputWait::Clock::time_point deadline, const InputWait::CancelCheck &abandoned);
    // Reads into the frame until it holds count bytes.
    Read fill(int socket, int count, InputWait::Clock::time_point deadline, const InputWait::CancelCheck &abandoned);
    // The stream is out of step: the frame begun and whatever is pending go.
    void dropAll(int socket);
    // A frame begun on another socket is no part of this one's stream.
    void follow(int socket);
    int frameLength() const; // of the frame read whole: header and PDU

    quint16 m_transactionId = 0;
    int m_socket = -1;
    quint8 m_frame[MODBUS_MAX_ADU_LENGTH]; // the frame being read, m_have bytes of it
    int m_have = 0;
    bool m_begunBeforeRequest = false; // the frame being read began before the request sent last
};
