#pragma once

#include "pages/CommonOrganizer.h"

// The firmware-version page patches of the VantrelM family: each patch leaves
// the pages it changes in the patcher's containers for the organizer to merge.
class VantrelMV4Patcher : public CommonOrganizer
{
    Q_OBJECT
public:
    using PagePatchFunction = PagePatchFunctionOf<VantrelMV4Patcher>;

    explicit VantrelMV4Patcher(QObject *parent = nullptr);
    ~VantrelMV4Patcher() override;

    // Fills the patch map and empties the containers.
    int registerPatches();
    QMap<QString, PagePatchFunction> getPatchMap() const;
    // Empties every container but the phasor label rows.
    void clearAll();

    // Firmware 6.15: the maximum and minimum records from 0x5000 on, the
    // independent-wiring Max/Min page in the menu, and the selection pages
    // with the independent input channel classes (they keep the built-in
    // read blocks).
    QVector<QString> patch615(const ItemPropertyMap &itemProperties);

private:
    QMap<QString, PagePatchFunction> patchMap;
};
