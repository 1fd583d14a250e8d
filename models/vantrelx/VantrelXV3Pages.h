#pragma once

#include "pages/PageItemFactory.h"
#include "pages/PageRecord.h"

// The built-in VantrelX pages, each group of pages written in a file of its
// own. The organizer adds every record these return; the version patches
// derive their changed pages from the same records.
// The built-in menu and the pages generated and read once after connecting.
QVector<NavigationEntry> vantrelXMenu();
QVector<QString> vantrelXInitialPages();

QVector<PageRecord> vantrelXSettingPages(const PageItemFactory &f);
QVector<PageRecord> vantrelXReadingPages(const PageItemFactory &f);
// The built-in pages that firmware-version patches change, one record each, so
// a patch starts from the one page it changes.
PageRecord vantrelXGeneralPage(const PageItemFactory &f);
PageRecord vantrelXMaxMinPage(const PageItemFactory &f);
// The selection pages take their catalogue addresses and widths from the
// register map in force at the meter's firmware version.
QVector<PageRecord> vantrelXSelectionPages(const PageItemFactory &f, const QString &firmwareVersion);
