#pragma once

#include <QMap>
#include <QVariant>

#include <vector>

// The last value read of each register, by register id.
//
// Register ids are a family's key numbers: small, dense and starting at 0. So the cache is
// an array indexed by id, and storing a page of several hundred values costs an assignment
// each, where a map by id paid a tree walk per value. Ids outside the array's range (a
// name no family knows, say) are kept aside in a small map, so nothing is refused.
class ValueCache
{
public:
    void insert(int registerId, const QVariant &value);
    void remove(int registerId);
    bool contains(int registerId) const;
    // An invalid QVariant when the id holds nothing.
    QVariant value(int registerId) const;
    int size() const;
    bool isEmpty() const { return size() == 0; }

    // Every held value in id order, and the cache replaced by a map's contents.
    QMap<int, QVariant> toMap() const;
    void assign(const QMap<int, QVariant> &values);

private:
    static bool isIndexed(int registerId) { return registerId >= 0 && registerId < indexedLimit; }
    // Ids of every family fit far below this; it bounds the array should an odd id come.
    static constexpr int indexedLimit = 1 << 16;

    std::vector<QVariant> m_values;
    std::vector<bool> m_held;
    int m_heldCount = 0;
    QMap<int, QVariant> m_outside;
};
