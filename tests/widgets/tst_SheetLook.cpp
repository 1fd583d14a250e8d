#include "widgets/SheetLook.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTest>

#include <functional>
#include <memory>

using Factory = std::function<QWidget *(QWidget *)>;
Q_DECLARE_METATYPE(Factory)

namespace {

// Two identical parents side by side: one child gets the real style sheet, the
// other the sheet's look.
struct Pair
{
    QWidget window;
    QWidget *sheetSide = new QWidget(&window);
    QWidget *lookSide = new QWidget(&window);
    Pair()
    {
        window.resize(420, 60);
        sheetSide->setGeometry(0, 0, 200, 60);
        lookSide->setGeometry(210, 0, 200, 60);
    }
    void show()
    {
        window.show();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
};

void place(QWidget *widget, const QString &text)
{
    widget->setGeometry(5, 5, 180, 40);
    widget->setFocusPolicy(Qt::NoFocus); // a focus frame on one side only is no difference of look
    if (auto *label = qobject_cast<QLabel *>(widget))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setText(text);
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->setText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(widget))
        combo->addItems({text, QStringLiteral("Other")});
}

void compareLooks(QWidget *withSheet, QWidget *withLook)
{
    QCOMPARE(withLook->font(), withSheet->font());
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            QCOMPARE(withLook->palette().color(group, role), withSheet->palette().color(group, role));
    QCOMPARE(withLook->sizeHint(), withSheet->sizeHint());
    QCOMPARE(withLook->grab().toImage(), withSheet->grab().toImage());
}

} // namespace

class TestSheetLook : public QObject
{
    Q_OBJECT

private slots:
    void looksLikeTheSheet_data()
    {
        QTest::addColumn<Factory>("make");
        QTest::addColumn<QString>("sheet");
        const auto label = [](QWidget *p) -> QWidget * { return new QLabel(p); };
        QTest::newRow("caption")
            << Factory(label)
            << QStringLiteral("QLabel{text-align:left;font-family:Segoe UI;font:bold;font-size:12px;color:black}");
        QTest::newRow("value") << Factory(
            label) << QStringLiteral("QLabel{text-align:left;font-family:Segoe UI;font-size:12px;color:blue}");
        QTest::newRow("check box") << Factory([](QWidget *p) -> QWidget * {
            return new QCheckBox(p);
        }) << QStringLiteral("QCheckBox{font-family:Segoe UI;font:bold;font-size:12px;color:red}");
        QTest::newRow("radio") << Factory([](QWidget *p) -> QWidget * { return new QRadioButton(p); })
                               << QStringLiteral("QRadioButton{font-family:Segoe UI;font-size:12px;color:black}");
        QTest::newRow("line edit") << Factory([](QWidget *p) -> QWidget * { return new QLineEdit(p); })
                                   << QStringLiteral("QLineEdit{font-family:Segoe UI;font-size:12px;color:black}");
        QTest::newRow("action button") << Factory([](QWidget *p) -> QWidget * {
            return new QPushButton(p);
        }) << QStringLiteral("QPushButton{font-family:Segoe UI;font:bold;font-size:16px;color:rgb(65,105,225)}");
        QTest::newRow("table header") << Factory([](QWidget *p) -> QWidget * {
            auto *header = new QHeaderView(Qt::Horizontal, p);
            auto *model = new QStandardItemModel(0, 2, header);
            model->setHorizontalHeaderLabels({QStringLiteral("Tariff"), QStringLiteral("Energy")});
            header->setModel(model);
            return header;
        }) << QStringLiteral("QHeaderView{font-family:Segoe UI;font:bold;font-size:12px;color:black}");
        QTest::newRow("rule for another class")
            << Factory(label) << QStringLiteral("QPushButton{font-size:20px;color:red}");
    }

    // Enabled and disabled alike, to the pixel.
    void looksLikeTheSheet()
    {
        QFETCH(Factory, make);
        QFETCH(QString, sheet);
        Pair pair;
        QWidget *withSheet = make(pair.sheetSide);
        QWidget *withLook = make(pair.lookSide);
        place(withSheet, QStringLiteral("Baud Rate"));
        place(withLook, QStringLiteral("Baud Rate"));
        withSheet->setStyleSheet(sheet);
        SheetLook::apply(withLook, sheet);
        pair.show();
        QVERIFY(withLook->styleSheet().isEmpty());
        QCOMPARE(SheetLook::sheet(withLook), sheet);
        compareLooks(withSheet, withLook);
        withSheet->setEnabled(false);
        withLook->setEnabled(false);
        compareLooks(withSheet, withLook);
    }

    // A look derived from another replaces it; the empty sheet drops it.
    void changesAndDrops()
    {
        const QString black = QStringLiteral("QLabel{font-family:Segoe UI;font:bold;font-size:12px;color:black}");
        QString red = black;
        red.replace(QLatin1String("black"), QLatin1String("red"));
        Pair pair;
        auto *withSheet = new QLabel(pair.sheetSide);
        auto *withLook = new QLabel(pair.lookSide);
        for (QLabel *l : {withSheet, withLook})
            place(l, QStringLiteral("Parity"));
        pair.show();
        for (const QString &sheet : {black, red, QString(), black}) {
            withSheet->setStyleSheet(sheet);
            SheetLook::apply(withLook, sheet);
            QApplication::processEvents();
            compareLooks(withSheet, withLook);
            QCOMPARE(SheetLook::sheet(withLook), sheet);
        }
        // Without a look the label follows its parent again.
        SheetLook::apply(withLook, QString());
        pair.lookSide->setFont(QFont(QStringLiteral("Serif"), 20));
        QCOMPARE(withLook->font(), pair.lookSide->font());
    }

    // Sheets that are more than a font and a colour are installed as they are,
    // and a widget with a real sheet keeps one that agrees with its look.
    void otherSheetsInstalled_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::newRow("border") << QStringLiteral("QLabel{border:1px solid red;color:blue}");
        QTest::newRow("background") << QStringLiteral("QLabel{background-color:yellow}");
        QTest::newRow("pseudo-state") << QStringLiteral("QLabel:disabled{color:gray}");
        QTest::newRow("two rules") << QStringLiteral("QLabel{color:blue} QLabel#name{color:red}");
        QTest::newRow("unknown class") << QStringLiteral("QTreeView{font-size:12px;color:black}");
    }

    void otherSheetsInstalled()
    {
        QFETCH(QString, sheet);
        Pair pair;
        auto *withSheet = new QLabel(pair.sheetSide);
        auto *withLook = new QLabel(pair.lookSide);
        for (QLabel *l : {withSheet, withLook})
            place(l, QStringLiteral("Gateway"));
        SheetLook::apply(withLook, QStringLiteral("QLabel{font-size:20px;color:green}"));
        withSheet->setStyleSheet(sheet);
        SheetLook::apply(withLook, sheet);
        pair.show();
        QCOMPARE(withLook->styleSheet(), sheet);
        QCOMPARE(SheetLook::sheet(withLook), sheet);
        compareLooks(withSheet, withLook);

        const QString plain = QStringLiteral("QLabel{font-size:12px;color:blue}");
        withSheet->setStyleSheet(plain);
        SheetLook::apply(withLook, plain);
        QCOMPARE(withLook->styleSheet(), plain);
        compareLooks(withSheet, withLook);
    }

    // Under a container that passes a look on, a child whose look is dropped shows
    // what it would show without any sheet, not the container's look.
    void dropUnderContainer()
    {
        const QString unit = QStringLiteral("QLabel{text-align:left;font-family:Segoe UI;font-size:12px;color:black}");
        const QString value = QStringLiteral("QLabel{text-align:left;font-family:Segoe UI;font-size:12px;color:blue}");
        Pair pair;
        auto *sheetContainer = new QWidget(pair.sheetSide);
        auto *lookContainer = new QWidget(pair.lookSide);
        SheetLook::applyToChildren(lookContainer, unit);
        auto *withSheet = new QLabel(sheetContainer);
        auto *withLook = new QLabel(lookContainer);
        for (QWidget *w : {sheetContainer, lookContainer})
            w->setGeometry(0, 0, 200, 60);
        for (QLabel *l : {withSheet, withLook})
            place(l, QStringLiteral("N / A"));
        pair.show();
        for (const QString &sheet : {value, QString(), value, QString()}) {
            withSheet->setStyleSheet(sheet);
            SheetLook::apply(withLook, sheet);
            withSheet->setEnabled(!sheet.isEmpty());
            withLook->setEnabled(!sheet.isEmpty());
            QApplication::processEvents();
            compareLooks(withSheet, withLook);
        }
    }

    // A combo box under a container with the look looks like one with the sheet,
    // and its popup too once the recorded sheet is installed.
    void comboBoxUnderContainer()
    {
        const QString sheet = QStringLiteral("QComboBox{font-family:Segoe UI;font-size:12px;color:black}");
        Pair pair;
        auto *withSheet = new QComboBox(pair.sheetSide);
        SheetLook::applyToChildren(pair.lookSide, sheet);
        auto *withLook = new QComboBox(pair.lookSide);
        SheetLook::record(withLook, sheet);
        place(withSheet, QStringLiteral("Even"));
        place(withLook, QStringLiteral("Even"));
        withSheet->setStyleSheet(sheet);
        pair.show();
        compareLooks(withSheet, withLook);
        QCOMPARE(SheetLook::sheet(withLook), sheet);

        SheetLook::installRecorded(withLook);
        QCOMPARE(withLook->styleSheet(), sheet);
        QImage popups[2];
        int i = 0;
        for (QComboBox *combo : {withSheet, withLook}) {
            combo->showPopup();
            QApplication::processEvents();
            popups[i++] = combo->view()->window()->grab().toImage();
            combo->hidePopup();
        }
        QCOMPARE(popups[1], popups[0]);
    }
};

QTEST_MAIN(TestSheetLook)
#include "tst_SheetLook.moc"
