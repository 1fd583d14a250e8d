#include "support/MessageBoxAnswers.h"

#include "widgets/ViewMsgBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

MessageBoxAnswerer::MessageBoxAnswerer()
{
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this]() { answerOpenBox(); });
}

void MessageBoxAnswerer::start(int intervalMs) { m_timer.start(intervalMs); }

void MessageBoxAnswerer::stop() { m_timer.stop(); }

void MessageBoxAnswerer::answerOpenBox() const
{
    QWidget *modal = QApplication::activeModalWidget();
    if (auto *question = qobject_cast<ViewMsgBox *>(modal))
        m_acceptQuestions ? question->accept() : question->reject();
    else if (auto *warning = qobject_cast<QMessageBox *>(modal))
        warning->accept();
}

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
