#pragma once

#include "models/vantrelx/VantrelXV3ModbusDefs.h"
#include "templates/CommonTemplate.h"
#include "pages/ItemKind.h"
#include "view/ViewUpdater.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

#include <memory>

// A page built in the test from item definitions with the real item builders,
// inside a stand-in meter window that owns the updater.
struct ViewTestPage
{
    std::unique_ptr<QWidget> window;
    QWidget *area = nullptr;
    ViewUpdater *updater = nullptr;
    CommonTemplate builder;
    ItemInfoMap map;

    explicit ViewTestPage(int model = 0) : window(new QWidget)
    {
        area = new QWidget(window.get());
        updater = new ViewUpdater(window.get(), area, model);
    }

    static QJsonObject json(const char *text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

    QWidget *add(int kind, int id, const QJsonObject &properties)
    {
        auto *container = new QWidget(area);
        const PageItem item{id, ItemDefinition{kind, properties}};
        switch (kind) {
        case ItemKind::Label:
        case ItemKind::ReadingLabel:
            builder.createLabelItem(container, properties, item);
            break;
        case ItemKind::Button:
            builder.createButtonItem(container, properties, item);
            break;
        case ItemKind::CheckBox:
            builder.createCheckBoxItem(container, properties, item);
            break;
        case ItemKind::BitCheckBox:
            builder.createBitCheckBoxItem(container, properties, item);
            break;
        case ItemKind::Radio:
            builder.createRadioItem(container, properties, item);
            break;
        case ItemKind::BitRadio:
            builder.createBitRadioItem(container, properties, item);
            break;
        case ItemKind::ComboBox:
        case ItemKind::BitComboBox:
            builder.createComboBoxItem(container, properties, item);
            break;
        case ItemKind::LineEdit:
            builder.createLineEditItem(container, properties, item);
            break;
        case ItemKind::IpEdit:
            builder.createIpEditItem(container, properties, item);
            break;
        case ItemKind::SpinBox:
            builder.createSpinBoxItem(container, properties, item);
            break;
        default:
            builder.createDateTimeItem(container, properties, item, kind);
            break;
        }
        map.insert(id, ItemInfo{kind, QVariant(), QVariant()});
        updater->setItemInfoMap(map);
        return container;
    }

    QWidget *add(int kind, int id, const char *properties) { return add(kind, id, json(properties)); }

    template <class T>
    T *value(int id) const
    {
        QWidget *c = area->findChild<QWidget *>(QString::number(id));
        return c ? c->findChild<T *>(QStringLiteral("value")) : nullptr;
    }
    QWidget *container(int id) const { return area->findChild<QWidget *>(QString::number(id)); }

    // Stores watched register values, as the meter window does after a read.
    void watch(const QMap<int, QVariant> &watched)
    {
        RestrictionValues values = updater->restrictionValues();
        for (auto it = watched.cbegin(); it != watched.cend(); ++it)
            values.watched.insert(it.key(), it.value());
        updater->setRestrictionValues(values);
    }

    void fill(const QVector<ModbusValuePair> &values, const QString &page = QStringLiteral("General"), int kind = 0)
    {
        updater->updatePage(page, values, kind, area);
    }

    ItemInfo info(int id) const { return updater->itemInfoMap().value(id); }
    QVariant edited(int id) const { return info(id).editedValue; }
};
