#pragma once

#include "pages/PageItemFactory.h"
#include "pages/PageRecord.h"

class ParameterCatalogue;

// The selection pages ("Custom Read", "Data Log 1" to "Data Log 4") as firmware
// 6.15 changes them: the built-in pages with the 6.15 catalogues, whose classes
// and entries come from the register map of that firmware. For the 6.15 page
// patch; the built-in pages are vantrelXSelectionPages (VantrelXV3Pages.h).
QVector<PageRecord> vantrelXSelectionPages615(const PageItemFactory &f);

// The five selection pages with the classes of a given catalogue: the VantrelM
// page model has the same pages on the same keys and brings its own catalogue.
QVector<PageRecord> vantrelXSelectionPagesWith(const PageItemFactory &f, const ParameterCatalogue &catalogue);
