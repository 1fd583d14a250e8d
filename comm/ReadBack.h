#pragma once

#include "meter/RegisterDefinition.h"

#include <QVariant>
#include <QVector>

class Translator;

// The verdict of an update's read-back: whether the register holds the value written.
// What the meter holds is compared with what was written as the meter holds it: for a
// value the data type lays into words, the words read back with the words the write
// sent (so a cleared text, 32 zero words, is stored although it reads back as "N/A", and
// "192.168.1.51" is stored as "192.168.001.051"); for a coil its state; for a type
// without an encoding the decoded value, an empty text being what empty words decode to.
// A value the meter changed, or did not take, differs.
class ReadBack
{
public:
    // held: the words read back (function code 3), else empty; heldValue: their decoding,
    // or the bit read back.
    static bool holdsWritten(const Translator &translator, const RegisterDefinition &definition,
                             const QVector<quint16> &held, const QVariant &heldValue, const QVariant &written);
};
