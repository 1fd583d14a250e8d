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
    // Fills the containers from the built-in lists, each item and catalogue
    // entry with the properties of its register id (empty when the map has none).
    void buildPages(const ItemPropertyMap &itemProperties);
};
