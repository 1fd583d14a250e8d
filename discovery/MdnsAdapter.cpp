#include "discovery/MdnsAdapter.h"

#include <QDebug>
#include <QMap>
#include <QPair>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "discovery/DiscoveryLogging.h"
#include "discovery/MdnsSocket.h"
#include "platform/NetworkSocket.h"

namespace {

constexpr int kMaxSockets = 32;
constexpr std::size_t kMessageCapacity = 2048;
constexpr int kQuietMilliseconds = 2000;
const char kServiceType[] = "_sftp-ssh._tcp.local.";

const char *typeText(MdnsQuestion &question)
{
    switch (question.type) {
    case kDnsTypeSrv:
        return "SRV";
    case kDnsTypeA:
        return "A";
    case kDnsTypeAaaa:
        return "AAAA";
    default:
        question.type = kDnsTypePtr;
        return "PTR";
    }
}

} // namespace

MdnsAdapter::MdnsAdapter(QObject *parent)
    : QObject(parent), question{kDnsTypePtr, kServiceType, sizeof kServiceType - 1}, questionCount(1)
{
    std::memset(senderText, 0, sizeof senderText);
    std::memset(targetText, 0, sizeof targetText);
    NetworkSocket::startSocketLibrary();
}

void MdnsAdapter::scan()
{
    clearLists();
    query(&question, questionCount);
}

int MdnsAdapter::openClientSockets(int sockets[], int maximum)
{
    if (!addressSource)
        return openMdnsClientSockets(sockets, maximum, 0);
    std::vector<NetworkAdapterAddress> list;
    if (!addressSource(list)) {
        std::printf("Failed to get network adapter addresses\n");
        return 0;
    }
    return openMdnsClientSockets(sockets, maximum, 0, list);
}

int MdnsAdapter::query(MdnsQuestion *questions, std::size_t count)
{
    int sockets[kMaxSockets];
    int queryIds[kMaxSockets];
    const int socketCount = openClientSockets(sockets, kMaxSockets);
    if (socketCount <= 0) {
        std::printf("Failed to open any client sockets\n");
        return -1;
    }
    std::printf("Opened %d socket%s for mDNS query\n", socketCount, socketCount ? "s" : "");

    std::vector<unsigned char> buffer(kMessageCapacity);

    std::printf("Sending mDNS query");
    for (std::size_t i = 0; i < count; ++i) {
        const char *type = typeText(questions[i]);
        std::printf(" : %.*s %s", static_cast<int>(questions[i].length), questions[i].name, type);
    }
    std::printf("\n");

    const MdnsDestination *to = destination ? &*destination : nullptr;
    for (int i = 0; i < socketCount; ++i) {
        queryIds[i] = sendMdnsQuery(sockets[i], questions, count, buffer.data(), buffer.size(), 0, to);
        if (queryIds[i] < 0)
            std::printf("Failed to send mDNS query: %s\n", std::strerror(errno));
    }

    std::printf("Reading mDNS query replies\n");
    int records = 0;
    bool readable[kMaxSockets];
    while (NetworkSocket::waitReadable(sockets, static_cast<std::size_t>(socketCount), kQuietMilliseconds, readable)
           > 0) {
        for (int i = 0; i < socketCount; ++i) {
            if (!readable[i])
                continue;
            const std::size_t accepted = readMdnsReplies(sockets[i], buffer.data(), buffer.size(),
                                                         &MdnsAdapter::onRecord, this, queryIds[i]);
            records += static_cast<int>(accepted);
        }
    }
    std::printf("Read %d records\n", records);

    for (int i = 0; i < socketCount; ++i)
        closeMdnsSocket(sockets[i]);
    std::printf("Closed socket%s\n", socketCount ? "s" : "");
    std::fflush(stdout);
    return 0;
}

QVector<QString> MdnsAdapter::ipList() const { return addresses; }

QVector<QString> MdnsAdapter::nameList() const { return names; }

void MdnsAdapter::clearLists()
{
    addresses.clear();
    names.clear();
}

void MdnsAdapter::sortByLastOctet()
{
    QMap<int, QPair<QString, QString>> byLastOctet;
    for (int i = 0; i < addresses.size(); ++i) {
        const QString last = addresses.at(i).mid(addresses.at(i).lastIndexOf(QLatin1Char('.')) + 1);
        qCDebug(lcDiscovery).noquote() << last;
        bool ok = false;
        int key = last.toInt(&ok, 10);
        if (!ok)
            key = 0;
        byLastOctet.insert(key, qMakePair(addresses.at(i), names.value(i)));
    }
    clearLists();
    for (auto it = byLastOctet.cbegin(); it != byLastOctet.cend(); ++it) {
        addresses.append(it.value().first);
        names.append(it.value().second);
    }
}

int MdnsAdapter::onRecord(int, const sockaddr *from, std::size_t fromLength, int, std::uint16_t,
                          std::uint16_t recordType, std::uint16_t, std::uint32_t, const void *message, std::size_t size,
                          std::size_t, std::size_t, std::size_t dataOffset, std::size_t dataLength, void *userData)
{
    if (recordType != kDnsTypePtr || !userData || !from)
        return 0;
    MdnsAdapter *adapter = static_cast<MdnsAdapter *>(userData);

    const MdnsText sender = addressToText(adapter->senderText, sizeof adapter->senderText, from, fromLength);
    const MdnsText target = parsePtrRecord(message, size, dataOffset, dataLength, adapter->targetText,
                                           sizeof adapter->targetText);
    // A PTR record whose target name cannot be read names no device.
    if (target.length == 0)
        return 0;
    const QString senderText = QString::fromUtf8(sender.text, static_cast<int>(sender.length));
    const QString targetText = QString::fromUtf8(target.text, static_cast<int>(target.length));

    QString address;
    if (from->sa_family == AF_INET6 && senderText.startsWith(QLatin1Char('['))) {
        // "[host]:port": keep the host, without brackets and port.
        const int close = senderText.indexOf(QLatin1Char(']'));
        address = senderText.mid(1, close < 0 ? -1 : close - 1);
    } else {
        const int colon = senderText.indexOf(QLatin1Char(':'));
        address = colon < 0 ? senderText : senderText.left(colon);
    }
    const int dot = targetText.indexOf(QLatin1Char('.'));
    const QString name = dot < 0 ? targetText : targetText.left(dot);

    adapter->addresses.append(address);
    adapter->names.append(name);
    return 0;
}

void MdnsAdapter::setAddressSource(AddressSource source) { addressSource = std::move(source); }

void MdnsAdapter::setDestination(const MdnsDestination &to) { destination = to; }
