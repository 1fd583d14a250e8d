#include "models/vantrelx/VantrelXV3Pages.h"

QVector<PageRecord> vantrelXReadingPages(const PageItemFactory &)
{
    return {};
}
