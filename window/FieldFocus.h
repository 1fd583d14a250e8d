#pragma once

#include <QPointer>
#include <QString>

class QWidget;

// The field of a setting page the user was in when the page is built anew (after an
// update): its item, and what the user had typed into it that no read has shown. The
// page's widgets are all replaced, so without it the focus is nowhere and the keys typed
// meanwhile go with the old widget.
class FieldFocus
{
public:
    // The field of the page that has the focus now; none when focus is elsewhere.
    static FieldFocus take(QWidget *page);

    // Gives the rebuilt field the focus, with what had been typed into the old one.
    void giveTo(QWidget *page);
    // Around a read that fills the page: what the user typed into the field since it was
    // built is noted before and put back after, so the read shows over no key.
    void noteTyped();
    void putTypedBack();

private:
    int m_item = -1;
    bool m_typed = false;
    QString m_text;
    int m_cursor = 0;
    QPointer<QWidget> m_editor;
};
