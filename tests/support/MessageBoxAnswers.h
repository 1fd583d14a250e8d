#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

class QFileDialog;
class QString;
class QWidget;

// Fails the test when a modal window stays open past a limit, as one that nothing answers
// does (a step that missed it, a dialog that refused its answer): the window is named in
// the failure and closed, so that the loop it runs never holds the test for good.
class ModalWatchdog
{
public:
    explicit ModalWatchdog(int limitMs);

    void start();
    void stop();

private:
    void look();

    QTimer m_timer;
    const int m_limitMs;
    QPointer<QWidget> m_open; // the modal window open at the last look
    QElapsedTimer m_openSince;
};

// Answers the boxes a window opens while a test drives it, as the user at the window
// would: while started, every intervalMs the open modal box, if any, is answered. A
// question (ViewMsgBox) gets Ok, or Cancel after setAcceptQuestions(false); a warning
// (QMessageBox) is closed as accepted. A modal window of any other kind is the test's to
// answer: one still open after unansweredLimitMs fails the test (see ModalWatchdog).
//
//     MessageBoxAnswerer answerer; // a member of the test class
//     answerer.start();            // in initTestCase(), before the window asks anything
class MessageBoxAnswerer
{
public:
    static constexpr int unansweredLimitMs = 60000;

    MessageBoxAnswerer();

    void start(int intervalMs = 50);
    void stop();
    // How the questions are answered from now on: Ok (true) or Cancel (false).
    void setAcceptQuestions(bool accept) { m_acceptQuestions = accept; }

private:
    void answerOpenBox() const;

    QTimer m_timer;
    ModalWatchdog m_watchdog{unansweredLimitMs};
    bool m_acceptQuestions = true;
};

// Closes the modal message box (QMessageBox) open 50 ms from now and writes its title
// and text to seen as "title|text"; seen stays empty when no such box is open then.
void closeNextMessageBox(QString *seen);

// Chooses path in the open file dialog as a user does: typed into its file name field,
// then Open. (QFileDialog::selectFile leaves a field that has the focus as it is, and Open
// with an empty field keeps the dialog open.) Empty once the dialog has taken the file;
// otherwise why it did not, with the dialog closed unanswered.
QString chooseFileInDialog(QFileDialog *dialog, const QString &path);

// Ends every modal loop that holds the test, innermost first: a dialog is rejected, any
// other modal window closed. What was open, as "class \"title\"" texts joined by ", ";
// "nothing" when no modal window was open.
QString closeOpenModals();
