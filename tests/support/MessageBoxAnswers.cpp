/*
 * Lets a GUI test get past modal windows, whose nested event loops would otherwise block it. Two
 * timers keep firing inside those loops: one answers the known message boxes, the other measures
 * how long the same window has stayed up and fails the test once the limit is passed. The free
 * functions serve single test steps, and the watchdog uses closeOpenModals() both to release the
 * test and to name what was closed.
 */
#include "support/MessageBoxAnswers.h"

#include "widgets/ViewMsgBox.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTest>

namespace {

QString modalName(const QWidget *modal)
{
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle());
}

} // namespace

ModalWatchdog::ModalWatchdog(int limitMs) : m_limitMs(limitMs)
{
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this]() { look(); });
}

void ModalWatchdog::start() { m_timer.start(200); }

void ModalWatchdog::stop()
{
    m_timer.stop();
    m_open.clear();
}

// A newly seen window only starts the clock, so the limit counts from the look that first finds
// it. As m_open is a QPointer, a destroyed window reads as null, and a new one at the same address
// is timed afresh.
void ModalWatchdog::look()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (modal != m_open) {
        m_open = modal;
        m_openSince.start();
        return;
    }
    if (!modal || m_openSince.elapsed() < m_limitMs)
        return;
    // Forgetting the window gives one that survives the closing a full new limit, instead of a
    // failure at every later look.
    m_open.clear();
    const QString closed = closeOpenModals();
    QTest::qFail(
        qPrintable(
            QStringLiteral("nothing answered the modal window open for %1 s: %2").arg(m_limitMs / 1000).arg(closed)),
        __FILE__, __LINE__);
}

MessageBoxAnswerer::MessageBoxAnswerer()
{
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this]() { answerOpenBox(); });
}

void MessageBoxAnswerer::start(int intervalMs)
{
    m_timer.start(intervalMs);
    m_watchdog.start();
}

void MessageBoxAnswerer::stop()
{
    m_timer.stop();
    m_watchdog.stop();
}

void MessageBoxAnswerer::answerOpenBox() const
{
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *question = qobject_cast<ViewMsgBox *>(modal))
        m_acceptQuestions ? question->accept() : question->reject();
    else if (auto *warning = qobject_cast<QMessageBox *>(modal))
        warning->accept();
}

// The string is written when the timer fires, so it must outlive those 50 ms.
void closeNextMessageBox(QString *seen)
{
    seen->clear();
    QTimer::singleShot(50, [seen] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            *seen = box->windowTitle() + QLatin1Char('|') + box->text();
            box->accept();
        }
    });
}

QString chooseFileInDialog(QFileDialog *dialog, const QString &path)
{
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!field) {
        dialog->reject();
        return QStringLiteral("the file dialog has no file name field");
    }
    field->setText(path);
    static_cast<QDialog *>(dialog)->accept(); // QFileDialog::accept, through the public slot
    // A dialog still visible after accept() has refused the path; rejecting it ends its loop.
    if (dialog->isVisible()) {
        dialog->reject();
        return QStringLiteral("the file dialog did not take %1").arg(path);
    }
    return QString();
}

QString closeOpenModals()
{
    QStringList closed;
    // A modal window that refuses to close ends the round: it is named, never retried.
    for (int round = 0; round < 16; ++round) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        closed << modalName(modal);
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            break;
    }
    return closed.isEmpty() ? QStringLiteral("nothing") : closed.join(QStringLiteral(", "));
}
