#include "widgets/TitleFrame.h"
#include "widgets/CachedSizeLabel.h"
#include "widgets/ShadedBoxFrame.h"
#include "widgets/SheetLook.h"
#include "widgets/WidgetsLogging.h"

#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QLoggingCategory>

TitleFrame::TitleFrame(QWidget *parent)
    : QWidget(parent)
      // The box first, so that the title lies above it.
      ,
      m_box(new ShadedBoxFrame(this)),
      m_title(new CachedSizeLabel(this))
{}

TitleFrame::~TitleFrame()
{
    delete m_title;
    delete m_box;
}

void TitleFrame::setFrameStyle()
{
    m_box->setFrameShape(QFrame::Box);
    m_box->setFrameShadow(QFrame::Raised);
    m_box->setLineWidth(2);
    updateContentsMargins();
}

void TitleFrame::setTitle(const QString &text)
{
    m_title->setText(text);
    updateContentsMargins();
}

void TitleFrame::setTitleStyleSheet(const QString &styleSheet)
{
    SheetLook::apply(m_title, styleSheet);
    // The title hides the part of the box's top line behind it.
    m_title->setAutoFillBackground(true);
    updateContentsMargins();
}

void TitleFrame::setIndent(int indent)
{
    m_indent = indent;
    updateContentsMargins();
    const int w = width();
    const int h = height();
    m_box->setGeometry(0, indent, w - indent, h - indent);
    if (lcWidgets().isDebugEnabled()) {
        qCDebug(lcWidgets) << w;
        qCDebug(lcWidgets) << h;
    }
    m_title->adjustSize();
    const int tw = m_title->width();
    const int th = m_title->height();
    m_title->setGeometry(indent, indent - th / 2, tw, th);
}

// The box spans x 0 to width - indent and y indent to the bottom: what is laid on the
// widget stays inside its lines. The title's lower half reaches a few pixels below the
// top line; the layouts the pages lay on the box keep at least that much margin.
void TitleFrame::updateContentsMargins()
{
    const int line = m_box->frameWidth();
    setContentsMargins(line, m_indent + line, m_indent + line, line);
}

void TitleFrame::showTitle() { m_title->show(); }

void TitleFrame::hideTitle() { m_title->hide(); }
