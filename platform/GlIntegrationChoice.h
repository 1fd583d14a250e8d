#pragma once

// The OpenGL integration of Qt's X11 platform, chosen before QApplication. The program
// draws every window with Qt's raster engine and uses no OpenGL, but the xcb platform
// loads its GLX integration, and with it the system's OpenGL driver, when it creates the
// first window: about half of what it takes a small Qt program to show its first window.
class GlIntegrationChoice
{
public:
    // Before QApplication: asks the X11 platform for no OpenGL integration
    // (QT_XCB_GL_INTEGRATION=none) unless the variable is set (the user's choice, kept).
    // True when it asked.
    static bool apply();
};
