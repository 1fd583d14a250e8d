#pragma once

#include "pages/PageModel.h"

// Reads a family's Parse JSON and the version overlays of its "Patch Json/"
// folder into item properties by register id. Files are opened by absolute
// path below the Parse folder; the current directory is never changed.
class ParseJsonLoader
{
public:
    // The family folder ("/OvriDCEV/") and Parse file name of a model; empty
    // texts for a number no registered family has.
    static QString familyFolder(int model);
    static QString parseFileName(int model);

    // The version of an overlay file: its name up to the first "_", or the
    // whole name (".json" included) when it has none.
    static QString overlayVersion(const QString &fileName);

    // Base entries first, then every overlay whose version the firmware
    // version reaches (text order), lowest version first; an overlay member
    // replaces the register's whole property object. A missing family folder
    // or Parse file gives an empty map and no overlay is read; text that is no
    // JSON object counts as an empty object.
    static ItemPropertyMap load(int model, const QString &firmwareVersion);
};
