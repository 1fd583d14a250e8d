// The VantrelX "General", "TOU" and "Alarm" pages built offscreen from the page
// model with the sample Parse file, filled from a meter's value cache as after
// a read, checked for overlapping or cut-off items and saved as screenshots.

#include "meter/Meter.h"
#include "models/vantrelx/VantrelXV3ModbusDefs.h"
#include "models/vantrelx/VantrelXV3Organizer.h"
#include "pages/PageKind.h"
#include "support/TestWorkFolder.h"
#include "templates/SettingTableTemplate.h"
#include "templates/SettingTemplate.h"
#include "view/ViewUpdater.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

using K = VantrelXV3ModbusDefs;

QString artifactDir()
{
    const QString dir = qEnvironmentVariable("QV_ARTIFACT_DIR", QStringLiteral(QV_ARTIFACT_DIR));
    QDir().mkpath(dir);
    return dir;
}

// Whether a choice shows whole in the edit field of the combo box.
bool textFits(QComboBox *combo, const QString &text)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField,
                                                       combo);
    return combo->fontMetrics().horizontalAdvance(text) <= field.width();
}

} // namespace

class TestVantrelXSettingScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWorkFolder> m_folder;
    std::unique_ptr<VantrelXV3Organizer> m_organizer;
    Meter m_meter;

    // One page built in a stand-in meter window and filled from the meter's cache.
    struct Built
    {
        std::unique_ptr<QScrollArea> window;
        QWidget *area = nullptr;
        ViewUpdater *updater = nullptr;
        std::unique_ptr<CommonTemplate> builder;

        template <class T>
        T *value(int id) const
        {
            QWidget *c = area->findChild<QWidget *>(QString::number(id));
            return c ? c->findChild<T *>(QStringLiteral("value")) : nullptr;
        }
    };

    std::unique_ptr<Built> build(const QString &name)
    {
        auto page = std::make_unique<Built>();
        page->window.reset(new QScrollArea);
        page->area = new QWidget;
        page->window->setWidget(page->area);
        page->window->setWidgetResizable(true);
        page->updater = new ViewUpdater(page->window.get(), page->area, 0);
        const int kind = m_organizer->getPageInfo(name).pageKind;
        if (kind == PageKind::SettingTable)
            page->builder.reset(new SettingTableTemplate);
        else
            page->builder.reset(new SettingTemplate);
        page->updater->setItemInfoMap(page->builder->generatePage(page->area, name, m_organizer.get()));
        page->updater->updatePage(name, m_meter.valuesOf(m_organizer->getPageEnumVec(name)), kind, page->area);
        return page;
    }

    // Shows the page at its full size and saves it; every item container lies
    // wholly inside the page and no two of them overlap.
    void showAndCheck(Built &page, const QString &file)
    {
        page.area->adjustSize();
        const QSize full = page.area->sizeHint().expandedTo(page.area->minimumSizeHint());
        page.window->resize(full + QSize(30, 30));
        page.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.window.get()));
        QCoreApplication::processEvents();
        QVERIFY(page.area->grab().save(artifactDir() + "/" + file));

        QStringList faults;
        QVector<QPair<QString, QRect>> boxes;
        for (QWidget *child : page.area->findChildren<QWidget *>()) {
            bool numeric = false;
            child->objectName().toInt(&numeric);
            if (!numeric || !child->isVisibleTo(page.area))
                continue;
            const QString id = child->objectName();
            const QRect box(child->mapTo(page.area, QPoint(0, 0)), child->size());
            if (!page.area->rect().contains(box))
                faults << id + " lies outside the page";
            // The caption, the editor and the unit fit inside their container.
            for (QWidget *part : child->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
                if (part->isVisibleTo(child) && !child->rect().contains(part->geometry()))
                    faults << id + ": a " + part->metaObject()->className() + " sticks out of its container";
            }
            // No text is wider than the label, button or box that shows it.
            for (QLabel *label : child->findChildren<QLabel *>()) {
                if (label->isVisibleTo(child) && !label->wordWrap()
                    && label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width())
                    faults << id + ": text cut off: " + label->text();
            }
            for (QAbstractButton *button : child->findChildren<QAbstractButton *>()) {
                // The check mark or radio circle takes about 20 pixels before the text.
                if (button->isVisibleTo(child)
                    && button->fontMetrics().horizontalAdvance(button->text()) + 20 > button->width())
                    faults << id + ": text cut off: " + button->text();
            }
            for (QComboBox *combo : child->findChildren<QComboBox *>()) {
                for (int i = 0; i < combo->count(); ++i)
                    if (!textFits(combo, combo->itemText(i)))
                        faults << id + ": choice cut off: " + combo->itemText(i);
            }
            boxes.append({id, box});
        }
        for (int i = 0; i < boxes.size(); ++i)
            for (int j = i + 1; j < boxes.size(); ++j)
                if (boxes[i].second.intersects(boxes[j].second))
                    faults << boxes[i].first + " overlaps " + boxes[j].first;
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    }

private slots:
    void initTestCase()
    {
        // The pages are drawn for Segoe UI, which the test machine lacks; a font
        // of like widths stands in for it, so a cut-off text here is one on the meter PC.
        // Widgets without a sheet of their own take the desktop's font, Segoe UI 9 pt there.
        QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("Open Sans"));
        QApplication::setFont(QFont(QStringLiteral("Segoe UI"), 9));
        m_folder.reset(new TestWorkFolder);
        QVERIFY(m_folder->activate());
        m_organizer.reset(new VantrelXV3Organizer);
        QCOMPARE(m_organizer->organize(QStringLiteral("6.06")), 0);
        m_meter.setModel(0);
        // What a read of the three pages left in the cache.
        m_meter.updateValues({
            {K::CHANNEL1_BAUD, 3},
            {K::CHANNEL1_PARITY, 3},
            {K::CHANNEL1_ADDRESS, 17},
            {K::VOLTAGE_WIRING, 0},
            {K::PT1, 400.0f},
            {K::CT1, 5},
            {K::DEMAND_WINDOW, 15},
            {K::REALTIME_READING, 1},
            {K::SEAL_COMM1, QStringLiteral("0000000000001001")},
            {K::SEAL_COMM2, QStringLiteral("0000000000001001")},
            {K::SEAL_RUNTIME, QStringLiteral("0000000000001001")},
            {K::SEAL_DI, QStringLiteral("0000000000001001")},
            {K::SEAL_CLOCK, QStringLiteral("0000000000001001")},
            {K::DUAL_ENABLE, 1},
            {K::TOU_ENABLE, 1},
            {K::TOU_YEAR_SEGMENT, 2},
            {K::TOU_YEAR_1_DATE, QStringLiteral("03-15")},
            {K::TOU_YEAR_1_SCHEDULE, 2},
            {K::TOU_SCHEDULE_1_2_TIME, QStringLiteral("08:30")},
            {K::TOU_SCHEDULE_1_2_TARIFF, 1},
            {K::TOU_BILLING_TIME, QStringLiteral("01 00:00:00")},
            {K::TOU_YEAR_12_SAT_SCHEDULE, 7},
            {K::ALARM_MAIN, 1},
            {K::ALARM_1_ENABLE_BIT, QStringLiteral("0000000000000011")},
            {K::ALARM_2_ENABLE_BIT, QStringLiteral("0000000000000011")},
            {K::ALARM_1_AND_BIT, QStringLiteral("0000000000000001")},
            {K::ALARM_2_PARA, 9},
            {K::ALARM_2_SET, 120},
        });
    }

    void general()
    {
        auto page = build(QStringLiteral("General"));
        QCOMPARE(page->value<QComboBox>(K::CHANNEL1_BAUD)->currentText(), QString("9600"));
        QCOMPARE(page->value<QComboBox>(K::CHANNEL1_PARITY)->currentText(), QString("Even"));
        QCOMPARE(page->value<QLineEdit>(K::CHANNEL1_ADDRESS)->text(), QString("17"));
        QCOMPARE(page->value<QButtonGroup>(K::REALTIME_READING)->checkedId(), 1);
        QVERIFY(page->value<QCheckBox>(K::SEAL_RUNTIME)->isChecked()); // bit 0
        QVERIFY(!page->value<QCheckBox>(K::SEAL_DI)->isChecked());     // bit 1
        QVERIFY(page->value<QCheckBox>(K::SEAL_COMM1)->isChecked());   // bit 3
        QVERIFY(page->value<QCheckBox>(K::DUAL_ENABLE)->isChecked());
        // Several groups share a row, so no group title is shown; the section is.
        QVERIFY(!page->area->findChild<QLabel *>(QStringLiteral("groupLabel"))
                || !page->area->findChild<QLabel *>(QStringLiteral("groupLabel"))->isVisibleTo(page->area));
        showAndCheck(*page, QStringLiteral("vantrelx-General.png"));
    }

    void tou()
    {
        auto page = build(QStringLiteral("TOU"));
        QVERIFY(page->value<QCheckBox>(K::TOU_ENABLE)->isChecked());
        QCOMPARE(page->value<QSpinBox>(K::TOU_YEAR_SEGMENT)->value(), 2);
        QCOMPARE(page->value<QDateTimeEdit>(K::TOU_YEAR_1_DATE)->text(), QString("03-15"));
        QCOMPARE(page->value<QSpinBox>(K::TOU_YEAR_1_SCHEDULE)->value(), 2);
        QCOMPARE(page->value<QDateTimeEdit>(K::TOU_SCHEDULE_1_2_TIME)->text(), QString("08:30"));
        QCOMPARE(page->value<QDateTimeEdit>(K::TOU_BILLING_TIME)->displayFormat(), QString("dd HH:mm:ss"));
        QCOMPARE(page->value<QSpinBox>(K::TOU_YEAR_12_SAT_SCHEDULE)->value(), 7);
        // "NULL" only ties a layout string to its group.
        for (const QLabel *label : page->area->findChildren<QLabel *>())
            QVERIFY2(label->text() != QLatin1String("NULL") || !label->isVisibleTo(page->area), "NULL shown");
        showAndCheck(*page, QStringLiteral("vantrelx-TOU.png"));
    }

    void alarm()
    {
        auto page = build(QStringLiteral("Alarm"));
        auto *table = page->area->findChild<QTableWidget *>(QStringLiteral("mainTableWidget"));
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 16);
        QCOMPARE(table->columnCount(), 12);
        QCOMPARE(table->horizontalHeaderItem(11)->text(), QString("To RO***"));
        // The AND bit of a pair is one check box across both rows.
        for (int row = 0; row < 16; row += 2) {
            QCOMPARE(table->rowSpan(row, 6), 2);
            QVERIFY(!table->cellWidget(row + 1, 6));
        }
        QCOMPARE(page->updater->itemInfoMap().size(), 170);
        QVERIFY(page->value<QCheckBox>(K::ALARM_MAIN)->isChecked());
        QVERIFY(page->value<QCheckBox>(K::ALARM_1_ENABLE_BIT)->isChecked());
        QVERIFY(page->value<QCheckBox>(K::ALARM_2_ENABLE_BIT)->isChecked());
        QVERIFY(page->value<QCheckBox>(K::ALARM_1_AND_BIT)->isChecked());
        QCOMPARE(page->value<QComboBox>(K::ALARM_2_PARA)->currentText(), QString("I A"));
        QCOMPARE(page->value<QLineEdit>(K::ALARM_2_SET)->text(), QString("120"));

        // Every header and cell widget fits its column.
        for (int column = 0; column < table->columnCount(); ++column) {
            const QString header = table->horizontalHeaderItem(column)->text();
            QVERIFY2(table->horizontalHeader()->fontMetrics().horizontalAdvance(header) < table->columnWidth(column),
                     qPrintable(header + " cut off"));
        }
        page->window->resize(1600, 900);
        page->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(page->window.get()));
        QVERIFY(page->area->grab().save(artifactDir() + "/vantrelx-Alarm.png"));
        for (int row = 0; row < table->rowCount(); ++row) {
            for (int column = 0; column < table->columnCount(); ++column) {
                QWidget *cell = table->cellWidget(row, column);
                if (!cell)
                    continue;
                const QRect area = table->visualRect(table->model()->index(row, column));
                QRect spanned = area;
                if (table->rowSpan(row, column) > 1)
                    spanned.setHeight(area.height()); // visualRect covers the span already
                for (QComboBox *combo : cell->findChildren<QComboBox *>())
                    for (int i = 0; i < combo->count(); ++i)
                        QVERIFY2(
                            textFits(combo, combo->itemText(i)),
                            qPrintable(
                                QString("cell %1,%2 choice cut off: %3").arg(row).arg(column).arg(combo->itemText(i))));
                for (QWidget *part : cell->findChildren<QWidget *>()) {
                    if (!part->isVisibleTo(cell))
                        continue;
                    const QRect box(part->mapTo(cell, QPoint(0, 0)), part->size());
                    QVERIFY2(QRect(QPoint(0, 0), spanned.size()).contains(box),
                             qPrintable(QString("cell %1,%2 cut off: %3 %4,%5 %6x%7 in %8x%9")
                                            .arg(row)
                                            .arg(column)
                                            .arg(part->metaObject()->className())
                                            .arg(box.x())
                                            .arg(box.y())
                                            .arg(box.width())
                                            .arg(box.height())
                                            .arg(spanned.width())
                                            .arg(spanned.height())));
                }
            }
        }
    }
};

QTEST_MAIN(TestVantrelXSettingScreens)
#include "tst_vantrelxsettingscreens.moc"
