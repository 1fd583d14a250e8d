#pragma once

#include <QMetaType>
#include <QString>
#include <QVector>

// The device key of a connected meter: "Com<n>", "Com<n>Slave<m>" or an IPv4 address text.
// Its own less-than gives the device-key order every map keyed by device keys follows:
// "Com" keys first, by COM number then slave address, both descending; then the other keys
// by the number after their last ".", ascending; ties broken by the whole text.
class SortString : public QString
{
public:
    SortString() = default;
    SortString(const QString &text) : QString(text) {}
    SortString(const char *text) : QString(QString::fromUtf8(text)) {}

    bool operator<(const SortString &other) const;
};

Q_DECLARE_METATYPE(SortString)
Q_DECLARE_METATYPE(QVector<SortString>)
