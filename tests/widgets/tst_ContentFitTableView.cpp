// A fitted table whose model or look changes after its first fit measures every cell again:
// its widths stay those of fitting every column to its contents.
#include "widgets/ContentFitTableView.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QtTest>

namespace {

QVector<int> widthsOf(const QTableView &view)
{
    QVector<int> widths;
    for (int c = 0; c < view.model()->columnCount(); ++c)
        widths.append(view.columnWidth(c));
    return widths;
}

// The view's widths against those resizeColumnsToContents gives it.
bool fittedAsQtFits(ContentFitTableView &view, QString &why)
{
    const QVector<int> shown = widthsOf(view);
    view.resizeColumnsToContents();
    const QVector<int> fitted = widthsOf(view);
    QStringList texts;
    for (int c = 0; c < shown.size(); ++c)
        texts << QStringLiteral("%1/%2").arg(shown.at(c)).arg(fitted.at(c));
    why = texts.join(QLatin1Char(' '));
    return shown == fitted;
}

} // namespace

class TestContentFitTableView : public QObject
{
    Q_OBJECT

private slots:
    void changesOfShapeAndLook_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("row appended") << "row";
        QTest::newRow("column appended") << "column";
        QTest::newRow("bigger font") << "font";
        QTest::newRow("title renamed") << "title";
        QTest::newRow("model reset") << "reset";
    }

    void changesOfShapeAndLook()
    {
        QFETCH(QString, change);
        QStandardItemModel model;
        model.setHorizontalHeaderLabels({"Name", "Value"});
        for (int r = 0; r < 4; ++r)
            model.appendRow({new QStandardItem(QStringLiteral("Row %1").arg(r)), new QStandardItem("1.0")});
        ContentFitTableView view;
        view.setModel(&model);
        view.resize(600, 300);
        view.show();
        view.fitColumnsToContents();
        QString why;
        QVERIFY2(fittedAsQtFits(view, why), qPrintable(why));

        if (change == QLatin1String("row")) {
            model.appendRow({new QStandardItem("A much longer row caption"), new QStandardItem("123456789.0")});
        } else if (change == QLatin1String("column")) {
            model.setColumnCount(3);
            model.setItem(2, 2, new QStandardItem("a third column's cell"));
        } else if (change == QLatin1String("font")) {
            QFont font = view.font();
            font.setPointSize(font.pointSize() * 2);
            view.setFont(font);
        } else if (change == QLatin1String("title")) {
            model.setHorizontalHeaderLabels({"Name", "A value title wider than every cell"});
        } else {
            model.clear();
            model.setHorizontalHeaderLabels({"Other"});
            model.appendRow(new QStandardItem("another table's only cell, and a long one"));
        }
        const QVector<int> before = widthsOf(view);
        view.fitColumnsToContents();
        QVERIFY2(fittedAsQtFits(view, why), qPrintable(change + QStringLiteral(": ") + why));
        QVERIFY2(widthsOf(view) != before, qPrintable(change + QStringLiteral(": the change widened nothing")));
    }
};

QTEST_MAIN(TestContentFitTableView)
#include "tst_ContentFitTableView.moc"
