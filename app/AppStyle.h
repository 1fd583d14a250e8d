#pragma once

// The look of the program on platforms other than Windows: the Fusion style, and a
// default font of the size the fixed-geometry forms were laid out for (the Windows
// dialog font, 8 points), so labels and fields are not cut off. Style sheets that name
// their own fonts keep them.
void applyApplicationStyle();
