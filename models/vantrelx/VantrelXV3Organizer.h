#pragma once

#include "pages/CommonOrganizer.h"

// The page model of a connected VantrelX meter: the built-in pages, then the
// page patches that the meter's firmware version reaches.
class VantrelXV3Organizer : public CommonOrganizer
{
    Q_OBJECT
public:
    explicit VantrelXV3Organizer(QObject *parent = nullptr);
    ~VantrelXV3Organizer() override;

    // Builds the model for the firmware version; always returns 0.
    int organize(const QString &firmwareVersion);

private:
    void buildPages(const ItemPropertyMap &itemProperties, const QString &firmwareVersion);
};
