#pragma once

#include <QMetaType>
#include <QString>

// The result of an operation that fails for a stated reason: code 0 success with an empty
// message, code 1 failure with a fixed English sentence.
struct ReturnMsg
{
    int code = 0;
    QString message;

    static ReturnMsg ok() { return ReturnMsg{}; }
    static ReturnMsg failure(const QString &message) { return ReturnMsg{1, message}; }
};

Q_DECLARE_METATYPE(ReturnMsg)
