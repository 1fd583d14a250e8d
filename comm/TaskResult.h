#pragma once

// What a meter task's result says, of three things: it succeeded, it failed (a count of
// failed transfers or a failure code), or it was ended because nobody waits for it any more
// (its page was left, its meter's tab closed, or it was dropped before it ran) before
// anything of it had failed: neither a success nor a failure. Nothing of an ended task is to
// be shown, and it answers nothing shown before it: a read of a page that is gone says
// nothing of the meter. The worker reports the task's int (RequestWorker::viewOperationFinished);
// whoever acts on it asks this type which of the three it is.
class TaskResult
{
public:
    enum class Kind { Succeeded, Failed, Ended };

    // How an ended task's result reads as the int it travels as.
    static constexpr int ended = -2;

    constexpr explicit TaskResult(int ret) : m_ret(ret) {}

    constexpr Kind kind() const { return m_ret == 0 ? Kind::Succeeded : m_ret == ended ? Kind::Ended : Kind::Failed; }
    constexpr bool isSuccess() const { return kind() == Kind::Succeeded; }
    constexpr bool isFailure() const { return kind() == Kind::Failed; }
    constexpr bool isEnded() const { return kind() == Kind::Ended; }
    // The int the task returned.
    constexpr int code() const { return m_ret; }

    static constexpr bool succeeded(int ret) { return TaskResult(ret).isSuccess(); }
    static constexpr bool failed(int ret) { return TaskResult(ret).isFailure(); }

private:
    int m_ret = 0;
};
