#include "templates/ReadingPolarChartTemplate.h"

#include "pages/CommonOrganizer.h"
#include "widgets/PolarChartFrame.h"
#include "widgets/ShadedBoxFrame.h"
#include "widgets/SheetLook.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ReadingPolarChartTemplate::ReadingPolarChartTemplate(QObject *parent) : CommonTemplate(parent)
{
    registerPageModelMetaTypes();
}

ReadingPolarChartTemplate::~ReadingPolarChartTemplate() = default;

ItemInfoMap ReadingPolarChartTemplate::generatePage(QWidget *pageArea, const QString &pageName,
                                                    CommonOrganizer *organizer)
{
    if (!pageArea || !organizer)
        return {};
    const PolarChartDefinition definition = organizer->getPolarChart(pageName);
    const PolarLabelSet labels = organizer->getPolarLabels(pageName);
    const PolarItemSet items = organizer->getPolarItems(pageName);

    m_chartType = definition.chartType;
    ItemInfoMap itemInfoMap;
    for (const PageItem &item : items.items) {
        m_registerIds.append(item.registerId);
        recordItem(itemInfoMap, item);
    }
    buildPage(pageArea, definition, labels, m_chartType, m_registerIds);
    return itemInfoMap;
}

void ReadingPolarChartTemplate::refreshPage(QWidget *, const QString &, CommonOrganizer *) {}

void ReadingPolarChartTemplate::clearPage(QWidget *pageArea)
{
    if (pageArea) {
        discard(pageArea->findChild<QVBoxLayout *>(QStringLiteral("mainLayout")));
        for (QFrame *frame : pageArea->findChildren<QFrame *>(QStringLiteral("labelFrame"))) {
            if (!qobject_cast<QLabel *>(frame)) {
                discard(frame);
                break;
            }
        }
        for (QFrame *frame : pageArea->findChildren<QFrame *>(QStringLiteral("mainFrame")))
            discard(frame);
    }
    // Both widgets went with their frames.
    m_frameLayout = nullptr;
    m_chartFrame = nullptr;
    m_registerIds.clear();
}

void ReadingPolarChartTemplate::buildPage(QWidget *pageArea, const PolarChartDefinition &definition,
                                          const PolarLabelSet &labels, PolarChartType chartType,
                                          const QVector<int> &registerIds)
{
    QVBoxLayout *mainLayout = startPage(pageArea, QMargins(10, 10, 10, 10), Qt::AlignCenter);

    auto *labelFrame = new QFrame(pageArea);
    labelFrame->setObjectName(QStringLiteral("labelFrame"));
    labelFrame->setLineWidth(0);
    auto *labelLayout = new QVBoxLayout(labelFrame);
    labelLayout->setAlignment(Qt::AlignLeft);
    for (const PolarLabelRow &row : labels.rows) {
        auto *rowLayout = new QHBoxLayout();
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setAlignment(Qt::AlignLeft);
        const QString id = QString::number(row.registerId, 10);
        auto *caption = new QLabel(row.caption, labelFrame);
        caption->setObjectName(QStringLiteral("name") + id);
        caption->setWordWrap(true);
        SheetLook::apply(caption, QLatin1String(captionStyle));
        auto *value = new QLabel(labelFrame);
        value->setObjectName(QStringLiteral("value") + id);
        SheetLook::apply(value, QLatin1String(valueStyle));
        rowLayout->addWidget(caption);
        rowLayout->addWidget(value);
        labelLayout->addLayout(rowLayout, 0);
    }

    auto *mainFrame = new ShadedBoxFrame(pageArea);
    m_chartFrame = new PolarChartFrame(definition.tabs, pageArea);
    styleFrame(mainFrame);
    mainFrame->setObjectName(QStringLiteral("mainFrame"));
    mainFrame->setProperty("polarChartFrame", QVariant::fromValue(m_chartFrame));
    mainFrame->setProperty("polarChartType", QVariant::fromValue(chartType));
    mainFrame->setProperty("dataEnumVec", QVariant::fromValue(registerIds));

    mainLayout->addWidget(labelFrame);
    mainLayout->addWidget(mainFrame);
    m_frameLayout = new QVBoxLayout(mainFrame);
    m_frameLayout->setContentsMargins(10, 10, 10, 10);
    m_frameLayout->setAlignment(Qt::AlignCenter);
    m_frameLayout->addWidget(m_chartFrame);
}
