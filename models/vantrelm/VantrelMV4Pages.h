#pragma once

#include "pages/PageItemFactory.h"
#include "pages/PageRecord.h"

// The built-in VantrelM pages. The family shares its register keys and most of
// its pages with VantrelX: the pages it has alike are the VantrelX records
// themselves, the others are written here or derived from the VantrelX record
// they resemble.
// The built-in menu, one entry a line; the firmware-version patches derive theirs from it.
QVector<NavigationEntry> vantrelMMenu();
QVector<PageRecord> vantrelMSettingPages(const PageItemFactory &f);
QVector<PageRecord> vantrelMReadingPages(const PageItemFactory &f);
// The selection pages take their catalogue addresses and widths from the
// register map in force at the meter's firmware version.
QVector<PageRecord> vantrelMSelectionPages(const PageItemFactory &f, const QString &firmwareVersion);
