#include "firmware/BootTiming.h"

namespace {
BootTiming &profile()
{
    static BootTiming timing;
    return timing;
}
} // namespace

const BootTiming &bootTiming() { return profile(); }

void setBootTiming(const BootTiming &timing) { profile() = timing; }
