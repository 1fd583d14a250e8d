#pragma once

#include <QObject>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>
#include <vector>

#include "discovery/MdnsMessage.h"
#include "platform/NetworkInterfaces.h"

// Looks for devices on the local networks that announce the DNS-SD service
// type "_sftp-ssh._tcp.local.": one UDP socket per usable local address, the
// query sent on each, answers collected until the network has been quiet for
// 2 seconds. For every PTR answer the sender's address and the service
// instance name are kept, at the same index of the two lists.
//
// One scan at a time: scan() runs as one pool task and is the only code that
// touches the lists while it runs; read them only after it has ended.
class MdnsAdapter : public QObject
{
    Q_OBJECT

public:
    // Where the adapter addresses come from; the machine's adapters unless a
    // test supplies its own list.
    using AddressSource = std::function<bool(std::vector<NetworkAdapterAddress> &)>;

    explicit MdnsAdapter(QObject *parent = nullptr);

    // Empties the lists, then queries every local network adapter.
    void scan();
    // 0 after a scan, -1 when no socket could be opened. A question of a type
    // other than SRV, A or AAAA is sent as PTR (its type is set to 12).
    int query(MdnsQuestion *questions, std::size_t count);

    QVector<QString> ipList() const;
    QVector<QString> nameList() const;
    void clearLists();
    // Orders both lists by the number after the address's last "."; of two
    // entries with the same number only the later one stays.
    void sortByLastOctet();

    // Record callback of the scan: a PTR record adds its sender and instance
    // name; every other record is passed over. Always returns 0.
    static int onRecord(int socket, const sockaddr *from, std::size_t fromLength, int section,
                        std::uint16_t transactionId, std::uint16_t recordType, std::uint16_t recordClass,
                        std::uint32_t ttl, const void *message, std::size_t size, std::size_t nameOffset,
                        std::size_t nameLength, std::size_t dataOffset, std::size_t dataLength, void *userData);

    // Test hooks: the adapter list to scan and the endpoints queries go to in
    // place of the mDNS groups.
    void setAddressSource(AddressSource source);
    void setDestination(const MdnsDestination &destination);

private:
    int openClientSockets(int sockets[], int maximum);

    MdnsQuestion question;
    std::size_t questionCount;
    QVector<QString> addresses;
    QVector<QString> names;

    AddressSource addressSource;
    std::optional<MdnsDestination> destination;

    // Text buffers of the record callback, used only during one call.
    char senderText[64];
    char targetText[256];
};
