#include "models/vantrelx/VantrelXV3Organizer.h"

#include "meter/MeterModel.h"
#include "models/vantrelx/VantrelXV3Pages.h"
#include "models/vantrelx/VantrelXV3Patcher.h"

VantrelXV3Organizer::VantrelXV3Organizer(QObject *parent)
    : CommonOrganizer(parent)
{
}

VantrelXV3Organizer::~VantrelXV3Organizer() = default;

int VantrelXV3Organizer::organize(const QString &firmwareVersion)
{
    return organizeWith<VantrelXV3Patcher>(MeterFamily::VantrelXV3, firmwareVersion,
                                           [this, &firmwareVersion](const ItemPropertyMap &properties) {
                                               buildPages(properties, firmwareVersion);
                                           });
}

void VantrelXV3Organizer::buildPages(const ItemPropertyMap &itemProperties, const QString &firmwareVersion)
{
    navigationList = vantrelXMenu();
    initialPageList = vantrelXInitialPages();

    const PageItemFactory f(itemProperties);
    for (const PageRecord &page : vantrelXSettingPages(f))
        add(page);
    for (const PageRecord &page : vantrelXReadingPages(f))
        add(page);
    for (const PageRecord &page : vantrelXSelectionPages(f, firmwareVersion))
        add(page);
}
