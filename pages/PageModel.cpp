#include "pages/PageModel.h"

LayoutCell LayoutCell::parse(const QString &layoutString)
{
    LayoutCell cell;
    const int semicolon = layoutString.indexOf(QLatin1Char(';'));
    cell.title = layoutString.left(semicolon); // the whole text when there is no ";"
    if (semicolon < 0)
        return cell;
    const QString size = layoutString.mid(semicolon + 1);
    const int star = size.indexOf(QLatin1Char('*'));
    if (star < 0) {
        cell.rows = size.toInt();
        return cell;
    }
    cell.rows = size.left(star).toInt();
    cell.columns = size.mid(star + 1).toInt();
    return cell;
}

void registerPageModelMetaTypes()
{
    qRegisterMetaType<PolarChartType>("PolarChartType");
    qRegisterMetaType<SettingParaSelectVec>("SettingParaSelectVec");
}
