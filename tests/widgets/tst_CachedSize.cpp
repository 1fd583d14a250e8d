#include "widgets/CachedSizeComboBox.h"
#include "widgets/CachedSizeDateTimeEdit.h"
#include "widgets/CachedSizeDelegate.h"
#include "widgets/CachedSizeHeader.h"
#include "widgets/CachedSizeLabel.h"
#include "widgets/CachedSizeSpinBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <memory>

// The cached measures must be exactly what the widgets measure themselves: each case
// compares a cached widget with a plain one set up alike, after another cached widget
// has measured the same look (so the second answer comes from the cache) and after the
// looks have changed.
namespace {

struct LabelSetUp
{
    QString text;
    bool wordWrap = false;
    int minimumWidth = 0;
    int indent = -1;
    int margin = 0;
    int pixelSize = 12;
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString sheet{};
};

void setUp(QLabel &label, const LabelSetUp &s)
{
    QFont font = QApplication::font();
    font.setPixelSize(s.pixelSize);
    font.setBold(s.bold);
    label.setFont(font);
    label.setWordWrap(s.wordWrap);
    label.setMinimumWidth(s.minimumWidth);
    label.setIndent(s.indent);
    label.setMargin(s.margin);
    label.setAlignment(s.alignment);
    label.setText(s.text);
    label.setStyleSheet(s.sheet);
}

void compareLabels(const QLabel &cached, const QLabel &plain)
{
    QCOMPARE(cached.sizeHint(), plain.sizeHint());
    QCOMPARE(cached.minimumSizeHint(), plain.minimumSizeHint());
    QCOMPARE(cached.hasHeightForWidth(), plain.hasHeightForWidth());
    for (int width : {30, 80, 140, 400})
        QCOMPARE(cached.heightForWidth(width), plain.heightForWidth(width));
}

// One table of cells: captions, repeated values, an empty and a wrapping cell, a bold cell.
void fill(QStandardItemModel &model, const QStringList &headers, const QVector<QStringList> &rows)
{
    model.clear();
    model.setHorizontalHeaderLabels(headers);
    for (const QStringList &row : rows) {
        QList<QStandardItem *> cells;
        for (const QString &text : row)
            cells << new QStandardItem(text);
        model.appendRow(cells);
    }
    if (model.rowCount() > 1) {
        QFont bold = QApplication::font();
        bold.setBold(true);
        model.item(1, 0)->setFont(bold);
    }
}

void compareTables(QTableView &cached, QTableView &plain)
{
    for (QTableView *view : {&cached, &plain}) {
        view->resizeColumnsToContents();
        view->resizeRowsToContents();
    }
    QCOMPARE(cached.horizontalHeader()->sizeHint(), plain.horizontalHeader()->sizeHint());
    for (int column = 0; column < plain.model()->columnCount(); ++column) {
        QCOMPARE(cached.columnWidth(column), plain.columnWidth(column));
        QCOMPARE(cached.horizontalHeader()->sectionSizeHint(column), plain.horizontalHeader()->sectionSizeHint(column));
    }
    for (int row = 0; row < plain.model()->rowCount(); ++row)
        QCOMPARE(cached.rowHeight(row), plain.rowHeight(row));
    QCOMPARE(cached.grab().toImage(), plain.grab().toImage());
}

void compareEditors(const QAbstractSpinBox &cached, const QAbstractSpinBox &plain)
{
    QCOMPARE(cached.sizeHint(), plain.sizeHint());
    QCOMPARE(cached.minimumSizeHint(), plain.minimumSizeHint());
}

void compareCombos(const QComboBox &cached, const QComboBox &plain)
{
    QCOMPARE(cached.sizeHint(), plain.sizeHint());
    QCOMPARE(cached.minimumSizeHint(), plain.minimumSizeHint());
}

void setSpinRange(QSpinBox &spin, const QPoint &range, const QString &suffix)
{
    spin.setRange(range.x(), range.y());
    spin.setSuffix(suffix);
}

} // namespace

Q_DECLARE_METATYPE(LabelSetUp)

class TestCachedSize : public QObject
{
    Q_OBJECT

private slots:
    void labelsMeasureAsQLabel_data()
    {
        QTest::addColumn<LabelSetUp>("look");
        QTest::addColumn<QString>("laterText");
        LabelSetUp caption{QStringLiteral("Average Phase Voltage"), true};
        QTest::newRow("wrapping caption") << caption << QStringLiteral("Voltage AN");
        LabelSetUp longCaption = caption;
        longCaption.text = QStringLiteral("Total Harmonic Distortion of the Neutral Current Over The Interval");
        QTest::newRow("caption of several lines") << longCaption << QStringLiteral("THD");
        LabelSetUp fitted = caption;
        fitted.minimumWidth = 151;
        QTest::newRow("caption kept to one line") << fitted << QStringLiteral("Current Unbalance");
        QTest::newRow("value") << LabelSetUp{QStringLiteral("230.45")} << QStringLiteral("N / A");
        LabelSetUp unit{QStringLiteral("kvarh"), false, 0, -1, 0, 12, true, Qt::AlignRight | Qt::AlignVCenter};
        QTest::newRow("bold right-aligned unit") << unit << QStringLiteral("%");
        LabelSetUp spaced{QStringLiteral("Basic"), false, 0, 6, 3, 14};
        QTest::newRow("indent and margin") << spaced << QStringLiteral("Demand");
        QTest::newRow("empty") << LabelSetUp{QString()} << QStringLiteral("0");
        LabelSetUp boxed{QStringLiteral("Status")};
        boxed.sheet = QStringLiteral("QLabel{padding:7px;border:2px solid red}");
        QTest::newRow("style sheet with a box") << boxed << QStringLiteral("Setting");
        QTest::newRow("rich text") << LabelSetUp{QStringLiteral("<b>Phase</b> Angles")} << QStringLiteral("<i>A</i>");
    }

    void labelsMeasureAsQLabel()
    {
        QFETCH(LabelSetUp, look);
        QFETCH(QString, laterText);
        QLabel plain;
        QLabel unchanged;
        CachedSizeLabel first;
        CachedSizeLabel second;
        for (QLabel *label : {static_cast<QLabel *>(&plain), static_cast<QLabel *>(&unchanged),
                              static_cast<QLabel *>(&first), static_cast<QLabel *>(&second)})
            setUp(*label, look);
        compareLabels(first, plain);
        compareLabels(second, plain);

        // A new text, then the old one again with a wider minimum: never an old answer,
        // and the other label with the first text keeps its own.
        for (QLabel *label : {static_cast<QLabel *>(&plain), static_cast<QLabel *>(&first)})
            label->setText(laterText);
        compareLabels(first, plain);
        compareLabels(second, unchanged);
        for (QLabel *label : {static_cast<QLabel *>(&plain), static_cast<QLabel *>(&first)}) {
            label->setText(look.text);
            label->setMinimumWidth(look.minimumWidth + 37);
        }
        compareLabels(first, plain);
        QFont larger = plain.font();
        larger.setPixelSize(look.pixelSize + 4);
        plain.setFont(larger);
        first.setFont(larger);
        compareLabels(first, plain);
    }

    void spinBoxesMeasureAsQSpinBox_data()
    {
        QTest::addColumn<QPoint>("range");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QPoint>("laterRange");
        QTest::newRow("hours") << QPoint(0, 23) << QString() << QPoint(0, 59);
        QTest::newRow("tariff") << QPoint(1, 8) << QString() << QPoint(1, 12);
        QTest::newRow("negative bound") << QPoint(-32768, 32767) << QString() << QPoint(0, 9999);
        QTest::newRow("suffix") << QPoint(0, 100) << QStringLiteral(" %") << QPoint(0, 100);
    }

    void spinBoxesMeasureAsQSpinBox()
    {
        QFETCH(QPoint, range);
        QFETCH(QString, suffix);
        QFETCH(QPoint, laterRange);
        QSpinBox plain;
        QSpinBox unchanged;
        CachedSizeSpinBox first;
        CachedSizeSpinBox second;
        for (QSpinBox *spin : {&plain, &unchanged, static_cast<QSpinBox *>(&first), static_cast<QSpinBox *>(&second)})
            setSpinRange(*spin, range, suffix);
        compareEditors(first, plain);
        compareEditors(second, plain);

        // Another range, then another font: never an old answer, and the other box with
        // the first range keeps its own.
        for (QSpinBox *spin : {&plain, static_cast<QSpinBox *>(&first)})
            setSpinRange(*spin, laterRange, suffix + QStringLiteral(" kWh"));
        compareEditors(first, plain);
        compareEditors(second, unchanged);
        QFont larger = plain.font();
        larger.setPointSize(larger.pointSize() + 5);
        plain.setFont(larger);
        first.setFont(larger);
        compareEditors(first, plain);
        plain.setSpecialValueText(QStringLiteral("Disabled"));
        first.setSpecialValueText(QStringLiteral("Disabled"));
        compareEditors(first, plain);
    }

    void comboBoxesMeasureAsQComboBox_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("laterEntries");
        QTest::newRow("on and off") << QStringList{"Disable", "Enable"} << QStringList{"Disable", "Enable", "Alarm"};
        QTest::newRow("baud rates") << QStringList{"1200", "2400", "4800", "9600", "19200", "38400"}
                                    << QStringList{"9600"};
        QTest::newRow("one long entry") << QStringList{"Greater Than Or Equal To Setpoint"} << QStringList{">"};
        QTest::newRow("no entries") << QStringList() << QStringList{"N/A"};
    }

    void comboBoxesMeasureAsQComboBox()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, laterEntries);
        QComboBox plain;
        QComboBox unchanged;
        CachedSizeComboBox first;
        CachedSizeComboBox second;
        for (QComboBox *combo :
             {&plain, &unchanged, static_cast<QComboBox *>(&first), static_cast<QComboBox *>(&second)})
            combo->addItems(entries);
        compareCombos(first, plain);
        compareCombos(second, plain);

        // Other entries, then another font, then an editable box: never an old answer,
        // and the other box with the first entries keeps its own.
        for (QComboBox *combo : {&plain, static_cast<QComboBox *>(&first)}) {
            combo->clear();
            combo->addItems(laterEntries);
        }
        compareCombos(first, plain);
        compareCombos(second, unchanged);
        QFont larger = plain.font();
        larger.setPixelSize(23);
        plain.setFont(larger);
        first.setFont(larger);
        compareCombos(first, plain);
        plain.setEditable(true);
        first.setEditable(true);
        compareCombos(first, plain);
        plain.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        first.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        plain.setMinimumContentsLength(3);
        first.setMinimumContentsLength(3);
        compareCombos(first, plain);
    }

    void comboBoxesDrawAsQComboBox_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("placeholder");
        QTest::newRow("entry shown") << 1 << true << QString();
        QTest::newRow("disabled") << 0 << false << QString();
        QTest::newRow("no entry") << -1 << true << QString();
        QTest::newRow("no entry, placeholder") << -1 << true << QStringLiteral("N/A");
    }

    // Boxes in containers of their own, each passing on a palette alike (as a page's item
    // containers do): the second box draws from what the first left in the style's cache.
    void comboBoxesDrawAsQComboBox()
    {
        QFETCH(int, current);
        QFETCH(bool, enabled);
        QFETCH(QString, placeholder);
        auto draw = [&](QComboBox *combo) {
            std::unique_ptr<QComboBox> owned(combo);
            QWidget container;
            QPalette palette;
            palette.setColor(QPalette::ButtonText, QColor(20, 20, 140));
            palette.setColor(QPalette::Text, QColor(20, 20, 140));
            container.setPalette(palette);
            combo->setParent(&container);
            combo->addItems({QStringLiteral("Disable"), QStringLiteral("Enable")});
            combo->setCurrentIndex(current);
            combo->setPlaceholderText(placeholder);
            combo->setEnabled(enabled);
            combo->setFixedSize(90, 25);
            QImage image(combo->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::magenta);
            combo->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            combo->setParent(nullptr);
            return image;
        };
        const QImage plain = draw(new QComboBox);
        QCOMPARE(draw(new CachedSizeComboBox), plain);
        QCOMPARE(draw(new CachedSizeComboBox), plain);
    }

    void dateTimeEditorsMeasureAsQDateTimeEdit_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("month, day and time") << QStringLiteral("MM-dd HH:mm");
        QTest::newRow("month and day") << QStringLiteral("MM-dd");
        QTest::newRow("time") << QStringLiteral("HH:mm");
        QTest::newRow("day and time") << QStringLiteral("dd HH:mm:ss");
    }

    void dateTimeEditorsMeasureAsQDateTimeEdit()
    {
        QFETCH(QString, format);
        QDateTimeEdit plain;
        QDateTimeEdit unchanged;
        CachedSizeDateTimeEdit first;
        CachedSizeDateTimeEdit second;
        for (QDateTimeEdit *edit :
             {&plain, &unchanged, static_cast<QDateTimeEdit *>(&first), static_cast<QDateTimeEdit *>(&second)}) {
            edit->setTimeSpec(Qt::UTC);
            edit->setDisplayFormat(format);
        }
        compareEditors(first, plain);
        compareEditors(second, plain);

        // Another range, then another font: never an old answer, and the other editor
        // with the first range keeps its own.
        for (QDateTimeEdit *edit : {&plain, static_cast<QDateTimeEdit *>(&first)})
            edit->setDateTimeRange(QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC),
                                   QDateTime(QDate(2020, 12, 31), QTime(9, 0), Qt::UTC));
        compareEditors(first, plain);
        compareEditors(second, unchanged);
        QFont larger = plain.font();
        larger.setPointSize(larger.pointSize() + 5);
        plain.setFont(larger);
        first.setFont(larger);
        compareEditors(first, plain);
        // A format changed after a measure keeps QDateTimeEdit's own answer.
        for (QDateTimeEdit *edit : {&plain, static_cast<QDateTimeEdit *>(&first)})
            edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        compareEditors(first, plain);
    }

    void tablesMeasureAsQTableView()
    {
        QStandardItemModel cachedModel;
        QStandardItemModel plainModel;
        QTableView cached;
        QTableView plain;
        CachedSizeHeader::installOn(&cached);
        cached.setItemDelegate(new CachedSizeDelegate(&cached));
        QCOMPARE(cached.horizontalHeader()->sectionsClickable(), plain.horizontalHeader()->sectionsClickable());
        QCOMPARE(cached.horizontalHeader()->highlightSections(), plain.horizontalHeader()->highlightSections());
        for (QTableView *view : {&cached, &plain}) {
            view->resize(600, 300);
            view->verticalHeader()->hide();
        }
        cached.setModel(&cachedModel);
        plain.setModel(&plainModel);
        cached.show();
        plain.show();

        const QStringList headers{QStringLiteral("Tariff"), QStringLiteral("Active Energy Import"), QString(),
                                  QStringLiteral("Unit")};
        const QVector<QStringList> rows{
            {QStringLiteral("Sharp"), QStringLiteral("1234.5"), QString(), QStringLiteral("kWh")},
            {QStringLiteral("Peak"), QStringLiteral("1234.5"), QStringLiteral("0"), QStringLiteral("kWh")},
            {QStringLiteral("Valley"), QStringLiteral("7"), QStringLiteral("Incoming power source failure detected"),
             QStringLiteral("kvarh")}};
        for (QStandardItemModel *model : {&cachedModel, &plainModel})
            fill(*model, headers, rows);
        compareTables(cached, plain);

        // A second read with other texts, and a wrapping column narrower than its text.
        QVector<QStringList> later = rows;
        later[0][1] = QStringLiteral("98765.4321");
        later[2][0] = QStringLiteral("Sharp");
        QStringList laterHeaders = headers;
        laterHeaders[1] = QStringLiteral("kWh");
        for (QStandardItemModel *model : {&cachedModel, &plainModel})
            fill(*model, laterHeaders, later);
        compareTables(cached, plain);
        for (QTableView *view : {&cached, &plain}) {
            view->setColumnWidth(2, 60);
            view->resizeRowsToContents();
        }
        for (int row = 0; row < plainModel.rowCount(); ++row)
            QCOMPARE(cached.rowHeight(row), plain.rowHeight(row));
    }
};

QTEST_MAIN(TestCachedSize)
#include "tst_CachedSize.moc"
