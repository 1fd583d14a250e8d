#pragma once

#include "meter/RegisterDefinition.h"
#include "pages/PageItemFactory.h"
#include "pages/PageRecord.h"

// The built-in OvriDC EV pages, each group of pages written in a file of its
// own, each page one function returning its record. The organizer adds every
// record these return.
QVector<PageRecord> ovriDCEVSettingPages(const PageItemFactory &f);
QVector<PageRecord> ovriDCEVReadingPages(const PageItemFactory &f);
// The selection pages take their catalogue addresses and widths from the
// register map in force at the meter's firmware version.
QVector<PageRecord> ovriDCEVSelectionPages(const PageItemFactory &f, const RegisterMap &registerMap);
