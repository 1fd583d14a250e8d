#include "models/vantrelm/VantrelMV4PageEdits.h"

PageRecord pageNamed(const QVector<PageRecord> &pages, const QString &name)
{
    for (const PageRecord &page : pages) {
        if (page.name == name)
            return page;
    }
    Q_ASSERT_X(false, "pageNamed", qPrintable(name));
    return {};
}

void insertLayoutRowBefore(QVector<GroupLayout> &layout, const QString &section, const QString &before,
                           const QVector<QString> &row)
{
    for (GroupLayout &s : layout) {
        if (s.section != section)
            continue;
        for (int i = 0; i < s.rows.size(); ++i) {
            if (s.rows.at(i).contains(before)) {
                s.rows.insert(i, row);
                return;
            }
        }
    }
    Q_ASSERT_X(false, "insertLayoutRowBefore", qPrintable(before));
}

void insertGroupBefore(QVector<SectionGroups> &sections, const QString &section, const QString &before,
                       const ItemGroup &group)
{
    for (SectionGroups &s : sections) {
        if (s.section != section)
            continue;
        for (int i = 0; i < s.groups.size(); ++i) {
            if (s.groups.at(i).name == before) {
                s.groups.insert(i, group);
                return;
            }
        }
    }
    Q_ASSERT_X(false, "insertGroupBefore", qPrintable(before));
}
