#pragma once

// How a register's contents convert to the value shown or edited: the data-type code of a
// register definition (its fifth number). The codes are the meters' own and are stored in
// the register maps as numbers; "words" are the registers, first register most
// significant, "bytes" their bytes, first byte first.
namespace DataType {
enum : int {
    Text = 0,                   // the bytes as characters, zero bytes left out; "N/A" when empty
    Int32 = 1,                  // signed 32-bit integer (an int; 0 when it does not fit)
    Int32Tenths = 2,            // signed 32-bit integer / 10, as a double (as every scaled integer)
    Float32 = 3,                // IEEE-754 single precision; below 0.001 reads 0
    Float32Same4 = 4,           // decodes as Float32
    Float32Same5 = 5,           // decodes as Float32
    Float32Hundredths = 6,      // Float32 / 100
    Float32Thousandths = 7,     // Float32 / 1000
    Float32Percent = 8,         // Float32 * 100
    Float32Character = 9,       // Float32's integer part as a one-byte character; all zero "N/A"
    TextSame10 = 10,            // decodes as Text
    Int16 = 11,                 // signed 16-bit integer, as a double
    Int16Tenths = 12,           // signed 16-bit integer / 10
    Int16Hundredths = 13,       // signed 16-bit integer / 100
    Int16Thousandths = 14,      // signed 16-bit integer / 1000
    Int32Float = 15,            // signed 32-bit integer, as a double
    Int32FloatTenths = 16,      // signed 32-bit integer / 10, as a double
    Int32FloatHundredths = 17,  // signed 32-bit integer / 100, as a double
    Int32FloatThousandths = 18, // signed 32-bit integer / 1000, as a double
    TextVersionHead = 19,       // the first three characters, "." after the first
    TextVersionTail = 20,       // the last three characters, "." after the first
    WordPointWord = 21,         // first word "." last word (two digits)
    DottedBytes = 22,           // four bytes joined by "." (an IP address)
    FactorDateTime = 23,        // first word / 1000, " * 20", six bytes as a date and time
    WordMonthDayTime = 24,      // four words joined by "-", " ", ":"
    WordDate = 25,              // two words joined by "-"
    WordTime = 26,              // two words joined by ":"
    WordDayTime = 27,           // four words joined by " ", ":", ":"
    TextDate = 28,              // "20" and three character pairs joined by "-"
    WordDateTime = 29,          // six words as a date and time
    WordDateTimeSeconds = 30,   // seven words, the date and time, ":" and milliseconds (three digits)
    ByteDateTimeWord = 31,      // "20", six bytes as a date and time, ":" and the last word (three digits)
    ByteDateTime = 32,          // "20", six bytes as a date and time
    WeekdayDateTime = 33,       // weekday, year, month, day, hour, minute, second words
    BitField = 34,              // the bits, 16 binary digits a register
    BitFieldSame35 = 35,        // as BitField
    HexText = 36,               // the words as hexadecimal text
    Count = 37
};
} // namespace DataType
