#pragma once

// The figures the benchmarks print of repeated runs: the median, which one run slowed by
// the rest of the machine does not move, and a percentile for the slow tail.

#include <QVector>

#include <algorithm>
#include <cmath>

inline double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0.0 : v[v.size() / 2];
}

// The value that p (0 to 1) of the runs reach or stay below (nearest rank).
inline double percentile(QVector<double> v, double p)
{
    if (v.isEmpty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const int rank = int(std::ceil(p * v.size())) - 1;
    return v[std::clamp(rank, 0, int(v.size()) - 1)];
}
