#include "widgets/TitleFrame.h"
#include "widgets/SheetLook.h"
#include "widgets/WidgetsLogging.h"

#include <QDebug>
#include <QFrame>
#include <QLabel>
#include <QLoggingCategory>

TitleFrame::TitleFrame(QWidget* parent)
    : QWidget(parent)
    // The box first, so that the title lies above it.
    , m_box(new QFrame(this))
    , m_title(new QLabel(this))
{
}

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
}

void TitleFrame::setTitle(const QString& text)
{
    m_title->setText(text);
}

void TitleFrame::setTitleStyleSheet(const QString& styleSheet)
{
    SheetLook::apply(m_title, styleSheet);
    // The title hides the part of the box's top line behind it.
    m_title->setAutoFillBackground(true);
}

void TitleFrame::setIndent(int indent)
{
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

void TitleFrame::showTitle()
{
    m_title->show();
}

void TitleFrame::hideTitle()
{
    m_title->hide();
}
