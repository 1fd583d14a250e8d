#pragma once

#include "meter/ModelInfo.h"

#include <QMap>
#include <QString>

// Model code a meter reports in MODEL_INITIAL to its catalogue entry (47 models).
extern const QMap<QString, ModelInfo> modelCatalogue;

// The lowest firmware version each family accepts, compared as text.
extern const QString vantrelXV3MinimumVersion; // family 0
extern const QString vantrelMV4MinimumVersion; // family 1
extern const QString ovriDCEVMinimumVersion;   // family 2
