#pragma once

#include <modbus.h>

// The response time-out a libmodbus context is set to, for the waits around a transfer that
// take their length from it.
class ResponseTimeout
{
public:
    // The time-out in ms as the context is set (the adapter sets at most 30000 ms); 1000 ms
    // when the context cannot tell.
    static int ms(modbus_t *context);

private:
    // Far above any time-out a user sets, it only keeps the milliseconds inside an int.
    static constexpr int ceilingMs = 600000;
};
