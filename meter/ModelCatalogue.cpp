#include "meter/ModelCatalogue.h"

namespace {

struct CatalogueRow
{
    QString code;
    ModelInfo info;
};

// {model code, {family, edition, mounting, input, variant, display name}}.
// The code is a letter for family and edition, then variant, mounting and input digits.
const CatalogueRow catalogueRows[] = {
    {QStringLiteral("A011"), {0, 0, 1, 1, 0, QStringLiteral("VantrelX-A011")}},
    {QStringLiteral("A012"), {0, 0, 1, 2, 0, QStringLiteral("VantrelX-A012")}},
    {QStringLiteral("A013"), {0, 0, 1, 3, 0, QStringLiteral("VantrelX-A013")}},
    {QStringLiteral("A021"), {0, 0, 2, 1, 0, QStringLiteral("VantrelX-A021")}},
    {QStringLiteral("A022"), {0, 0, 2, 2, 0, QStringLiteral("VantrelX-A022")}},
    {QStringLiteral("A023"), {0, 0, 2, 3, 0, QStringLiteral("VantrelX-A023")}},
    {QStringLiteral("A111"), {0, 0, 1, 1, 1, QStringLiteral("VantrelX-A111")}},
    {QStringLiteral("A112"), {0, 0, 1, 2, 1, QStringLiteral("VantrelX-A112")}},
    {QStringLiteral("A113"), {0, 0, 1, 3, 1, QStringLiteral("VantrelX-A113")}},
    {QStringLiteral("A121"), {0, 0, 2, 1, 1, QStringLiteral("VantrelX-A121")}},
    {QStringLiteral("A122"), {0, 0, 2, 2, 1, QStringLiteral("VantrelX-A122")}},
    {QStringLiteral("A123"), {0, 0, 2, 3, 1, QStringLiteral("VantrelX-A123")}},
    {QStringLiteral("A211"), {0, 0, 1, 1, 2, QStringLiteral("VantrelX-A211")}},
    {QStringLiteral("A212"), {0, 0, 1, 2, 2, QStringLiteral("VantrelX-A212")}},
    {QStringLiteral("A213"), {0, 0, 1, 3, 2, QStringLiteral("VantrelX-A213")}},
    {QStringLiteral("A221"), {0, 0, 2, 1, 2, QStringLiteral("VantrelX-A221")}},
    {QStringLiteral("A222"), {0, 0, 2, 2, 2, QStringLiteral("VantrelX-A222")}},
    {QStringLiteral("A223"), {0, 0, 2, 3, 2, QStringLiteral("VantrelX-A223")}},
    {QStringLiteral("B010"), {0, 1, 1, 0, 0, QStringLiteral("VantrelX-B010")}},
    {QStringLiteral("B020"), {0, 1, 2, 0, 0, QStringLiteral("VantrelX-B020")}},
    {QStringLiteral("C314"), {0, 2, 1, 4, 3, QStringLiteral("VantrelX-C314")}},
    {QStringLiteral("C315"), {0, 2, 1, 5, 3, QStringLiteral("VantrelX-C315")}},
    {QStringLiteral("C324"), {0, 2, 2, 4, 3, QStringLiteral("VantrelX-C324")}},
    {QStringLiteral("C325"), {0, 2, 2, 5, 3, QStringLiteral("VantrelX-C325")}},
    {QStringLiteral("C414"), {0, 2, 1, 4, 4, QStringLiteral("VantrelX-C414")}},
    {QStringLiteral("C415"), {0, 2, 1, 5, 4, QStringLiteral("VantrelX-C415")}},
    {QStringLiteral("C424"), {0, 2, 2, 4, 4, QStringLiteral("VantrelX-C424")}},
    {QStringLiteral("C425"), {0, 2, 2, 5, 4, QStringLiteral("VantrelX-C425")}},
    {QStringLiteral("C514"), {0, 2, 1, 4, 5, QStringLiteral("VantrelX-C514")}},
    {QStringLiteral("C515"), {0, 2, 1, 5, 5, QStringLiteral("VantrelX-C515")}},
    {QStringLiteral("C524"), {0, 2, 2, 4, 5, QStringLiteral("VantrelX-C524")}},
    {QStringLiteral("C525"), {0, 2, 2, 5, 5, QStringLiteral("VantrelX-C525")}},
    {QStringLiteral("C614"), {0, 2, 1, 4, 6, QStringLiteral("VantrelX-C614")}},
    {QStringLiteral("C615"), {0, 2, 1, 5, 6, QStringLiteral("VantrelX-C615")}},
    {QStringLiteral("C624"), {0, 2, 2, 4, 6, QStringLiteral("VantrelX-C624")}},
    {QStringLiteral("C625"), {0, 2, 2, 5, 6, QStringLiteral("VantrelX-C625")}},
    {QStringLiteral("C714"), {0, 2, 1, 4, 7, QStringLiteral("VantrelX-C714")}},
    {QStringLiteral("C724"), {0, 2, 2, 4, 7, QStringLiteral("VantrelX-C724")}},
    {QStringLiteral("M811"), {1, 0, 1, 1, 8, QStringLiteral("VantrelM-M811")}},
    {QStringLiteral("M812"), {1, 0, 1, 2, 8, QStringLiteral("VantrelM-M812")}},
    {QStringLiteral("M821"), {1, 0, 2, 1, 8, QStringLiteral("VantrelM-M821")}},
    {QStringLiteral("M822"), {1, 0, 2, 2, 8, QStringLiteral("VantrelM-M822")}},
    {QStringLiteral("M911"), {1, 0, 1, 1, 9, QStringLiteral("VantrelM-M911")}},
    {QStringLiteral("M912"), {1, 0, 1, 2, 9, QStringLiteral("VantrelM-M912")}},
    {QStringLiteral("M921"), {1, 0, 2, 1, 9, QStringLiteral("VantrelM-M921")}},
    {QStringLiteral("M922"), {1, 0, 2, 2, 9, QStringLiteral("VantrelM-M922")}},
    {QStringLiteral("E015"), {2, 0, 1, 5, 0, QStringLiteral("OvriDC-EV")}},
};

QMap<QString, ModelInfo> buildModelCatalogue()
{
    QMap<QString, ModelInfo> catalogue;
    for (const CatalogueRow &row : catalogueRows)
        catalogue.insert(row.code, row.info);
    return catalogue;
}

} // namespace

const QMap<QString, ModelInfo> modelCatalogue = buildModelCatalogue();
