#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// Reads CSV text as a spreadsheet does (RFC 4180): records end with a line feed or a
// carriage return and line feed; fields are separated by commas; a field that starts
// with a double quote runs to its closing quote and may hold commas, line breaks and
// doubled quotes, which stand for one. The bytes are text in the locale's 8-bit
// encoding, as the program writes its exports. Independent of the program's writer, so
// that an exported file is checked against what a spreadsheet makes of it.
namespace CsvRecords {

// The records of the text, each a list of its fields. False, with the reason in *error,
// when the text is not CSV: a quote left open, or a character between a closing quote
// and the next separator.
bool read(const QByteArray &bytes, QVector<QStringList> *records, QString *error = nullptr);

} // namespace CsvRecords
