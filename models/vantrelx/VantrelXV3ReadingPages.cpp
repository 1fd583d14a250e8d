#include "models/vantrelx/VantrelXV3Pages.h"
#include "models/vantrelx/VantrelXV3ReadingPagesInternal.h"

QVector<PageRecord> vantrelXReadingPages(const PageItemFactory &f)
{
    QVector<PageRecord> pages;
    pages += vantrelXNumberReadingPages(f);
    pages += vantrelXLogReadingPages(f);
    pages += vantrelXTableReadingPages(f);
    pages += vantrelXChartReadingPages(f);
    return pages;
}
