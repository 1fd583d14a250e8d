#pragma once

#include "pages/CommonOrganizer.h"

// The firmware-version page patches of the VantrelX family: each patch leaves
// the pages it changes in the patcher's containers for the organizer to merge.
class VantrelXV3Patcher : public CommonOrganizer
{
    Q_OBJECT
public:
    using PagePatchFunction = PagePatchFunctionOf<VantrelXV3Patcher>;

    explicit VantrelXV3Patcher(QObject *parent = nullptr);
    ~VantrelXV3Patcher() override;

    // Fills the patch map and empties the containers.
    int registerPatches();
    QMap<QString, PagePatchFunction> getPatchMap() const;
    // Empties every container but the phasor label rows.
    void clearAll();

    // Firmware 6.08: "General" with the phase selection of each current input.
    QVector<QString> patch608(const ItemPropertyMap &itemProperties);
    // Firmware 6.13: independent wiring, its setting page and four reading
    // tables, with the menu and initial pages that hold them.
    QVector<QString> patch613(const ItemPropertyMap &itemProperties);
    // Firmware 6.15: the maximum and minimum records from 0x5000 on, the
    // independent-wiring Max/Min page, and the selection pages with the
    // independent input channel classes (they keep the built-in read blocks).
    QVector<QString> patch615(const ItemPropertyMap &itemProperties);

private:
    QMap<QString, PagePatchFunction> patchMap;
};
