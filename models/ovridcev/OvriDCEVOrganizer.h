#pragma once

#include "pages/CommonOrganizer.h"

// The page model of an OvriDC EV meter: the built-in menu and pages with the
// item properties of the family's Parse JSON. The family has no page patches,
// so every firmware version gets the same pages.
class OvriDCEVOrganizer : public CommonOrganizer
{
    Q_OBJECT
public:
    explicit OvriDCEVOrganizer(QObject *parent = nullptr);
    ~OvriDCEVOrganizer() override;

    // Builds the model for the meter's firmware version; always returns 0.
    int organize(const QString &firmwareVersion);
    // Fills the containers from the built-in pages, each item and catalogue
    // entry with the properties of its register id (empty when the map has
    // none), the catalogue addresses and widths from the register map in force
    // at the firmware version.
    void buildPages(const ItemPropertyMap &itemProperties, const QString &firmwareVersion = QString());
};
