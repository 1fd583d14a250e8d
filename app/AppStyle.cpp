#include "app/AppStyle.h"
#include "widgets/ProgramFonts.h"

#include <QApplication>
#include <QStyleFactory>

void applyApplicationStyle()
{
#ifndef Q_OS_WIN
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
#endif
    installProgramFonts();
}
