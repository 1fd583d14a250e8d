#include "window/FieldFocus.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

namespace {

// The editor of an item: the "value" child of the container named by the item's id.
QWidget *editorOf(QWidget *page, int item)
{
    QWidget *container = page && item >= 0 ? page->findChild<QWidget *>(QString::number(item)) : nullptr;
    return container ? container->findChild<QWidget *>(QStringLiteral("value")) : nullptr;
}

// The item whose container holds the widget, or -1.
int itemHolding(QWidget *page, QWidget *w)
{
    for (; w && w != page; w = w->parentWidget()) {
        bool isNumber = false;
        const int id = w->objectName().toInt(&isNumber);
        if (isNumber && w->findChild<QWidget *>(QStringLiteral("value")))
            return id;
    }
    return -1;
}

} // namespace

FieldFocus FieldFocus::take(QWidget *page)
{
    FieldFocus f;
    // The window's focus field, also while the window is not active (a question just
    // closed): it takes the focus back when the window is active again.
    QWidget *focus = page ? page->window()->focusWidget() : nullptr;
    if (!page || !focus || !page->isAncestorOf(focus))
        return f;
    f.m_item = itemHolding(page, focus);
    if (auto *line = qobject_cast<QLineEdit *>(editorOf(page, f.m_item)); line && line->isModified()) {
        f.m_typed = true;
        f.m_text = line->text();
        f.m_cursor = line->cursorPosition();
    }
    return f;
}

void FieldFocus::giveTo(QWidget *page)
{
    m_editor = editorOf(page, m_item);
    if (!m_editor)
        return;
    m_editor->setFocus(Qt::OtherFocusReason);
    if (auto *line = qobject_cast<QLineEdit *>(m_editor.data()); line && m_typed) {
        line->setText(m_text);
        line->setCursorPosition(m_cursor);
        line->setModified(true);
    }
}

void FieldFocus::noteTyped()
{
    auto *line = qobject_cast<QLineEdit *>(m_editor.data());
    m_typed = line && line->isModified();
    if (m_typed) {
        m_text = line->text();
        m_cursor = line->cursorPosition();
    }
}

void FieldFocus::putTypedBack()
{
    auto *line = qobject_cast<QLineEdit *>(m_editor.data());
    if (line && m_typed) {
        line->setText(m_text);
        line->setCursorPosition(m_cursor);
        line->setModified(true);
    }
    *this = FieldFocus();
}
