#include "models/vantrelx/VantrelXV3Pages.h"

QVector<PageRecord> vantrelXSelectionPages(const PageItemFactory &, const QString &)
{
    return {};
}
