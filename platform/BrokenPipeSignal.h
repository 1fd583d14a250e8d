#pragma once

// A write to a pipe or socket whose reader has gone raises SIGPIPE, which ends the process
// at once and without a word. The program's diagnostics go to standard error and its few
// plain lines to standard output: when whatever reads them (a terminal multiplexer, a
// script piping them through a filter, a log collector) goes away, the next line written,
// for example at the end of a log read, would end the program with a meter connected.
// Ignored, such a write fails with EPIPE and the program runs on; the network code asks
// for no signal on its own sends.
class BrokenPipeSignal
{
public:
    // Before QApplication (and before any thread starts). True when the signal is now ignored.
    static bool ignore();
};
