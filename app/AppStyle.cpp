#include "app/AppStyle.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

void applyApplicationStyle()
{
#ifndef Q_OS_WIN
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font = QApplication::font();
    font.setPointSize(8);
    QApplication::setFont(font);
#endif
}
