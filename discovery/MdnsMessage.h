#pragma once

// DNS message code of the LAN scan: building and sending an mDNS query of
// DNS-SD questions, receiving replies and walking their resource records, and
// reading names and record data out of a received message.
//
// Every function works on caller-owned buffers only; nothing is allocated and
// nothing is kept between calls, so any thread may call them. No read or write
// ever leaves the buffer size it was given: names, labels and record data are
// bounded by the message size, texts by their capacity, a query by its buffer.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/NetworkSocket.h"

// The mDNS port; the group addresses come from mdnsMulticastDestination().
constexpr std::uint16_t kMdnsPort = 5353;

// Record types the scan knows by name.
constexpr int kDnsTypeA = 1;
constexpr int kDnsTypePtr = 12;
constexpr int kDnsTypeTxt = 16;
constexpr int kDnsTypeAaaa = 28;
constexpr int kDnsTypeSrv = 33;

// Section kinds handed to the record callback.
constexpr int kMdnsSectionAnswer = 1;
constexpr int kMdnsSectionAuthority = 2;
constexpr int kMdnsSectionAdditional = 3;

// One question: record type, the name as dotted text (a trailing "." is
// allowed) and its length in bytes.
struct MdnsQuestion
{
    int type;
    const char *name;
    std::size_t length;
};

// A text inside a caller's buffer; not NUL-terminated, only length bytes count.
struct MdnsText
{
    const char *text;
    std::size_t length;
};

// One label of a name in a message: position of its first character (-1 for
// an invalid label), its length (0 at the end of the name) and whether a
// compression pointer was followed to reach it.
struct DnsLabel
{
    std::ptrdiff_t offset;
    std::size_t length;
    bool followedPointer;
};

// Optional compression context of the name writer: offsets of the labels
// written so far, a ring of 16 slots.
struct DnsNameContext
{
    std::size_t offsets[16];
    std::size_t count;
    std::size_t next;
};

struct MdnsSrvRecord
{
    MdnsText name;
    std::uint16_t priority;
    std::uint16_t weight;
    std::uint16_t port;
};

struct MdnsTxtPair
{
    MdnsText key;
    MdnsText value;
};

// Where sendMulticast sends: the mDNS groups, unless a caller (a test) names
// other endpoints.
struct MdnsDestination
{
    sockaddr_in ipv4;
    sockaddr_in6 ipv6;
};

// 224.0.0.251 and [ff02::fb], both port 5353.
MdnsDestination mdnsMulticastDestination();

// Called once per accepted resource record. Returns 0 to go on, anything else
// to stop the walk of the current section.
using MdnsRecordCallback = int (*)(int socket, const sockaddr *from, std::size_t fromLength, int section,
                                   std::uint16_t transactionId, std::uint16_t recordType, std::uint16_t recordClass,
                                   std::uint32_t ttl, const void *message, std::size_t size, std::size_t nameOffset,
                                   std::size_t nameLength, std::size_t dataOffset, std::size_t dataLength,
                                   void *userData);

std::uint16_t readBigEndian16(const void *at);
std::uint32_t readBigEndian32(const void *at);
// Writes value at position and returns the position after the two bytes.
unsigned char *writeBigEndian16(unsigned char *position, std::uint16_t value);

// Builds the query of the given questions in buffer and sends it with
// sendMulticast. Returns queryId on success, -1 on failure (no questions, too
// small a buffer, a name that does not fit, the send refused).
int sendMdnsQuery(int socket, const MdnsQuestion *questions, std::size_t count, void *buffer, std::size_t capacity,
                  std::uint16_t queryId, const MdnsDestination *destination = nullptr);

// Sends bytes to the group of the socket's own address family. 0 or -1.
int sendMulticast(int socket, const void *bytes, std::size_t length, const MdnsDestination *destination = nullptr);

// Receives one datagram and walks its records (walkMdnsReply). Returns the
// number of records accepted; 0 when nothing arrived, the datagram was too
// short, too large for the buffer, or ignored.
std::size_t readMdnsReplies(int socket, void *buffer, std::size_t capacity, MdnsRecordCallback callback, void *userData,
                            int queryId);

// The walk of one received reply: header, questions, then the answer,
// authority and additional sections. queryId > 0 accepts only that ID.
std::size_t walkMdnsReply(int socket, const sockaddr *from, std::size_t fromLength, const void *message,
                          std::size_t size, MdnsRecordCallback callback, void *userData, int queryId);

// Walks at most recordCount records of one section from offset (moved on).
std::size_t parseDnsRecords(int socket, const sockaddr *from, std::size_t fromLength, const void *message,
                            std::size_t size, std::size_t &offset, int section, std::uint16_t transactionId,
                            std::size_t recordCount, MdnsRecordCallback callback, void *userData);

// Writes name at position; returns the position after it, or nothing when the
// name does not fit or is not a valid DNS name.
std::optional<std::size_t> writeDnsName(void *buffer, std::size_t capacity, std::size_t position, const char *name,
                                        std::size_t length, DnsNameContext *context);

DnsLabel readNameLabel(const void *message, std::size_t size, std::size_t offset);
bool isNamePointer(std::uint8_t byte);
bool skipDnsName(const void *message, std::size_t size, std::size_t &offset);
MdnsText readDnsName(const void *message, std::size_t size, std::size_t &offset, char *text, std::size_t capacity);

// Offset of an earlier written name equal to the rest of the name being
// written (labelText .. labelText + restLength), or -1. Only the first size
// bytes of message (those already written) are looked at.
std::ptrdiff_t findCompressedName(const DnsNameContext *context, const void *message, std::size_t size,
                                  const char *labelText, std::size_t labelLength, std::size_t restLength);
void rememberNameOffset(DnsNameContext *context, std::size_t offset);
// Writes a compression pointer; nullptr when fewer than 2 bytes are left.
unsigned char *writeNamePointer(unsigned char *position, std::size_t spaceLeft, std::size_t offset);

MdnsText parsePtrRecord(const void *message, std::size_t size, std::size_t dataOffset, std::size_t dataLength,
                        char *text, std::size_t capacity);
MdnsSrvRecord parseSrvRecord(const void *message, std::size_t size, std::size_t dataOffset, std::size_t dataLength,
                             char *text, std::size_t capacity);
sockaddr_in *parseARecord(const void *message, std::size_t size, std::size_t dataOffset, std::size_t dataLength,
                          sockaddr_in *address);
sockaddr_in6 *parseAaaaRecord(const void *message, std::size_t size, std::size_t dataOffset, std::size_t dataLength,
                              sockaddr_in6 *address);
std::size_t parseTxtRecord(const void *message, std::size_t size, std::size_t dataOffset, std::size_t dataLength,
                           MdnsTxtPair *pairs, std::size_t capacity);

void closeMdnsSocket(int socket);
