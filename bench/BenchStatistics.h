#pragma once

// The figure the benchmarks print of repeated runs: the median, which one run slowed by
// the rest of the machine does not move.

#include <QVector>

#include <algorithm>

inline double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0.0 : v[v.size() / 2];
}
