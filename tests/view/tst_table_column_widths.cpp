// The columns of a reading table page are as wide as their contents after every read, as
// fitting them to their contents gives, but a read measures only the cells it changed, and
// a table out of sight is measured when it comes into sight.
#include "ViewTestPage.h"

#include "templates/ReadingTableTemplate.h"
#include "widgets/CachedSizeDelegate.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace {

// The page's own delegate, counting the cells it is asked to measure.
class CountingDelegate : public CachedSizeDelegate
{
public:
    using CachedSizeDelegate::CachedSizeDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ++measured;
        return CachedSizeDelegate::sizeHint(option, index);
    }

    mutable int measured = 0;
};

const int rows = 8;
const int columns = 3;

int cellId(int row, int column) { return 100 + row * columns + column; }

// A table of rows x columns number cells in volts, captioned "Row 0" and on.
ReadingTableDefinition voltTable()
{
    QJsonObject volts;
    volts.insert("unit", "V");
    ReadingTableDefinition table{"Voltages", {"Parameter", "A", "B", "C"}, {}};
    for (int r = 0; r < rows; ++r) {
        ItemGroup group{QStringLiteral("Row %1").arg(r), {}};
        for (int c = 0; c < columns; ++c)
            group.items.append(PageItem{cellId(r, c), ItemDefinition{ItemKind::PlainCell, volts}});
        table.rows.append(group);
    }
    return table;
}

// Every cell 1.0 but the given ones.
QVector<ModbusValuePair> readValues(const QMap<int, float> &changed = {})
{
    QVector<ModbusValuePair> values;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            values.append({cellId(r, c), changed.value(cellId(r, c), 1.0f)});
    }
    return values;
}

QVector<int> widthsOf(const QTableView *view)
{
    QVector<int> widths;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        widths.append(view->columnWidth(c));
    return widths;
}

QString widthsText(const QVector<int> &widths)
{
    QStringList texts;
    for (int w : widths)
        texts << QString::number(w);
    return texts.join(QLatin1Char(' '));
}

} // namespace

class TestTableColumnWidths : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ViewTestPage> page;
    QTableView *view = nullptr;
    CountingDelegate *delegate = nullptr;

    void buildPage()
    {
        page.reset(new ViewTestPage);
        ReadingTableTemplate tmpl;
        page->map = tmpl.buildPage(page->area, QStringLiteral("Voltages"), {voltTable()});
        page->updater->setItemInfoMap(page->map);
        view = page->area->findChild<QTableView *>(QStringLiteral("mainTable"));
        QVERIFY(view);
        delegate = new CountingDelegate(view);
        view->setItemDelegate(delegate);
        page->window->resize(900, 600);
        page->window->show();
    }

    void read(const QMap<int, float> &changed = {})
    {
        delegate->measured = 0;
        page->fill(readValues(changed), QStringLiteral("Voltages"), 10);
    }

    // The widths are those that fitting every column to its contents gives.
    void verifyFitted(const char *when)
    {
        const QVector<int> shown = widthsOf(view);
        const int measured = delegate->measured;
        view->resizeColumnsToContents();
        const QVector<int> fitted = widthsOf(view);
        delegate->measured = measured;
        QVERIFY2(shown == fitted,
                 qPrintable(QStringLiteral("%1: widths %2, fitted %3")
                                .arg(QLatin1String(when), widthsText(shown), widthsText(fitted))));
    }

private slots:
    void init() { buildPage(); }
    void cleanup()
    {
        page.reset();
        view = nullptr;
        delegate = nullptr;
    }

    void readsThatWidenAndThatDoNot()
    {
        read();
        verifyFitted("first read");
        const QVector<int> first = widthsOf(view);
        auto *model = qobject_cast<QStandardItemModel *>(view->model());
        QCOMPARE(model->item(3, 2)->text(), QStringLiteral("1.000 V"));

        // The same values again: nothing changed, nothing is measured.
        read();
        QCOMPARE(delegate->measured, 0);
        QCOMPARE(widthsOf(view), first);

        // One value with more digits widens its column only, and only it is measured.
        read({{cellId(3, 1), 123456.5f}});
        QCOMPARE(model->item(3, 2)->text(), QStringLiteral("123456.500 V"));
        QVERIFY2(delegate->measured <= 1, qPrintable(QString::number(delegate->measured)));
        verifyFitted("widening read");
        const QVector<int> widened = widthsOf(view);
        QVERIFY2(widened.at(2) > first.at(2), qPrintable(widthsText(widened)));
        for (int c : {0, 1, 3})
            QCOMPARE(widened.at(c), first.at(c));

        // A value of the same width in another row of that column changes no width.
        read({{cellId(3, 1), 123456.5f}, {cellId(5, 1), 2.0f}});
        QVERIFY2(delegate->measured <= 1, qPrintable(QString::number(delegate->measured)));
        QCOMPARE(widthsOf(view), widened);
        verifyFitted("read of the same width");

        // The widest cell narrowed: the column fits the rest again, as fitting gives.
        read({{cellId(5, 1), 2.0f}});
        QVERIFY2(delegate->measured <= 1, qPrintable(QString::number(delegate->measured)));
        verifyFitted("narrowing read");
        QVERIFY2(widthsOf(view).at(2) < widened.at(2), qPrintable(widthsText(widthsOf(view))));
    }

    void hiddenTableSizedWhenShown()
    {
        read();
        const QVector<int> first = widthsOf(view);

        // Out of sight, as a meter window in a tab behind another: reads measure nothing.
        page->area->hide();
        read({{cellId(0, 0), 98765.25f}});
        read({{cellId(0, 0), 98765.25f}, {cellId(7, 2), 4321.5f}});
        QCOMPARE(delegate->measured, 0);

        // Shown again, it is as wide as its cells before its first frame.
        page->area->show();
        QVERIFY(view->isVisible());
        verifyFitted("shown");
        const QVector<int> shown = widthsOf(view);
        QVERIFY2(shown.at(1) > first.at(1) && shown.at(3) > first.at(3), qPrintable(widthsText(shown)));

        // A table built and filled out of sight, as a page read while its window is hidden.
        buildPage();
        page->area->hide();
        read();
        QCOMPARE(delegate->measured, 0);
        page->area->show();
        verifyFitted("built out of sight, shown");
    }
};

QTEST_MAIN(TestTableColumnWidths)
#include "tst_table_column_widths.moc"
