#pragma once

#include "pages/PageRecord.h"

// Small edits for deriving a VantrelM page from the VantrelX record it
// resembles. Each edit names the place it changes; a name that is not there is
// a fault in the page code, so it stops the program in a debug build rather
// than build a page that silently lacks the change.

// The record of the named page in a family's page list.
PageRecord pageNamed(const QVector<PageRecord> &pages, const QString &name);
// Inserts a layout row before the row that holds the layout string `before`.
void insertLayoutRowBefore(QVector<GroupLayout> &layout, const QString &section, const QString &before,
                           const QVector<QString> &row);
// Inserts an item group before the group named `before`.
void insertGroupBefore(QVector<SectionGroups> &sections, const QString &section, const QString &before,
                       const ItemGroup &group);
