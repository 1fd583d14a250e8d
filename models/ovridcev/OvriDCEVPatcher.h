#pragma once

#include "pages/CommonOrganizer.h"

// The firmware-version page patches of the OvriDC EV family. The family has
// none, so the organize step leaves its built-in model as it is; the class
// keeps the patcher shape that the organize step expects of every family.
class OvriDCEVPatcher : public CommonOrganizer
{
    Q_OBJECT
public:
    using PagePatchFunction = PagePatchFunctionOf<OvriDCEVPatcher>;

    explicit OvriDCEVPatcher(QObject *parent = nullptr);
    ~OvriDCEVPatcher() override;

    // Fills the patch map (empty for this family) and empties the containers.
    int registerPatches();
    QMap<QString, PagePatchFunction> getPatchMap() const;
    // Empties every container but the phasor label rows.
    void clearAll();

private:
    QMap<QString, PagePatchFunction> patchMap;
};
