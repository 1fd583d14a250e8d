#pragma once

#include <QString>

// The program's forms and style sheets name Windows fonts ("Segoe UI" for the page
// items, "Calibri" for the meter window and message box, "Century Gothic" for the
// firmware-update window) and leave the rest to the default font Qt gives a program on
// Windows, "MS Shell Dlg 2" at 8 points (drawn as Tahoma). Their fixed widths were drawn
// for those fonts' metrics. Where a named family is not installed, Qt falls back to
// whatever the platform offers first, often a much wider face that cuts texts.
//
// installProgramFonts tells Qt which installed free family to draw in place of each:
// a metric-compatible one where one exists (Carlito for Calibri, URW Gothic for Century
// Gothic, whose widths follow ITC Avant Garde Gothic as Century Gothic's do), otherwise
// the one whose measured widths come closest (bench/bench_fontmetrics; the figures are
// in docs/fonts.md). A family that is installed itself is always drawn first; the stand-ins
// only fill the gaps. Outside Windows it also makes "MS Shell Dlg 2" at 8 points the
// application's default font, as it is on Windows; where that family is not installed the
// default font names its stand-in, which is what Qt would draw for it.
//
// Call it once, after the QApplication exists and before any widget is built: the
// program does at start-up, and so do the tests that build pages and windows, so that
// they measure what a user sees. It reads the font database, so the program calls it
// after its font configuration has loaded (platform/FontConfigWarmUp).
void installProgramFonts();

// The installed family installProgramFonts draws in place of requested, or the empty
// text where it names none for that family.
QString programStandIn(const QString &requested);

// The family Qt really draws for a requested one, after substitution and fallback.
QString resolvedFontFamily(const QString &requested);
