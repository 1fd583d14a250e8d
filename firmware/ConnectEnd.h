#pragma once

#include <atomic>
#include <mutex>

// The end of one Connect of the update window, shared by the update tasks, which end it
// from the GUI thread, and the connect tasks of its ports. A request that asks a meter
// into its boot loader is written only through writeUnlessEnded: the end and the write
// take one lock, so once end() has returned no such request goes out any more, and one
// written before is known to have gone out.
class ConnectEnd
{
public:
    void end()
    {
        std::lock_guard<std::mutex> lock(mutex);
        ended.store(true);
    }
    bool isEnded() const { return ended.load(); }

    // Runs write unless the Connect has ended; whether it ran.
    template <typename Write>
    bool writeUnlessEnded(Write &&write)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (ended.load())
            return false;
        write();
        return true;
    }

private:
    std::mutex mutex;
    std::atomic<bool> ended{false};
};
