#pragma once

// What the int a meter task returns means, as the worker reports it
// (RequestWorker::viewOperationFinished): 0 the task succeeded, ended (see below), or else
// it failed (a count of failed transfers or a failure code).
namespace TaskResult {

// The task was ended because nobody waits for it any more (its page was left, its meter's
// tab closed) before anything of it had failed: neither a success nor a failure. Nothing
// of it is to be shown, and it answers nothing shown before it: a read of a page that is
// gone says nothing of the meter.
constexpr int ended = -2;

constexpr bool succeeded(int ret) { return ret == 0; }
constexpr bool failed(int ret) { return ret != 0 && ret != ended; }

} // namespace TaskResult
