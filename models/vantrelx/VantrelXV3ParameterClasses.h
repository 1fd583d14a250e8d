#pragma once

#include "meter/RegisterDefinition.h"
#include "pages/PageModel.h"
#include "pages/PageRecord.h"

#include <QMap>

// The parameter classes that the selection pages ("Custom Read", "Data Log 1"
// to "Data Log 4") of the VantrelX and the VantrelM family offer, and the
// catalogues those pages put together from them.
//
// Each class is written once, as its register keys in display order. An
// entry's width, and its start address, are what the meter's effective
// register map (base map and the register patches its firmware has reached)
// gives its key, so a chosen parameter writes into its selection slot the
// address at which the reading pages read the same key. Six THD entries are
// the exception: the catalogue gives them start addresses of its own
// (catalogueAddresses()).
//
// The two families' register enumerations hold the same keys in the same
// order, so the VantrelX keys of these tables are valid VantrelM register ids
// too; each family passes its own register map.
class ParameterCatalogue
{
public:
    enum Family { VantrelX, VantrelM };

    // properties: the Parse JSON of the family; effectiveMap: the register map
    // at the meter's firmware version. Both are only referenced: they must
    // outlive the catalogue.
    ParameterCatalogue(Family family, const ItemPropertyMap &properties, const RegisterMap &effectiveMap);

    // The built-in catalogues: 11 classes on "Custom Read", 15 on "Data Log 1"
    // to "Data Log 3", 12 on VantrelX's "Data Log 4" and 11 on VantrelM's.
    QVector<ParaCatalogueClass> customRead() const;
    QVector<ParaCatalogueClass> dataLog() const;
    QVector<ParaCatalogueClass> dataLog4() const;

    // The catalogues from firmware 6.15 on, the same in both families: the
    // built-in classes followed by the independent input channel classes (and
    // "Dual Source" on logs 1 to 3). 15, 20 and 15 classes.
    QVector<ParaCatalogueClass> customRead615() const;
    QVector<ParaCatalogueClass> dataLog615() const;
    QVector<ParaCatalogueClass> dataLog4For615() const;
    // Gives each selection page its catalogue from 6.15 on: "Custom Read" and "Data Log
    // 4" their own, the other data logs the shared one.
    void use615Catalogues(QVector<PageRecord> &selectionPages) const;

    // The start addresses that the catalogue gives in place of the register
    // map's, by register key: the THFF and FACT entries of the voltage
    // channels, whose addresses the catalogue exchanges pairwise against the
    // map.
    static QMap<int, int> catalogueAddresses();

    // One class of the given keys, in their order. A key that the register map
    // does not hold at this firmware has no register to select and is left out.
    ParaCatalogueClass parameterClass(const QString &name, const QVector<int> &keys) const;

private:
    QVector<ParaCatalogueClass> dataLog4Classes(bool withRawAnalogValues) const;

    Family m_family;
    const ItemPropertyMap &m_properties;
    const RegisterMap &m_map;
};
