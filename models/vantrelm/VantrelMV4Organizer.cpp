#include "models/vantrelm/VantrelMV4Organizer.h"

#include "meter/MeterModel.h"
#include "models/vantrelm/VantrelMV4Pages.h"
#include "models/vantrelm/VantrelMV4Patcher.h"

VantrelMV4Organizer::VantrelMV4Organizer(QObject *parent)
    : CommonOrganizer(parent)
{
}

VantrelMV4Organizer::~VantrelMV4Organizer() = default;

int VantrelMV4Organizer::organize(const QString &firmwareVersion)
{
    return organizeWith<VantrelMV4Patcher>(MeterFamily::VantrelMV4, firmwareVersion,
                                           [this, &firmwareVersion](const ItemPropertyMap &properties) {
                                               buildPages(properties, firmwareVersion);
                                           });
}

QVector<NavigationEntry> vantrelMMenu()
{
    const QString setting = QStringLiteral("Setting");
    const QString reading = QStringLiteral("Reading");

    // The meter window hides "Event Setting" and "Event Log" for model variant 8
    // and the two "Independent Wiring" entries while independent wiring is off.
    return {
        {setting, "General", {}},
        {setting, "Independent Wiring", {}},
        {setting, "I/O Module", {"I/O Module 1", "I/O Module 2"}},
        {setting, "Alarm", {}},
        {setting, "Net Module", {}},
        {setting, "Event Setting", {}},
        {setting, "Custom Read", {}},
        {setting, "Data Log", {"Data Log 1", "Data Log 2", "Data Log 3", "Data Log 4"}},
        {setting, "TOU Setting", {"Daylight Saving Time", "TOU"}},
        {setting, "Device Information", {}},
        {reading, "Real-Time Reading", {"Real-Time Metering", "High-Speed Metering", "Real-Time Energy"}},
        {reading, "TOU Reading", {"Current Month TOU", "Prior Month TOU"}},
        {reading, "Independent Wiring Reading", {"Independent Wiring System", "Independent Wiring Real-Time", "Independent Wiring Demand", "Independent Wiring Energy"}},
        {reading, "Dual Source", {}},
        {reading, "Harmonic", {"THD", "Voltage Spectrum", "Current Spectrum", "Amplitude/Angle"}},
        {reading, "Sequence Components", {}},
        {reading, "Phase Angles", {}},
        {reading, "I/O Module", {"I/O Module 1 Reading", "I/O Module 2 Reading"}},
        {reading, "Max/Min", {}},
        {reading, "SOE Log", {}},
        {reading, "Alarm Log", {}},
        {reading, "Event Log", {}},
        {reading, "Data Log", {"Data Log 1 Reading", "Data Log 2 Reading", "Data Log 3 Reading", "Data Log 4 Reading"}},
        {reading, "System Status", {}},
    };
}

void VantrelMV4Organizer::buildPages(const ItemPropertyMap &itemProperties, const QString &firmwareVersion)
{
    navigationList = vantrelMMenu();

    // Generated and read at start-up, before any page is opened: they hold the
    // registers that the edit rules, the meter mode and the independent-wiring
    // state watch.
    initialPageList = {"Device Information", "General", "Independent Wiring", "Data Log 1", "Data Log 2", "Data Log 3", "Data Log 4"};

    const PageItemFactory f(itemProperties);
    for (const PageRecord &page : vantrelMSettingPages(f))
        add(page);
    for (const PageRecord &page : vantrelMReadingPages(f))
        add(page);
    for (const PageRecord &page : vantrelMSelectionPages(f, firmwareVersion))
        add(page);
}
