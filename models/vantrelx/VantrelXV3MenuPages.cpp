#include "models/vantrelx/VantrelXV3Pages.h"

QVector<NavigationEntry> vantrelXMenu()
{
    const QString setting = QStringLiteral("Setting");
    const QString reading = QStringLiteral("Reading");

    return {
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
}

QVector<QString> vantrelXInitialPages()
{
    // Generated and read at start-up, before any page is opened: they hold the
    // registers that the edit rules and the meter mode watch.
    return {"Device Information", "General", "Data Log 1", "Data Log 2", "Data Log 3", "Data Log 4"};
}
