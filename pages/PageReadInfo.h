#pragma once

// One Modbus read block of a page. Kept apart from the rest of the page model
// so that the communication code can use it with Qt Core alone.
struct PageReadInfo
{
    int startAddress = 0; // first register address (bit address for function codes 2 and 1)
    int count = 0;        // registers, or bits for function codes 2 and 1
    int functionCode = 3; // 3 holding registers, 2 discrete inputs, 1 coils

    bool operator==(const PageReadInfo &o) const
    {
        return startAddress == o.startAddress && count == o.count && functionCode == o.functionCode;
    }
    bool operator!=(const PageReadInfo &o) const { return !(*this == o); }
};
