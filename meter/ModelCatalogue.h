#pragma once

#include "meter/ModelInfo.h"

#include <QMap>
#include <QString>

// Model code a meter reports in MODEL_INITIAL to its catalogue entry (47 models).
extern const QMap<QString, ModelInfo> modelCatalogue;
