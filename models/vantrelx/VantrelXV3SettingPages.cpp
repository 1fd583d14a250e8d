#include "models/vantrelx/VantrelXV3Pages.h"

QVector<PageRecord> vantrelXSettingPages(const PageItemFactory &)
{
    return {};
}
