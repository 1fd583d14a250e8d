#include "discovery/MdnsMessage.h"

#include <arpa/inet.h>
#include <cstring>

namespace {

constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kQuestionFixedSize = 4; // type and class after the name
constexpr std::size_t kRecordFixedSize = 10;  // type, class, TTL, data length
constexpr std::size_t kMaxPointersPerLabel = 16;
constexpr std::size_t kMaxLabelReadsPerName = 65; // 64 labels and the end
constexpr std::size_t kMaxLabelLength = 63;
constexpr std::size_t kMaxPointerTarget = 0x3FFF; // 14 bits of offset in a pointer
constexpr std::uint16_t kClassIn = 0x0001;
constexpr std::uint16_t kUnicastResponse = 0x8000;

const unsigned char *bytesOf(const void *message) { return static_cast<const unsigned char *>(message); }

// True when [offset, offset + length) lies inside a message of size bytes,
// computed without overflow.
bool insideMessage(std::size_t size, std::size_t offset, std::size_t length)
{
    return offset <= size && length <= size - offset;
}

// Length of the label starting at text[0] of a dotted name of length bytes.
std::size_t labelLengthAt(const char *text, std::size_t length)
{
    const void *dot = std::memchr(text, '.', length);
    return dot ? static_cast<std::size_t>(static_cast<const char *>(dot) - text) : length;
}

} // namespace

MdnsDestination mdnsMulticastDestination()
{
    MdnsDestination destination;
    std::memset(&destination, 0, sizeof destination);
    destination.ipv4.sin_family = AF_INET;
    destination.ipv4.sin_port = htons(kMdnsPort);
    destination.ipv4.sin_addr.s_addr = htonl((224u << 24) | 251u);
    destination.ipv6.sin6_family = AF_INET6;
    destination.ipv6.sin6_port = htons(kMdnsPort);
    destination.ipv6.sin6_addr.s6_addr[0] = 0xff;
    destination.ipv6.sin6_addr.s6_addr[1] = 0x02;
    destination.ipv6.sin6_addr.s6_addr[15] = 0xfb;
    return destination;
}

std::uint16_t readBigEndian16(const void *at)
{
    const unsigned char *p = bytesOf(at);
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t readBigEndian32(const void *at)
{
    const unsigned char *p = bytesOf(at);
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

unsigned char *writeBigEndian16(unsigned char *position, std::uint16_t value)
{
    position[0] = static_cast<unsigned char>(value >> 8);
    position[1] = static_cast<unsigned char>(value & 0xFF);
    return position + 2;
}

int sendMulticast(int socket, const void *bytes, std::size_t length, const MdnsDestination *destination)
{
    sockaddr_storage own;
    socklen_t ownLength = sizeof own;
    std::memset(&own, 0, sizeof own);
    if (::getsockname(socket, reinterpret_cast<sockaddr *>(&own), &ownLength) != 0)
        return -1;
    const MdnsDestination groups = mdnsMulticastDestination();
    const MdnsDestination &to = destination ? *destination : groups;
    ssize_t sent;
    if (own.ss_family == AF_INET6)
        sent = ::sendto(socket, bytes, length, 0, reinterpret_cast<const sockaddr *>(&to.ipv6), sizeof to.ipv6);
    else
        sent = ::sendto(socket, bytes, length, 0, reinterpret_cast<const sockaddr *>(&to.ipv4), sizeof to.ipv4);
    return sent < 0 ? -1 : 0;
}

int sendMdnsQuery(int socket, const MdnsQuestion *questions, std::size_t count, void *buffer, std::size_t capacity,
                  std::uint16_t queryId, const MdnsDestination *destination)
{
    if (count == 0 || !questions || !buffer || capacity < kHeaderSize
        || count > (capacity - kHeaderSize) / (2 + kQuestionFixedSize))
        return -1;

    // A socket on the mDNS port itself asks for multicast answers, any other
    // for unicast answers.
    std::uint16_t questionClass = kClassIn | kUnicastResponse;
    sockaddr_storage own;
    socklen_t ownLength = sizeof own;
    std::memset(&own, 0, sizeof own);
    if (::getsockname(socket, reinterpret_cast<sockaddr *>(&own), &ownLength) == 0) {
        std::uint16_t port = 0;
        if (own.ss_family == AF_INET)
            port = ntohs(reinterpret_cast<const sockaddr_in *>(&own)->sin_port);
        else if (own.ss_family == AF_INET6)
            port = ntohs(reinterpret_cast<const sockaddr_in6 *>(&own)->sin6_port);
        if ((own.ss_family == AF_INET || own.ss_family == AF_INET6) && port == kMdnsPort)
            questionClass = kClassIn;
    }

    unsigned char *message = static_cast<unsigned char *>(buffer);
    unsigned char *at = writeBigEndian16(message, queryId);
    at = writeBigEndian16(at, 0);                                 // flags
    at = writeBigEndian16(at, static_cast<std::uint16_t>(count)); // questions
    at = writeBigEndian16(at, 0);                                 // answers
    at = writeBigEndian16(at, 0);                                 // authority
    writeBigEndian16(at, 0);                                      // additional
    std::size_t position = kHeaderSize;

    for (std::size_t i = 0; i < count; ++i) {
        const std::optional<std::size_t> end = writeDnsName(message, capacity, position, questions[i].name,
                                                            questions[i].length, nullptr);
        if (!end)
            return -1;
        position = *end;
        // Type and class follow the name; they must fit as well.
        if (capacity - position < kQuestionFixedSize)
            return -1;
        at = writeBigEndian16(message + position, static_cast<std::uint16_t>(questions[i].type));
        writeBigEndian16(at, questionClass);
        position += kQuestionFixedSize;
    }
    return sendMulticast(socket, message, position, destination) == 0 ? queryId : -1;
}

std::size_t readMdnsReplies(int socket, void *buffer, std::size_t capacity, MdnsRecordCallback callback, void *userData,
                            int queryId)
{
    const NetworkSocket::ReceivedDatagram datagram = NetworkSocket::receiveDatagram(socket, buffer, capacity);
    // Nothing, an error, or a datagram that did not fit the buffer: a cut
    // message is never walked.
    if (datagram.status != NetworkSocket::ReceiveStatus::Received)
        return 0;
    return walkMdnsReply(socket, reinterpret_cast<const sockaddr *>(&datagram.sender), datagram.senderLength, buffer,
                         datagram.size, callback, userData, queryId);
}

std::size_t walkMdnsReply(int socket, const sockaddr *from, std::size_t fromLength, const void *message,
                          std::size_t size, MdnsRecordCallback callback, void *userData, int queryId)
{
    if (!message || size < kHeaderSize)
        return 0;
    const unsigned char *bytes = bytesOf(message);
    const std::uint16_t id = readBigEndian16(bytes);
    const std::size_t questions = readBigEndian16(bytes + 4);
    const std::size_t answers = readBigEndian16(bytes + 6);
    const std::size_t authority = readBigEndian16(bytes + 8);
    const std::size_t additional = readBigEndian16(bytes + 10);

    if (queryId > 0 && id != queryId)
        return 0;
    if (questions > 1)
        return 0;

    std::size_t offset = kHeaderSize;
    for (std::size_t i = 0; i < questions; ++i) {
        if (!skipDnsName(message, size, offset))
            return 0;
        if (!insideMessage(size, offset, kQuestionFixedSize))
            return 0;
        offset += kQuestionFixedSize;
    }

    std::size_t total = parseDnsRecords(socket, from, fromLength, message, size, offset, kMdnsSectionAnswer, id,
                                        answers, callback, userData);
    if (total != answers)
        return total;
    const std::size_t authorityAccepted = parseDnsRecords(socket, from, fromLength, message, size, offset,
                                                          kMdnsSectionAuthority, id, authority, callback, userData);
    total += authorityAccepted;
    if (authorityAccepted != authority)
        return total;
    total += parseDnsRecords(socket, from, fromLength, message, size, offset, kMdnsSectionAdditional, id, additional,
                             callback, userData);
    return total;
}

std::size_t parseDnsRecords(int socket, const sockaddr *from, std::size_t fromLength, const void *message,
                            std::size_t size, std::size_t &offset, int section, std::uint16_t transactionId,
                            std::size_t recordCount, MdnsRecordCallback callback, void *userData)
{
    const unsigned char *bytes = bytesOf(message);
    std::size_t accepted = 0;
    for (std::size_t i = 0; i < recordCount; ++i) {
        // A record whose data ran past the end left the offset beyond the
        // message: nothing more can be read.
        if (offset > size)
            break;
        const std::size_t nameOffset = offset;
        skipDnsName(message, size, offset); // an unreadable name leaves the offset in place
        const std::size_t nameLength = offset - nameOffset;
        if (size - offset < kRecordFixedSize)
            break;
        const std::uint16_t type = readBigEndian16(bytes + offset);
        const std::uint16_t recordClass = readBigEndian16(bytes + offset + 2);
        const std::uint32_t ttl = readBigEndian32(bytes + offset + 4);
        const std::size_t dataLength = readBigEndian16(bytes + offset + 8);
        offset += kRecordFixedSize;
        const std::size_t dataOffset = offset;
        const bool fits = dataLength <= size - offset;
        offset += dataLength;
        if (!fits)
            continue; // the next pass stops: the offset now lies past the message
        ++accepted;
        if (callback
            && callback(socket, from, fromLength, section, transactionId, type, recordClass, ttl, message, size,
                        nameOffset, nameLength, dataOffset, dataLength, userData)
                != 0)
            return accepted;
    }
    return accepted;
}

std::optional<std::size_t> writeDnsName(void *buffer, std::size_t capacity, std::size_t position, const char *name,
                                        std::size_t length, DnsNameContext *context)
{
    if (!buffer || position > capacity || (!name && length > 0))
        return std::nullopt;
    unsigned char *message = static_cast<unsigned char *>(buffer);
    if (length > 0 && name[length - 1] == '.')
        --length;

    std::size_t start = 0;
    while (start < length) {
        const std::size_t labelLength = labelLengthAt(name + start, length - start);
        // An empty label would end the name early and a longer one than 63
        // bytes would be read back as a pointer or a reserved form: either
        // gives a message no peer can read.
        if (labelLength == 0 || labelLength > kMaxLabelLength)
            return std::nullopt;
        if (context) {
            const std::ptrdiff_t earlier = findCompressedName(context, message, position, name + start, labelLength,
                                                              length - start);
            if (earlier >= 0) {
                unsigned char *end = writeNamePointer(message + position, capacity - position,
                                                      static_cast<std::size_t>(earlier));
                if (!end)
                    return std::nullopt;
                return static_cast<std::size_t>(end - message);
            }
        }
        if (labelLength + 1 >= capacity - position)
            return std::nullopt;
        message[position] = static_cast<unsigned char>(labelLength);
        std::memcpy(message + position + 1, name + start, labelLength);
        rememberNameOffset(context, position);
        position += labelLength + 1;
        start += labelLength + 1;
    }
    if (capacity - position < 1)
        return std::nullopt;
    message[position] = 0;
    return position + 1;
}

bool isNamePointer(std::uint8_t byte) { return byte >= 0xC0; }

DnsLabel readNameLabel(const void *message, std::size_t size, std::size_t offset)
{
    const DnsLabel invalid{-1, 0, false};
    if (!message || offset >= size)
        return invalid;
    const unsigned char *bytes = bytesOf(message);
    if (bytes[offset] == 0)
        return {static_cast<std::ptrdiff_t>(offset), 0, false};

    std::size_t position = offset;
    std::size_t pointers = 0;
    bool followed = false;
    for (;;) {
        if (isNamePointer(bytes[position])) {
            if (!insideMessage(size, position, 2) || ++pointers > kMaxPointersPerLabel)
                return invalid;
            const std::size_t target = readBigEndian16(bytes + position) & 0x3FFF;
            if (target >= size)
                return invalid;
            followed = true;
            position = target;
            continue;
        }
        const std::size_t length = bytes[position];
        if (!insideMessage(size, position + 1, length))
            return invalid;
        return {static_cast<std::ptrdiff_t>(position + 1), length, followed};
    }
}

bool skipDnsName(const void *message, std::size_t size, std::size_t &offset)
{
    std::size_t position = offset;
    for (std::size_t reads = 1; reads <= kMaxLabelReadsPerName; ++reads) {
        const DnsLabel label = readNameLabel(message, size, position);
        if (label.offset < 0)
            return false;
        if (label.followedPointer) {
            offset = position + 2;
            return true;
        }
        if (label.length == 0) {
            offset = position + 1;
            return true;
        }
        position = static_cast<std::size_t>(label.offset) + label.length;
    }
    return false;
}

MdnsText readDnsName(const void *message, std::size_t size, std::size_t &offset, char *text, std::size_t capacity)
{
    if (!text)
        capacity = 0;
    const MdnsText empty{text, 0};
    const unsigned char *bytes = bytesOf(message);
    std::size_t position = offset;
    std::size_t written = 0;
    bool endKnown = false;
    std::size_t end = 0;
    for (std::size_t reads = 1;; ++reads) {
        if (reads > kMaxLabelReadsPerName)
            return empty;
        const DnsLabel label = readNameLabel(message, size, position);
        if (label.offset < 0)
            return empty;
        if (label.followedPointer && !endKnown) {
            end = position + 2;
            endKnown = true;
        }
        if (label.length == 0) {
            if (!endKnown)
                end = position + 1;
            break;
        }
        const std::size_t room = capacity - written;
        const std::size_t copied = label.length < room ? label.length : room;
        if (copied > 0) {
            std::memcpy(text + written, bytes + label.offset, copied);
            written += copied;
        }
        if (written < capacity)
            text[written++] = '.';
        position = static_cast<std::size_t>(label.offset) + label.length;
    }
    offset = end;
    return {text, written};
}

std::ptrdiff_t findCompressedName(const DnsNameContext *context, const void *message, std::size_t size,
                                  const char *labelText, std::size_t labelLength, std::size_t restLength)
{
    if (!context || !message || labelLength == 0)
        return -1;
    const unsigned char *bytes = bytesOf(message);
    const std::size_t slots = context->count < 16 ? context->count : 16;
    for (std::size_t slot = 0; slot < slots; ++slot) {
        const std::size_t start = context->offsets[slot];
        if (start >= size)
            continue;
        std::size_t position = start;
        std::size_t restPosition = 0;
        bool matches = true;
        // Every label of the rest must match, in order, and the stored name
        // must end right after them: a name that merely begins with the rest
        // would make the pointer stand for a longer name.
        while (matches && restPosition < restLength) {
            const std::size_t wanted = labelLengthAt(labelText + restPosition, restLength - restPosition);
            const DnsLabel label = readNameLabel(message, size, position);
            matches = label.offset >= 0 && label.length == wanted && wanted > 0
                && std::memcmp(bytes + label.offset, labelText + restPosition, wanted) == 0;
            if (matches)
                position = static_cast<std::size_t>(label.offset) + label.length;
            restPosition += wanted + 1;
        }
        if (matches) {
            const DnsLabel last = readNameLabel(message, size, position);
            if (last.offset >= 0 && last.length == 0)
                return static_cast<std::ptrdiff_t>(start);
        }
    }
    return -1;
}

void rememberNameOffset(DnsNameContext *context, std::size_t offset)
{
    // A pointer carries 14 bits of offset; a label further out cannot be
    // pointed at.
    if (!context || offset > kMaxPointerTarget)
        return;
    context->offsets[context->next % 16] = offset;
    context->next = (context->next + 1) % 16;
    if (context->count < 16)
        ++context->count;
}

unsigned char *writeNamePointer(unsigned char *position, std::size_t spaceLeft, std::size_t offset)
{
    if (!position || spaceLeft < 2 || offset > kMaxPointerTarget)
        return nullptr;
    return writeBigEndian16(position, static_cast<std::uint16_t>(0xC000 | offset));
}

MdnsText parsePtrRecord(const void *message, std::size_t size, std::size_t dataOffset, std::size_t dataLength,
                        char *text, std::size_t capacity)
{
    if (!insideMessage(size, dataOffset, dataLength) || dataLength < 2)
        return {text, 0};
    std::size_t offset = dataOffset;
    return readDnsName(message, size, offset, text, capacity);
}

MdnsSrvRecord parseSrvRecord(const void *message, std::size_t size, std::size_t dataOffset, std::size_t dataLength,
                             char *text, std::size_t capacity)
{
    MdnsSrvRecord record{{text, 0}, 0, 0, 0};
    if (!insideMessage(size, dataOffset, dataLength) || dataLength < 8)
        return record;
    const unsigned char *data = bytesOf(message) + dataOffset;
    record.priority = readBigEndian16(data);
    record.weight = readBigEndian16(data + 2);
    record.port = readBigEndian16(data + 4);
    std::size_t offset = dataOffset + 6;
    record.name = readDnsName(message, size, offset, text, capacity);
    return record;
}

sockaddr_in *parseARecord(const void *message, std::size_t size, std::size_t dataOffset, std::size_t dataLength,
                          sockaddr_in *address)
{
    std::memset(address, 0, sizeof *address);
    address->sin_family = AF_INET;
    if (insideMessage(size, dataOffset, dataLength) && dataLength == 4)
        std::memcpy(&address->sin_addr, bytesOf(message) + dataOffset, 4);
    return address;
}

sockaddr_in6 *parseAaaaRecord(const void *message, std::size_t size, std::size_t dataOffset, std::size_t dataLength,
                              sockaddr_in6 *address)
{
    std::memset(address, 0, sizeof *address);
    address->sin6_family = AF_INET6;
    if (insideMessage(size, dataOffset, dataLength) && dataLength == 16)
        std::memcpy(&address->sin6_addr, bytesOf(message) + dataOffset, 16);
    return address;
}

std::size_t parseTxtRecord(const void *message, std::size_t size, std::size_t dataOffset, std::size_t dataLength,
                           MdnsTxtPair *pairs, std::size_t capacity)
{
    if (!insideMessage(size, dataOffset, dataLength) || !pairs)
        return 0;
    const char *bytes = static_cast<const char *>(message);
    const std::size_t end = dataOffset + dataLength;
    std::size_t position = dataOffset;
    std::size_t filled = 0;
    while (position < end && filled < capacity) {
        const std::size_t length = static_cast<unsigned char>(bytes[position]);
        if (length > end - position - 1)
            break;
        const char *string = bytes + position + 1;
        std::size_t k = 0;
        bool separated = false;
        for (; k < length; ++k) {
            const unsigned char c = static_cast<unsigned char>(string[k]);
            if (c < 0x20 || c > 0x7E)
                break;
            if (c == '=') {
                separated = true;
                break;
            }
        }
        if (separated && k >= 1) {
            pairs[filled].key = {string, k};
            pairs[filled].value = {string + k + 1, length - k - 1};
            ++filled;
        }
        position += 1 + length;
    }
    return filled;
}

void closeMdnsSocket(int socket) { NetworkSocket::closeSocket(socket); }
