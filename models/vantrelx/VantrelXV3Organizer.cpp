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
    const QString setting = QStringLiteral("Setting");
    const QString reading = QStringLiteral("Reading");

    navigationList = {
        {setting, "General", {}},
        {setting, "I/O Module", {"I/O Module 1", "I/O Module 2"}},
        {setting, "Alarm", {}},
        {setting, "Net Module", {}},
        {setting, "Waveform", {}},
        {setting, "Custom Read", {}},
        {setting, "Data Log", {"Data Log 1", "Data Log 2", "Data Log 3", "Data Log 4"}},
        {setting, "TOU Setting", {"Daylight Saving Time", "TOU"}},
        {setting, "Device Information", {}},
        {reading, "Real-Time Reading", {"Real-Time Metering", "High-Speed Metering", "Real-Time Energy"}},
        {reading, "TOU Reading", {"Current Month TOU", "Prior Month TOU"}},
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

    // Generated and read at start-up, before any page is opened: they hold the
    // registers that the edit rules and the meter mode watch.
    initialPageList = {"Device Information", "General", "Data Log 1", "Data Log 2", "Data Log 3", "Data Log 4"};

    const PageItemFactory f(itemProperties);
    for (const PageRecord &page : vantrelXSettingPages(f))
        add(page);
    for (const PageRecord &page : vantrelXReadingPages(f))
        add(page);
    for (const PageRecord &page : vantrelXSelectionPages(f, firmwareVersion))
        add(page);
}
