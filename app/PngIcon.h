#pragma once

#include <QIcon>
#include <QString>

// An icon from a PNG file, read by Qt's own PNG reader. Given a file name, Qt first asks
// every image-format plugin whether it reads the format, and the first time in a process
// that loads them all (GIF, ICO, JPEG and SVG with Qt SVG): about a millisecond in front of
// the start window's first frame, for an icon that is a PNG. A file that is not a PNG is
// read as QIcon reads it.
QIcon pngIcon(const QString &path);
