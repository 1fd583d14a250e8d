// Fuzz entry for the mDNS reply code: one input is walked as a received reply
// (every record handed to every record parser), read as names from its first
// offsets, and fed to the name writer. Every buffer is an exact-size heap
// block, so a read or write past any of them is caught by AddressSanitizer;
// the checks below catch results that claim more than their buffer.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <arpa/inet.h>

#include "discovery/MdnsMessage.h"

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// A heap text buffer of exactly capacity bytes.
struct TextBuffer
{
    explicit TextBuffer(std::size_t capacity) : bytes(new char[capacity ? capacity : 1]), capacity(capacity) {}
    std::unique_ptr<char[]> bytes;
    std::size_t capacity;
};

void checkText(const MdnsText &text, const TextBuffer &buffer)
{
    require(text.length <= buffer.capacity);
    require(text.length == 0 || text.text == buffer.bytes.get());
}

int onRecord(int, const sockaddr *, std::size_t, int section, std::uint16_t, std::uint16_t, std::uint16_t,
             std::uint32_t, const void *message, std::size_t size, std::size_t nameOffset, std::size_t nameLength,
             std::size_t dataOffset, std::size_t dataLength, void *userData)
{
    require(section >= kMdnsSectionAnswer && section <= kMdnsSectionAdditional);
    require(nameOffset <= size && nameLength <= size - nameOffset);
    require(dataOffset <= size && dataLength <= size - dataOffset);
    ++*static_cast<std::size_t *>(userData);

    for (std::size_t capacity : {std::size_t(0), std::size_t(3), std::size_t(256)}) {
        TextBuffer text(capacity);
        checkText(parsePtrRecord(message, size, dataOffset, dataLength, text.bytes.get(), capacity), text);
        const MdnsSrvRecord srv = parseSrvRecord(message, size, dataOffset, dataLength, text.bytes.get(), capacity);
        checkText(srv.name, text);
        std::size_t offset = nameOffset;
        checkText(readDnsName(message, size, offset, text.bytes.get(), capacity), text);
        require(offset <= size);
    }
    sockaddr_in a;
    parseARecord(message, size, dataOffset, dataLength, &a);
    sockaddr_in6 aaaa;
    parseAaaaRecord(message, size, dataOffset, dataLength, &aaaa);

    std::unique_ptr<MdnsTxtPair[]> pairs(new MdnsTxtPair[4]);
    const std::size_t count = parseTxtRecord(message, size, dataOffset, dataLength, pairs.get(), 4);
    require(count <= 4);
    const char *begin = static_cast<const char *>(message);
    for (std::size_t i = 0; i < count; ++i) {
        require(pairs[i].key.text >= begin && pairs[i].key.text + pairs[i].key.length <= begin + size);
        require(pairs[i].value.text >= begin && pairs[i].value.text + pairs[i].value.length <= begin + size);
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::unique_ptr<unsigned char[]> message(new unsigned char[size ? size : 1]);
    if (size)
        std::memcpy(message.get(), data, size);

    sockaddr_in from;
    std::memset(&from, 0, sizeof from);
    from.sin_family = AF_INET;
    from.sin_port = htons(kMdnsPort);
    from.sin_addr.s_addr = htonl(0xC0A80114);

    std::size_t handed = 0;
    const std::size_t accepted = walkMdnsReply(-1, reinterpret_cast<sockaddr *>(&from), sizeof from, message.get(),
                                               size, onRecord, &handed, 0);
    require(accepted == handed);
    if (size >= 2)
        walkMdnsReply(-1, reinterpret_cast<sockaddr *>(&from), sizeof from, message.get(), size, onRecord, &handed,
                      readBigEndian16(message.get()));

    // Names from each of the first offsets, into a small and a large buffer.
    for (std::size_t start = 0; start < size && start < 48; ++start) {
        std::size_t offset = start;
        if (skipDnsName(message.get(), size, offset))
            require(offset > start && offset <= size);
        else
            require(offset == start);
        for (std::size_t capacity : {std::size_t(5), std::size_t(256)}) {
            TextBuffer text(capacity);
            offset = start;
            checkText(readDnsName(message.get(), size, offset, text.bytes.get(), capacity), text);
            require(offset <= size);
        }
    }

    // The writer: the first byte is the buffer capacity, the rest a name,
    // written twice with a compression context so the second may point back.
    if (size >= 1) {
        const std::size_t capacity = data[0];
        std::unique_ptr<unsigned char[]> out(new unsigned char[capacity ? capacity : 1]);
        DnsNameContext context;
        std::memset(&context, 0, sizeof context);
        const char *name = reinterpret_cast<const char *>(data + 1);
        const auto first = writeDnsName(out.get(), capacity, 0, name, size - 1, &context);
        if (first) {
            require(*first <= capacity);
            const auto second = writeDnsName(out.get(), capacity, *first, name, size - 1, &context);
            if (second) {
                require(*second <= capacity);
                // What was written reads back as a valid name from both starts.
                std::size_t offset = 0;
                require(skipDnsName(out.get(), *second, offset) && offset == *first);
                offset = *first;
                require(skipDnsName(out.get(), *second, offset) && offset == *second);
            }
        }
    }
    return 0;
}
