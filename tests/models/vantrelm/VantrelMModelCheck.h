#pragma once

#include "models/vantrelm/VantrelMV4ModbusDefs.h"
#include "models/vantrelx/VantrelXV3ParameterClasses.h"
#include "pages/ItemKind.h"
#include "support/PageModelCheck.h"

#include <QMetaEnum>
#include <QString>

// What the VantrelM page tests share: key names for their messages and the rules of
// the shared page-model check, the same at every firmware.

inline QString vantrelMKeyName(int id)
{
    if (id == 0)
        return QStringLiteral("0");
    return QString::fromLatin1(QMetaEnum::fromType<VantrelMV4ModbusDefs::VantrelMV4Modbus>().valueToKey(id));
}

inline PageModelCheckRules vantrelMModelCheckRules()
{
    using K = VantrelMV4ModbusDefs;
    PageModelCheckRules rules;
    // The command buttons write a command and show no read value.
    rules.unreadIds = {K::DEMAND_CLEAR,     K::ENERGY_CLEAR,     K::TOU_SHARP_CLEAR, K::TOU_PEAK_CLEAR,
                       K::TOU_VALLEY_CLEAR, K::TOU_NORMAL_CLEAR, K::TOU_TOTAL_CLEAR, K::DUAL_ENERGY_CLEAR,
                       K::DUAL_LOG_CLEAR,   K::MAXMIN_CLEAR,     K::ALARM_CLEAR,     K::EVENT_CLEAR};
    // Three independent-wiring tables key their empty cells by registers they do
    // not read; every other placeholder lies inside its page's blocks.
    for (const char *page : {"Independent Wiring System", "Independent Wiring Demand", "Independent Wiring Energy"})
        rules.unreadKindsOnPage.insert(QString::fromLatin1(page), {ItemKind::NoWidget});
    rules.catalogueAddresses = ParameterCatalogue::catalogueAddresses();
    rules.keyName = vantrelMKeyName;
    return rules;
}
