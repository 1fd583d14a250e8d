#pragma once

class QEvent;

// What counts as something the user did to a window: a key, a shortcut, a mouse button,
// a wheel turn, a context-menu request, a touch, text an input method commits, a drag and
// its drop, and a close that the window system asks for (the title bar's close button). The program's own calls (a close() in code) are
// not. Every hold or gate that keeps the user's input from a window goes by this one rule,
// so that none lets through what another holds back.
class UserInput
{
public:
    static bool isUserInput(const QEvent *event);
    // Keeps event from its receiver, as an event filter does by returning true. A close is
    // also refused: an event filter that only swallows it leaves it accepted, and the
    // window would close without its closeEvent ever asking.
    static bool refuse(QEvent *event);
};
