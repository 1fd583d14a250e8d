#include "meter/ValueCache.h"

void ValueCache::insert(int registerId, const QVariant &value)
{
    if (!isIndexed(registerId)) {
        m_outside.insert(registerId, value);
        return;
    }
    const size_t index = size_t(registerId);
    if (index >= m_values.size()) {
        m_values.resize(index + 1);
        m_held.resize(index + 1, false);
    }
    m_values[index] = value;
    if (!m_held[index]) {
        m_held[index] = true;
        ++m_heldCount;
    }
}

void ValueCache::remove(int registerId)
{
    if (!isIndexed(registerId)) {
        m_outside.remove(registerId);
        return;
    }
    const size_t index = size_t(registerId);
    if (index < m_values.size() && m_held[index]) {
        m_values[index] = QVariant();
        m_held[index] = false;
        --m_heldCount;
    }
}

bool ValueCache::contains(int registerId) const
{
    if (!isIndexed(registerId))
        return m_outside.contains(registerId);
    return size_t(registerId) < m_held.size() && m_held[size_t(registerId)];
}

QVariant ValueCache::value(int registerId) const
{
    if (!isIndexed(registerId))
        return m_outside.value(registerId);
    return size_t(registerId) < m_values.size() ? m_values[size_t(registerId)] : QVariant();
}

int ValueCache::size() const { return m_heldCount + m_outside.size(); }

QMap<int, QVariant> ValueCache::toMap() const
{
    QMap<int, QVariant> map;
    // Negative ids sort before the array's, the large ones after it.
    auto outside = m_outside.constBegin();
    for (; outside != m_outside.constEnd() && outside.key() < 0; ++outside)
        map.insert(map.constEnd(), outside.key(), outside.value());
    for (size_t i = 0; i < m_values.size(); ++i) {
        if (m_held[i])
            map.insert(map.constEnd(), int(i), m_values[i]);
    }
    for (; outside != m_outside.constEnd(); ++outside)
        map.insert(map.constEnd(), outside.key(), outside.value());
    return map;
}

void ValueCache::assign(const QMap<int, QVariant> &values)
{
    m_values.clear();
    m_held.clear();
    m_heldCount = 0;
    m_outside.clear();
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        insert(it.key(), it.value());
}
