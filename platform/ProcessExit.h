#pragma once

#include <functional>

// Ends the program's own process at once with exit code 0, running no destructor, as the
// main window does at shutdown. Tests replace the ending with a handler of their own.
class ProcessExit
{
public:
    using Handler = std::function<void()>;

    // Runs the installed handler; by default flushes the C streams and ends the process.
    static void endOwnProcess();
    static void setHandler(const Handler &handler);
    // Back to ending the process.
    static void resetHandler();
};
