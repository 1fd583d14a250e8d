#pragma once

#include "pages/PageItemFactory.h"
#include "pages/PageRecord.h"

// The VantrelX reading pages by the template that builds them, one file each;
// vantrelXReadingPages joins them.
QVector<PageRecord> vantrelXNumberReadingPages(const PageItemFactory &f);
QVector<PageRecord> vantrelXLogReadingPages(const PageItemFactory &f);
QVector<PageRecord> vantrelXTableReadingPages(const PageItemFactory &f);
QVector<PageRecord> vantrelXChartReadingPages(const PageItemFactory &f);
