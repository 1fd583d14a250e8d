#pragma once

#include "pages/CommonOrganizer.h"

// The page model of a connected VantrelM meter: the built-in pages, then the
// page patches that the meter's firmware version reaches.
class VantrelMV4Organizer : public CommonOrganizer
{
    Q_OBJECT
public:
    explicit VantrelMV4Organizer(QObject *parent = nullptr);
    ~VantrelMV4Organizer() override;

    // Builds the model for the firmware version; always returns 0.
    int organize(const QString &firmwareVersion);

private:
    void buildPages(const ItemPropertyMap &itemProperties, const QString &firmwareVersion);
};
