#pragma once

#include "meter/RegisterDefinition.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class CommonOrganizer;
class QWidget;

// The shared fit check of a family's pages: one page of the page model built by its
// template at the meter window's geometry (the contents of a resizable scroll area
// beside the page trees), filled as after a read from a value cache that holds the
// longest values a meter reports, shown, saved as a screenshot and put through
// checkWidgetsFit.
struct PageFitReport
{
    bool built = false;     // a template of the page's kind built it
    QStringList violations; // checkWidgetsFit's lines: texts cut, widgets outside their frame
    QStringList widened;    // fixed widths grown beyond the drawn ones to show their text
};

// model: the family code the view updater scales and restricts by; watched: restriction
// inputs (register id -> value) the updater holds before the page is filled, as the
// pages read at connect leave them; screenshotFile: empty saves none.
PageFitReport checkPageFits(CommonOrganizer *organizer, int model, const RegisterMap &registerMap, const QString &page,
                            const QMap<int, QVariant> &watched, const QString &screenshotFile);

// The value a long reading gives the item widget built for the register: the longest
// entry of its value table or button group, a check box ticked, a spin box or line edit
// at its maximum, else the longest value of the register's data type.
QVariant longItemValue(QWidget *area, int id, const RegisterMap &registerMap);
