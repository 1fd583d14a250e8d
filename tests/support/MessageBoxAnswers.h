#pragma once

#include <QTimer>

class QString;

// Answers the boxes a window opens while a test drives it, as the user at the window
// would: while started, every intervalMs the open modal box, if any, is answered. A
// question (ViewMsgBox) gets Ok, or Cancel after setAcceptQuestions(false); a warning
// (QMessageBox) is closed as accepted.
//
//     MessageBoxAnswerer answerer; // a member of the test class
//     answerer.start();            // in initTestCase(), before the window asks anything
class MessageBoxAnswerer
{
public:
    MessageBoxAnswerer();

    void start(int intervalMs = 50);
    void stop();
    // How the questions are answered from now on: Ok (true) or Cancel (false).
    void setAcceptQuestions(bool accept) { m_acceptQuestions = accept; }

private:
    void answerOpenBox() const;

    QTimer m_timer;
    bool m_acceptQuestions = true;
};

// Closes the modal message box (QMessageBox) open 50 ms from now and writes its title
// and text to seen as "title|text"; seen stays empty when no such box is open then.
void closeNextMessageBox(QString *seen);
