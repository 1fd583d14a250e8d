#pragma once

// The look of the program: on platforms other than Windows the Fusion style; on every
// platform the program's fonts, with free stand-ins for the Windows fonts that the
// fixed-geometry forms and the page style sheets were laid out for, and Windows' own
// default font (installProgramFonts, widgets/ProgramFonts.h). Call it right after the
// QApplication is made.
void applyApplicationStyle();
