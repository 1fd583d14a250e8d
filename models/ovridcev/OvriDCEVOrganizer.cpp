#include "models/ovridcev/OvriDCEVOrganizer.h"

#include "meter/MeterModel.h"
#include "meter/RegisterMapLoader.h"
#include "models/ovridcev/OvriDCEVPages.h"
#include "models/ovridcev/OvriDCEVPatcher.h"
#include "models/ovridcev/OvriDCEVRegisterMap.h"

#include <QVariant>

namespace {

const QString setting = QStringLiteral("Setting");
const QString reading = QStringLiteral("Reading");

} // namespace

OvriDCEVOrganizer::OvriDCEVOrganizer(QObject *parent)
    : CommonOrganizer(parent)
{
}

OvriDCEVOrganizer::~OvriDCEVOrganizer() = default;

int OvriDCEVOrganizer::organize(const QString &firmwareVersion)
{
    return organizeWith<OvriDCEVPatcher>(MeterFamily::OvriDCEV, firmwareVersion,
                                         [this, &firmwareVersion](const ItemPropertyMap &properties) {
                                             buildPages(properties, firmwareVersion);
                                         });
}

void OvriDCEVOrganizer::buildPages(const ItemPropertyMap &itemProperties, const QString &firmwareVersion)
{
    navigationList = {
        {setting, "General", {}},
        {setting, "Custom Read", {}},
        {setting, "Data Log", {"Data Log 1", "Data Log 2", "Data Log 3", "Data Log 4"}},
        {setting, "Device Information", {}},
        {reading, "Real-Time Reading", {"Real-Time Metering", "Real-Time Energy"}},
        {reading, "Max/Min", {}},
        {reading, "Data Log", {"Data Log 1 Reading", "Data Log 2 Reading", "Data Log 3 Reading", "Data Log 4 Reading"}},
        {reading, "System Status", {}},
    };
    initialPageList = {"Device Information", "General", "Data Log 1", "Data Log 2", "Data Log 3", "Data Log 4"};

    RegisterMap registerMap;
    QMap<int, QVariant> unusedValues;
    RegisterMapLoader::load(ovriDCEVRegisterMap(), ovriDCEVRegisterPatches(), firmwareVersion, registerMap, unusedValues);

    const PageItemFactory f(itemProperties);
    for (const PageRecord &page : ovriDCEVSettingPages(f))
        add(page);
    for (const PageRecord &page : ovriDCEVReadingPages(f))
        add(page);
    for (const PageRecord &page : ovriDCEVSelectionPages(f, registerMap))
        add(page);
}
