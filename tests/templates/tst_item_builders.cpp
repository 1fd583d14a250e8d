// The item-widget builders: names, texts, sizes, validators and the dynamic
// properties each item kind carries, and the wheel filter.
#include "pages/DateTimeTexts.h"
#include "templates/CommonTemplate.h"
#include "widgets/SheetLook.h"

#include "widgets/ProgramFonts.h"
#include "widgets/TextFit.h"

#include "support/WidgetFitCheck.h"

#include <QApplication>

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegExpValidator>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>

namespace {

// A text that does not parse gives a null document and so an empty object, with no error. A typing
// slip in a raw string therefore shows up as missing properties in the item built, not as a
// failure here.
QJsonObject json(const char *text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// Builds the page entry that the item builders take beside the property object. Only the id, the
// kind and the properties are filled in, and the rest of PageItem keeps its defaults. The id comes
// back as the container's object name: 42 gives "42" in labelItem.
PageItem pageItem(int id, int kind, const QJsonObject &properties)
{
    // The same properties go into the definition that the tests also hand to the builder on their
    // own, so both sources agree whichever one a builder reads.
    PageItem item;
    item.registerId = id;
    item.definition.itemKind = kind;
    item.definition.properties = properties;
    return item;
}

// Sends a wheel turn to the widget and lets it be handled.
void turnWheel(QWidget *widget, int delta)
{
    // The turn is aimed at the middle of the widget, so the position lies inside it whatever its
    // size.
    const QPointF pos(widget->width() / 2.0, widget->height() / 2.0);
    // Only the vertical angle is set and the pixel delta stays empty, as with a plain mouse wheel.
    // Qt counts in eighths of a degree, so 120 is one usual notch of 15 degrees: positive turns
    // up, negative down.
    QWheelEvent event(pos, widget->mapToGlobal(pos.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent runs the event filters and the handler before it returns. The event can therefore
    // live on the stack, and the caller can compare values on the next line.
    QApplication::sendEvent(widget, &event);
}

} // namespace

// Checks what CommonTemplate builds for one item at a time. A test parses a property object, hands
// it to a builder with an empty container, then finds the parts by object name ("name" for the
// caption, "value" for the editor) and compares texts, sizes, validators and dynamic properties.
// Qt Test runs the private slots in their order here; a slot ending in _data only fills the table
// whose rows its namesake then runs through, one call per row. The later tests send keys, pastes,
// focus changes and wheel turns to see what the editors hold afterwards.
class TestItemBuilders : public QObject
{
    Q_OBJECT

private slots:
    void labelItem();
    void labelPropertiesAndDefaults();
    void checkBoxes();
    void radioOrderAndIds();
    void bitRadioProperties();
    void comboEntriesAndWidth_data();
    void comboEntriesAndWidth();
    void comboDisabledForDigitalInputs_data();
    void comboDisabledForDigitalInputs();
    void lineEditRanges_data();
    void lineEditRanges();
    void floatRangeDecimals_data();
    void floatRangeDecimals();
    void typedKeysKept_data();
    void typedKeysKept();
    void pastedTextsKeptWhole_data();
    void pastedTextsKeptWhole();
    void spinBoxKeepsKeysPastItsRange();
    void keptTextShownWhole_data();
    void keptTextShownWhole();
    void lineEditRangeTablePlaceholderAndUnit();
    void passwordIsNotShownInClear();
    void ipEdit();
    void spinBox();
    void buttonItem();
    void dateTimeFormats_data();
    void dateTimeFormats();
    void wheelIgnoredUntilFocused();
    void typingOverASelectionReplacesIt_data();
    void typingOverASelectionReplacesIt();
    void baseOperations();

private:
    // One template serves all tests, and it is also the object whose eventFilter the wheel test
    // asks directly. It lives as long as the test object, so it outlasts the containers, which are
    // locals of the test functions.
    CommonTemplate m_template;
};

void TestItemBuilders::labelItem()
{
    QWidget container;
    const QJsonObject properties = json(R"({"translation":"Phase Angle","unit":"Angle Symbol"})");
    const QSize size = m_template.createLabelItem(&container, properties, pageItem(42, 0, properties));
    QCOMPARE(container.objectName(), QStringLiteral("42"));
    // The lookup goes by the object names "name" and "value", which the rest of this test class
    // relies on too. Renaming either in a builder makes these pointers null.
    auto *caption = container.findChild<QLabel *>("name");
    auto *value = container.findChild<QLabel *>("value");
    QVERIFY(caption && value);
    QCOMPARE(caption->text(), QStringLiteral("Phase Angle"));
    QVERIFY(caption->wordWrap());
    // The look is read through SheetLook and not from the widget's styleSheet(), which may be
    // empty while a look is in force, as the combo box test shows.
    QCOMPARE(SheetLook::sheet(caption), QString(CommonTemplate::captionStyle));
    QCOMPARE(SheetLook::sheet(value), QString(CommonTemplate::valueStyle));
    QVERIFY(value->text().isEmpty());
    QHBoxLayout *layout = qobject_cast<QHBoxLayout *>(container.layout());
    QVERIFY(layout);
    QCOMPARE(layout->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(layout->alignment(), Qt::AlignLeft);
    QCOMPARE(layout->count(), 3);
    // The third place in the layout is the unit. It is reached by position, after the caption and
    // the value, as the test knows no object name for it.
    auto *unit = qobject_cast<QLabel *>(layout->itemAt(2)->widget());
    QVERIFY(unit);
    // "Angle Symbol" is replaced by the degree sign when shown, yet the width still comes from the
    // 12 characters of the property text: 8 x 12 = 96.
    QCOMPARE(unit->text(), QString(QChar(0x00B0)));
    QCOMPARE(unit->size(), QSize(96, 25)); // 8 x "Angle Symbol"
    QCOMPARE(size.height(), 50);
    // The size returned is the sum of the three labels' widths, 96 of it for the unit, with a
    // height of 50 where the one-line items give 25.
    QCOMPARE(size.width(), caption->width() + value->width() + 96);
}

void TestItemBuilders::labelPropertiesAndDefaults()
{
    QWidget container;
    // Three values have the wrong JSON type on purpose: a fraction for bitPosition, a text for
    // isEnergy and a number for phase. Each must fall back to its type's default instead of being
    // converted.
    const QJsonObject properties = json(R"({"translation":"Ia","intToStringTable":{"0":"Off"},
        "bitPosition":2.5,"isEnergy":"yes","phase":7,"primaryType":"CT","ioType":"DI",
        "bitToStringTable":{"1":"On"}})");
    m_template.createLabelItem(&container, properties, pageItem(7, 1, properties));
    auto *value = container.findChild<QLabel *>("value");
    QCOMPARE(value->property("intToStringTable").value<QJsonObject>(), json(R"({"0":"Off"})"));
    QCOMPARE(value->property("bitToStringTable").value<QJsonObject>(), json(R"({"1":"On"})"));
    QCOMPARE(value->property("bitPosition"), QVariant(0));   // not integral
    QCOMPARE(value->property("isEnergy"), QVariant(false));  // not a boolean
    QCOMPARE(value->property("phase"), QVariant(QString())); // not a text
    QCOMPARE(value->property("primaryType"), QVariant(QStringLiteral("CT")));
    QCOMPARE(value->property("ioType"), QVariant(QStringLiteral("DI")));
    // A key that is absent leaves no property at all, which differs from a key of the wrong type:
    // that one is set, with a default. Code reading the label can tell the two apart through
    // isValid().
    QVERIFY(!value->property("stringToStringTable").isValid());
    QVERIFY(!value->property("bitmapName").isValid());

    // No unit and no caption: empty labels, an empty unit of width 0.
    QWidget bare;
    m_template.createLabelItem(&bare, QJsonObject(), pageItem(8, 0, QJsonObject()));
    // Even without a "unit" the label item keeps its third place, so itemAt(2) is there to be
    // asked. A line edit item differs: with "unit" null it gets no such label.
    auto *unit = qobject_cast<QLabel *>(bare.layout()->itemAt(2)->widget());
    QCOMPARE(unit->width(), 0);
    QCOMPARE(bare.findChild<QLabel *>("name")->text(), QString());
    // No JSON key travels on the value; only the record of its look.
    QCOMPARE(bare.findChild<QLabel *>("value")->dynamicPropertyNames(), QList<QByteArray>{"lookSheet"});
}

void TestItemBuilders::checkBoxes()
{
    QWidget plain;
    const QJsonObject properties = json(R"({"translation":"Enable","bitPosition":3})");
    // The width is 8 for each character of the text plus 30: "Enable" has 6, so 48 + 30 = 78. The
    // item returns the size of the box itself, there being no caption beside it.
    QCOMPARE(m_template.createCheckBoxItem(&plain, properties, pageItem(5, 4, properties)), QSize(8 * 6 + 30, 25));
    // The caption is the check box's own text, so no separate "name" label is made.
    QVERIFY(!plain.findChild<QLabel *>("name"));
    auto *box = plain.findChild<QCheckBox *>("value");
    QCOMPARE(box->text(), QStringLiteral("Enable"));
    QCOMPARE(box->size(), QSize(78, 25));
    QVERIFY(!box->property("bitPosition").isValid()); // a plain check box copies nothing

    QWidget bit;
    const QJsonObject bitProperties = json(R"({"andDisableRestriction":[1,2],"andEnableRestriction":"x"})");
    m_template.createBitCheckBoxItem(&bit, bitProperties, pageItem(6, 5, bitProperties));
    auto *bitBox = bit.findChild<QCheckBox *>("value");
    // A bit check box gets a position and a bitmap name even when the JSON has neither, here 0 and
    // an empty text. The plain label leaves an absent bitmapName unset.
    QCOMPARE(bitBox->property("bitPosition"), QVariant(0));
    QCOMPARE(bitBox->property("bitmapName"), QVariant(QString()));
    // Without a "translation" the text is empty and only the fixed 30 of the width remain.
    QCOMPARE(bitBox->size(), QSize(30, 25));
    // The restrictions travel as QJsonValue, with their JSON type kept: an array stays an array
    // and a text stays a text. A reader has to ask for QJsonValue and look at the type itself.
    QCOMPARE(bitBox->property("andDisableRestriction").value<QJsonValue>(), QJsonValue(QJsonArray{1, 2}));
    QCOMPARE(bitBox->property("andEnableRestriction").value<QJsonValue>(), QJsonValue(QStringLiteral("x")));
}

void TestItemBuilders::radioOrderAndIds()
{
    QWidget container;
    // The table mixes keys that sort differently as texts and as numbers with one that is no
    // number, and bitPosition is added to show that this kind does not copy it.
    const QJsonObject properties = json(R"({"translation":"Mode","intToStringTable":
        {"0":"Zero","1":"One","2":"Two","10":"Ten","x":"Nothing"},"enableSpecialRestriction":{"a":1},
        "isIICLocked":"yes","bitPosition":4})");
    const QSize size = m_template.createRadioItem(&container, properties, pageItem(9, 6, properties));
    // The object named "value" is here the button group and not a widget, so code that looks for
    // the editor as a QWidget does not find it.
    auto *group = container.findChild<QButtonGroup *>("value");
    QVERIFY(group);
    QCOMPARE(group->parent(), &container);
    QVERIFY(group->exclusive());
    QStringList texts;
    QList<int> ids;
    // buttons() lists the buttons in the order they were added, which is the order under test. The
    // ids are collected beside the texts, so that a text paired with another key's number would
    // show.
    for (QAbstractButton *button : group->buttons()) {
        texts << button->text();
        ids << group->id(button);
    }
    // Key text order: "10" before "2"; a key that is no number gets id 0.
    QCOMPARE(texts, QStringList({"Zero", "One", "Ten", "Two", "Nothing"}));
    // The id is the key read as a number. "x" becomes 0 and so shares its id with "Zero"; looking
    // up a button by id 0 cannot tell these two apart.
    QCOMPARE(ids, QList<int>({0, 1, 10, 2, 0}));
    // Radio buttons are measured like check boxes: "Nothing" has 7 characters, so 56 + 30 = 86.
    QCOMPARE(group->buttons().at(4)->size(), QSize(8 * 7 + 30, 25));
    QCOMPARE(group->property("enableSpecialRestriction").value<QJsonObject>(), json(R"({"a":1})"));
    QCOMPARE(group->property("isIICLocked"), QVariant(QStringLiteral("yes")));
    QVERIFY(!group->property("bitPosition").isValid());
    QVERIFY(!group->property("intToStringTable").isValid());
    // The height stays 75 whatever the number of buttons: five here, and the same 75 for the bit
    // radio item that has none.
    QCOMPARE(size.height(), 75);
    QVERIFY(qobject_cast<QVBoxLayout *>(container.layout()));
}

void TestItemBuilders::bitRadioProperties()
{
    QWidget container;
    // The same kinds of key as in the plain radio test, with the outcome turned round: the bitmap
    // name and position are carried, while isIICLocked and enableSpecialRestriction are left off.
    const QJsonObject properties = json(R"({"translation":"Bit","isIICLocked":"yes",
        "enableSpecialRestriction":{},"bitmapName":"Status"})");
    const QSize size = m_template.createBitRadioItem(&container, properties, pageItem(11, 7, properties));
    auto *group = container.findChild<QButtonGroup *>("value");
    QCOMPARE(group->property("bitPosition"), QVariant(0));
    QCOMPARE(group->property("bitmapName"), QVariant(QStringLiteral("Status")));
    QVERIFY(!group->property("isIICLocked").isValid());
    QVERIFY(!group->property("enableSpecialRestriction").isValid());
    // With no intToStringTable there are no buttons, but the group is still made and named, so a
    // lookup of "value" succeeds.
    QVERIFY(group->buttons().isEmpty());
    // With no buttons to add to it, the width is the caption's alone.
    QCOMPARE(size, QSize(container.findChild<QLabel *>("name")->width(), 75));
}

void TestItemBuilders::comboEntriesAndWidth_data()
{
    QTest::addColumn<QByteArray>("properties");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("width");
    // Combo box entries follow the number of the key, 10 after 2, where radio buttons follow the
    // key's text. The width is 8 for each character plus 20, so one character gives 28.
    QTest::newRow("numeric order") << QByteArray(R"({"intToStringTable":{"0":"a","1":"b","2":"c","10":"d"}})")
                                   << QStringList({"a", "b", "c", "d"}) << 28;
    QTest::newRow("9 characters") << QByteArray(R"({"intToStringTable":{"0":"123456789"}})")
                                  << QStringList({"123456789"}) << 92;
    // From 10 characters on the factor falls from 8 to 6, so this longer text gets a smaller
    // width: 6 x 10 + 20 = 80, against 8 x 9 + 20 = 92 for nine characters. Twenty characters give
    // 6 x 20 + 20 = 140.
    QTest::newRow("10 characters") << QByteArray(R"({"intToStringTable":{"0":"1234567890"}})")
                                   << QStringList({"1234567890"}) << 80;
    QTest::newRow("20 characters") << QByteArray(R"({"intToStringTable":{"0":"12345678901234567890"}})")
                                   << QStringList({"12345678901234567890"}) << 140;
    // "01" and "1" are both the number 1. QJsonObject hands its keys out sorted as text, "01"
    // first, so "second" replaces "first". "x" counts as 0 and comes to the front.
    QTest::newRow("same number, later wins")
        << QByteArray(R"({"intToStringTable":{"01":"first","1":"second","x":"zero"}})")
        << QStringList({"zero", "second"}) << 8 * 6 + 20;
    // Entries of both tables are shown, the numbered ones first and the texts after them in key
    // order. The width is reckoned from the string table alone: "B" has one character, so 28,
    // although the first entry has 13.
    QTest::newRow("int then string table, width from the string table")
        << QByteArray(R"({"intToStringTable":{"0":"1234567890123"},"stringToStringTable":{"b":"B","a":"A"}})")
        << QStringList({"1234567890123", "A", "B"}) << 28;
    // Raw keys are put in order as texts, "0x0" before "0x1". "Zero" is the longest entry with 4
    // characters: 32 + 20 = 52.
    QTest::newRow("raw table") << QByteArray(R"({"rawToStringTable":{"0x1":"One","0x0":"Zero"}})")
                               << QStringList({"Zero", "One"}) << 52;
}

void TestItemBuilders::comboEntriesAndWidth()
{
    QFETCH(QByteArray, properties);
    QFETCH(QStringList, entries);
    QFETCH(int, width);
    const QJsonObject object = json(properties.constData());
    QWidget container;
    m_template.createComboBoxItem(&container, object, pageItem(3, 8, object));
    auto *combo = container.findChild<QComboBox *>("value");
    QVERIFY(combo);
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i) {
        shown << combo->itemText(i);
        // The entries carry no data of their own. What connects a shown text to its key is the
        // table kept as a property of the combo box, checked further down.
        QVERIFY(!combo->itemData(i).isValid());
    }
    QCOMPARE(shown, entries);
    // The drawn width, or the least that shows every entry whole in the combo's font.
    int shownWidth = width;
    for (const QString &entry : entries)
        shownWidth = qMax(shownWidth, widthShowing(combo, entry));
    QCOMPARE(combo->size(), QSize(shownWidth, 25));
    QCOMPARE(combo->focusPolicy(), Qt::StrongFocus);
    QVERIFY(!combo->isEditable());
    // The tables named in the row must come back under their own keys as whole JSON objects, so
    // that they can be read from the combo box later.
    for (const QString &key : object.keys())
        QCOMPARE(combo->property(key.toLatin1().constData()).value<QJsonObject>(), object.value(key).toObject());

    // The look comes from the container until the user may open the popup,
    // which draws from the combo box's own style sheet.
    const QString comboSheet = QStringLiteral("QComboBox{font-family:Segoe UI;font-size:12px;color:black}");
    QCOMPARE(SheetLook::sheet(combo), comboSheet);
    QVERIFY(combo->styleSheet().isEmpty());
    // The combo box's own style sheet is still empty here, so the 12 pixels show that the look
    // reaches it from the container.
    QCOMPARE(combo->font().pixelSize(), 12);
    QVERIFY(container.findChild<QLabel *>("name")->font().bold());
    // The press is what makes the combo box take over its own sheet, because a press may open the
    // popup. The popup is closed again at once so that it does not stay open over the rest of the
    // test.
    QTest::mousePress(combo, Qt::LeftButton);
    combo->hidePopup();
    QCOMPARE(combo->styleSheet(), comboSheet);
}

void TestItemBuilders::comboDisabledForDigitalInputs_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    // The caption alone decides, and case counts: "DI" in "DI1 Mode" disables the combo box, while
    // "Di" in "Display Mode" does not.
    QTest::newRow("DI") << "DI1 Mode" << false;
    QTest::newRow("Di") << "Display Mode" << true;
    QTest::newRow("none") << "Baud Rate" << true;
}

void TestItemBuilders::comboDisabledForDigitalInputs()
{
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    // temporaryDisable and andDisableRestriction are given a number and a text where an object is
    // expected, and both must read back as empty objects. valueSpecialRestriction is a real object
    // and must come through unchanged.
    QJsonObject properties{{"translation", caption},
                           {"temporaryDisable", 5},
                           {"andDisableRestriction", "x"},
                           {"bitPosition", 3},
                           {"valueSpecialRestriction", QJsonObject{{"k", 1}}}};
    QWidget container;
    const QSize size = m_template.createComboBoxItem(&container, properties, pageItem(4, 9, properties));
    auto *combo = container.findChild<QComboBox *>("value");
    QCOMPARE(combo->isEnabled(), enabled);
    QCOMPARE(combo->property("temporaryDisable").value<QJsonObject>(), QJsonObject());
    QCOMPARE(combo->property("andDisableRestriction").value<QJsonObject>(), QJsonObject());
    QCOMPARE(combo->property("bitPosition"), QVariant(3));
    QCOMPARE(combo->property("valueSpecialRestriction").value<QJsonObject>(), (QJsonObject{{"k", 1}}));
    // The row is as wide as the caption and the combo box together, and as high as the combo box.
    // No unit takes part in it.
    QCOMPARE(size, QSize(container.findChild<QLabel *>("name")->width() + combo->width(), 25));
}

void TestItemBuilders::lineEditRanges_data()
{
    QTest::addColumn<QByteArray>("properties");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("accepted");
    QTest::addColumn<QStringList>("refused");
    // The width follows the text of the maximum, 8 for each character plus 10: "247" gives 24 + 10
    // = 34 and "10.000" gives 48 + 10 = 58. Below, "FFFF" and "99" get more than this sum, 50 and
    // 27 instead of 42 and 26.
    QTest::newRow("int") << QByteArray(R"({"range":{"min":"1","max":"247"}})") << "Range : 1~247" << 34
                         << QStringList({"1", "247"}) << QStringList({"248", "x"});
    // The minimum "0.001" allows three decimals, so "0.0001" is refused for its fourth, and "11"
    // for lying above the maximum.
    QTest::newRow("float 3 decimals") << QByteArray(R"({"floatRange":{"min":"0.001","max":"10.000"}})")
                                      << "Range : 0.001~10.000" << 58 << QStringList({"0.001", "9.999"})
                                      << QStringList({"0.0001", "11"});
    // A hex field takes exactly four digits with capital letters: "12af" fails by its case, "123"
    // and "12345" by their length.
    QTest::newRow("hex of four") << QByteArray(R"({"hexRange":{"min":"0000","max":"FFFF"}})") << "Range : 0000~FFFF"
                                 << 50 << QStringList({"12AF", "FFFF"}) << QStringList({"12af", "123", "12345"});
    // With both keys present "range" wins, for the tool tip, the width and the validator: "1.5"
    // would fit the floatRange but is refused.
    QTest::newRow("range before floatRange")
        << QByteArray(R"({"range":{"min":"0","max":"99"},"floatRange":{"min":"0.1","max":"9.9"}})") << "Range : 0~99"
        << 27 << QStringList({"99"}) << QStringList({"1.5"});
    // The limits have to be JSON texts. Numbers read as empty texts, so the tool tip shows nothing
    // on either side of the "~", the width is the bare 10, and both limits become 0, which leaves
    // "0" as the number accepted.
    QTest::newRow("numbers instead of texts") << QByteArray(R"({"range":{"min":1,"max":9}})") << "Range : ~" << 10
                                              << QStringList({"0"}) << QStringList({"1"});
}

void TestItemBuilders::lineEditRanges()
{
    QFETCH(QByteArray, properties);
    QFETCH(QString, toolTip);
    QFETCH(int, width);
    QFETCH(QStringList, accepted);
    QFETCH(QStringList, refused);
    const QJsonObject object = json(properties.constData());
    QWidget container;
    m_template.createLineEditItem(&container, object, pageItem(10, 10, object));
    auto *edit = container.findChild<QLineEdit *>("value");
    QVERIFY(edit && edit->validator());
    // The container owns the validator, so it is freed together with the item and not by the edit
    // that uses it.
    QCOMPARE(edit->validator()->parent(), &container);
    QCOMPARE(edit->toolTip(), toolTip);
    QCOMPARE(edit->size(), QSize(width, 25));
    QCOMPARE(edit->echoMode(), QLineEdit::Normal);
    // The text is copied out of the list because validate() takes it by non-const reference and
    // may change it, as it may change the position.
    for (QString text : accepted) {
        int pos = 0;
        QCOMPARE(edit->validator()->validate(text, pos), QValidator::Acceptable);
    }
    for (QString text : refused) {
        int pos = 0;
        // Intermediate and Invalid both pass. What matters is that the text is not accepted,
        // whether or not its keys may stand in the field.
        QVERIFY2(edit->validator()->validate(text, pos) != QValidator::Acceptable, qPrintable(text));
    }
}

void TestItemBuilders::floatRangeDecimals_data()
{
    QTest::addColumn<QString>("min");
    QTest::addColumn<int>("decimals");
    // The decimals are the characters after the point of the minimum. Without a point the whole
    // text counts, so "0" gives 1 and "100" gives 3.
    QTest::newRow("0.001") << "0.001" << 3;
    QTest::newRow("0") << "0" << 1;
    QTest::newRow("100") << "100" << 3;
    QTest::newRow("-1.5") << "-1.5" << 1;
}

void TestItemBuilders::floatRangeDecimals()
{
    QFETCH(QString, min);
    QFETCH(int, decimals);
    // The maximum has one decimal in all rows. The expected count changes with the minimum only,
    // which shows that the maximum has no say in it.
    const QJsonObject properties{{"floatRange", QJsonObject{{"min", min}, {"max", "1000.0"}}}};
    QWidget container;
    m_template.createLineEditItem(&container, properties, pageItem(21, 10, properties));
    auto *validator = qobject_cast<const QDoubleValidator *>(container.findChild<QLineEdit *>("value")->validator());
    QVERIFY(validator);
    QCOMPARE(validator->decimals(), decimals);
    QCOMPARE(validator->bottom(), min.toDouble());
    QCOMPARE(validator->top(), 1000.0);
}

void TestItemBuilders::typedKeysKept_data()
{
    // In these rows the text shown equals the text typed; what differs is whether it is
    // acceptable. Dropping a key would turn the input into another number without the user seeing
    // it.
    QTest::addColumn<QByteArray>("properties");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("acceptable");
    // Three fields share most of the rows: a whole number from 1 to 50000, one with three decimals
    // taken from its minimum "0.100", and further down one with a single decimal taken from
    // "50.0".
    const QByteArray whole(R"({"range":{"min":"1","max":"50000"}})");
    const QByteArray thousandths(R"({"floatRange":{"min":"0.100","max":"5.000"}})");
    QTest::newRow("whole 100.5") << whole << "100.5"
                                 << "100.5" << false;
    // The point alone is enough to refuse the text, although its value would still be 100: a whole
    // number field takes no point.
    QTest::newRow("whole 100.") << whole << "100."
                                << "100." << false;
    QTest::newRow("whole above its digits") << whole << "500000"
                                            << "500000" << false;
    QTest::newRow("whole negative") << whole << "-5"
                                    << "-5" << false;
    QTest::newRow("whole 100") << whole << "100"
                               << "100" << true;
    // A key that is no part of a number is kept as well: dropped, "1x2" became 12.
    QTest::newRow("letter kept") << whole << "1x2"
                                 << "1x2" << false;
    QTest::newRow("letter first kept") << whole << "x12"
                                       << "x12" << false;
    // A second point, or a "," for the point, is kept: dropped, it made another number
    // (1.0.4 became 1.04, 50000,5 became 500005).
    QTest::newRow("second point kept") << thousandths << "1.0.4"
                                       << "1.0.4" << false;
    const QByteArray tenths(R"({"floatRange":{"min":"50.0","max":"1000000.0"}})");
    QTest::newRow("decimal comma kept") << tenths << "50000,5"
                                        << "50000,5" << false;
    QTest::newRow("comma in whole number kept") << whole << "100,5"
                                                << "100,5" << false;
    QTest::newRow("comma after 0 kept") << whole << "0,5"
                                        << "0,5" << false;
    QTest::newRow("comma as thousands kept") << whole << "1,500"
                                             << "1,500" << false;
    QTest::newRow("sign inside kept") << whole << "1-5"
                                      << "1-5" << false;
    QTest::newRow("exponent kept") << whole << "1e2"
                                   << "1e2" << false;
    // A space typed last stays, so that a digit typed next cannot join the number: "230 5"
    // stays too, and is refused. Around a number it is no part of it: "230.0 " is taken.
    QTest::newRow("space typed last kept, the number taken") << tenths << "230.0 "
                                                             << "230.0 " << true;
    QTest::newRow("space typed inside kept") << tenths << "230 5"
                                             << "230 5" << false;
    // Both are fields of fixed length, so a fifth digit makes the text unacceptable even though
    // the first four would have been taken.
    const QByteArray password(R"({"passwordRange":{"min":"0000","max":"9999"}})");
    const QByteArray hex(R"({"hexRange":{"min":"0000","max":"FFFF"}})");
    QTest::newRow("password digit too many kept") << password << "12345"
                                                  << "12345" << false;
    QTest::newRow("password four digits") << password << "1234"
                                          << "1234" << true;
    QTest::newRow("hex digit too many kept") << hex << "00CD1"
                                             << "00CD1" << false;
    QTest::newRow("hex lower case kept") << hex << "00cD"
                                         << "00cD" << false;
    QTest::newRow("password letter kept") << password << "12a4"
                                          << "12a4" << false;
    // A table's field keeps every key under its placeholder and under its table's range.
    const QByteArray table(R"({"rangeTable":{"0":"0~100"},"dependent":"PT_MODE"})");
    QTest::newRow("table field letter kept") << table << "1x5"
                                             << "1x5" << false;
    QTest::newRow("table field comma kept") << table << "0,5"
                                            << "0,5" << false;
    // Three decimals are allowed: "1.004" uses them all and is taken, "1.0045" has a fourth and is
    // refused, and "6" lies above 5.000.
    QTest::newRow("thousandths 1.004") << thousandths << "1.004"
                                       << "1.004" << true;
    QTest::newRow("one decimal more") << thousandths << "1.0045"
                                      << "1.0045" << false;
    QTest::newRow("above top") << thousandths << "6"
                               << "6" << false;
}

// A key that belongs to the number typed is never dropped, so the field never holds
// another number than the one typed ("100.5" once became 1005); what the setting does
// not take stands unaccepted, for the update to refuse.
void TestItemBuilders::typedKeysKept()
{
    QFETCH(QByteArray, properties);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, acceptable);
    const QJsonObject object = json(properties.constData());
    QWidget container;
    m_template.createLineEditItem(&container, object, pageItem(10, 10, object));
    auto *edit = container.findChild<QLineEdit *>("value");
    // The keys go in one at a time through the validator, as from a keyboard. setText() would put
    // the text in without giving the validator a chance to refuse a single key.
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(edit->hasAcceptableInput(), acceptable);
    // Left, the field keeps it too: Qt's own fix-up read "0,5" as 05, and 5 stood.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &focusOut);
    QCOMPARE(edit->text(), shown);
}

void TestItemBuilders::pastedTextsKeptWhole_data()
{
    QTest::addColumn<QByteArray>("properties");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("acceptable");
    const QByteArray tenths(R"({"floatRange":{"min":"50.0","max":"400.0"}})");
    const QByteArray password(R"({"passwordRange":{"min":"0000","max":"9999"}})");
    // A pasted space at the end is dropped, while the same space typed by hand stays in the field.
    // The number is taken in both cases.
    QTest::newRow("space after") << tenths << "230.0 "
                                 << "230.0" << true;
    QTest::newRow("tab and line end around") << tenths << "\t230.5\r\n"
                                             << "230.5" << true;
    // Only white space at the ends goes. Closing the gap inside would make 2305 of "230 5", so the
    // space stays and the text is refused.
    QTest::newRow("space inside kept") << tenths << "230 5"
                                       << "230 5" << false;
    QTest::newRow("comma kept") << tenths << "230,5"
                                << "230,5" << false;
    // The leading space is taken off but the five digits are not cut down to the four allowed,
    // since a shortened password would look like a valid one.
    QTest::newRow("password digit too many") << password << " 12345"
                                             << "12345" << false;
    QTest::newRow("unit kept") << tenths << "230 V"
                               << "230 V" << false;
    QTest::newRow("unit after the number kept") << tenths << "15kV"
                                                << "15kV" << false;
}

// A paste is taken whole: the white space around a number copied from a
// table is left out, and what the setting does not take stands for the update to refuse.
void TestItemBuilders::pastedTextsKeptWhole()
{
    QFETCH(QByteArray, properties);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    QFETCH(bool, acceptable);
    const QJsonObject object = json(properties.constData());
    QWidget container;
    m_template.createLineEditItem(&container, object, pageItem(10, 10, object));
    auto *edit = container.findChild<QLineEdit *>("value");
    // The paste goes through the application's real clipboard, whose former contents are replaced,
    // in the same way as a copy from another program would do it.
    QGuiApplication::clipboard()->setText(pasted);
    edit->paste();
    QCOMPARE(edit->text(), shown);
    QCOMPARE(edit->hasAcceptableInput(), acceptable);
}

// A number typed past the spin box's maximum stays as typed, also when the box is left
// or Return is pressed: the box never holds another number than the one typed.
void TestItemBuilders::spinBoxKeepsKeysPastItsRange()
{
    const QJsonObject properties = json(R"({"translation":"Logging Interval","range":{"min":"0","max":"1440"}})");
    QWidget container;
    m_template.createSpinBoxItem(&container, properties, pageItem(16, 12, properties));
    auto *spin = container.findChild<QSpinBox *>("value");
    // 10 is set and selected first, so that the typed digits replace it. Without the selection
    // they would be added to the text already there.
    spin->setValue(10);
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("1500"));
    QCOMPARE(spin->text(), QStringLiteral("1500"));
    // Leaving the box and pressing Return are the two moments at which a spin box reads its text
    // and could set it back into the range. Both are tried with 1500 standing against a maximum of
    // 1440.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(spin, &focusOut);
    QCOMPARE(spin->text(), QStringLiteral("1500"));
    QTest::keyClick(spin, Qt::Key_Return);
    QCOMPARE(spin->text(), QStringLiteral("1500"));
    // Corrected, the box takes the number again.
    QTest::keyClick(spin, Qt::Key_End);
    QTest::keyClick(spin, Qt::Key_Backspace);
    QCOMPARE(spin->text(), QStringLiteral("150"));
    QCOMPARE(spin->value(), 150);
    spin->selectAll();
    // The comma gets the same treatment as the digit too many. The event sent before can be used
    // again, because sendEvent leaves it with the caller.
    QTest::keyClicks(spin, QStringLiteral("1,5"));
    QCOMPARE(spin->text(), QStringLiteral("1,5"));
    QApplication::sendEvent(spin, &focusOut);
    QCOMPARE(spin->text(), QStringLiteral("1,5"));
    // A letter stays as well: dropped, "1x5" became 15 and was taken.
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("1x5"));
    QCOMPARE(spin->text(), QStringLiteral("1x5"));
    QCOMPARE(spin->value(), 1); // the last number it took, the "1" typed first
}

void TestItemBuilders::keptTextShownWhole_data()
{
    QTest::addColumn<QByteArray>("properties");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed");
    // The kind picks the builder in the test function: 12 makes a spin box, 10 a line edit. The
    // typed text is one character longer than the maximum, as "300" is against "30".
    QTest::newRow("spin box one digit past") << QByteArray(R"({"range":{"min":"1","max":"30"}})") << 12 << "300";
    QTest::newRow("spin box of four digits") << QByteArray(R"({"range":{"min":"0","max":"1440"}})") << 12 << "14400";
    QTest::newRow("line edit one digit past") << QByteArray(R"({"range":{"min":"1","max":"50000"}})") << 10 << "500000";
    QTest::newRow("password digit too many")
        << QByteArray(R"({"passwordRange":{"min":"0000","max":"9999"}})") << 10 << "12345";
    QTest::newRow("hex digit too many") << QByteArray(R"({"hexRange":{"min":"0000","max":"FFFF"}})") << 10 << "00CD1";
}

// A field keeps a text its setting does not take, one digit past its maximum the longest
// of them a user types by mistake: the field is wide enough to show it whole, not a part
// of it scrolled ("00" of "300"), so that the user reads what the update refuses.
void TestItemBuilders::keptTextShownWhole()
{
    QFETCH(QByteArray, properties);
    QFETCH(int, kind);
    QFETCH(QString, typed);
    const QJsonObject object = json(properties.constData());
    QWidget container;
    if (kind == 12)
        m_template.createSpinBoxItem(&container, object, pageItem(16, kind, object));
    else
        m_template.createLineEditItem(&container, object, pageItem(16, kind, object));
    auto *editor = container.findChild<QWidget *>(QStringLiteral("value"));
    // The container is shown before typing, so that the layout has given the editor its final
    // place and size when the fit is checked.
    container.show();
    auto *spin = qobject_cast<QSpinBox *>(editor);
    // A spin box starts with a number in it, which the typed text must replace. A line edit starts
    // empty and needs no selection.
    if (spin)
        spin->selectAll();
    QTest::keyClicks(editor, typed);
    // The plain cast holds because the rows know just two kinds: what is not a spin box here was
    // built as a line edit.
    QCOMPARE(spin ? spin->text() : static_cast<QLineEdit *>(editor)->text(), typed);
    // The check hands back one text for each misfit, so an empty list is a pass and the joined
    // texts become the failure message.
    const QStringList unfit = checkWidgetsFit(&container);
    QVERIFY2(unfit.isEmpty(), qPrintable(unfit.join(QLatin1Char('\n'))));
}

void TestItemBuilders::lineEditRangeTablePlaceholderAndUnit()
{
    // "range" and "rangeTable" are given together to show which one sets the validator. The other
    // keys hold different JSON types, to show in what form each reaches the edit.
    const QJsonObject properties = json(R"({"translation":"PT","unit":"V","range":{"min":"1","max":"9999"},
        "rangeTable":{"0":1},"dependent":"PT_MODE","valueTable":[1],"rangeSpecialRestriction":[3,4],
        "fixedRangeTable":{"a":1},"primaryTable":"p"})");
    QWidget container;
    const QSize size = m_template.createLineEditItem(&container, properties, pageItem(12, 10, properties));
    auto *edit = container.findChild<QLineEdit *>("value");
    auto *placeholder = qobject_cast<const QDoubleValidator *>(edit->validator());
    QVERIFY(placeholder);
    // The table wins over the fixed range of 1 to 9999: the validator spans 0.0 to 0.0 with one
    // decimal.
    QCOMPARE(placeholder->bottom(), 0.0);
    QCOMPARE(placeholder->top(), 0.0);
    QCOMPARE(placeholder->decimals(), 1);
    QCOMPARE(edit->property("dependent").value<QJsonValue>(), QJsonValue("PT_MODE"));
    // rangeSpecialRestriction is stored as a QJsonArray, while dependent and valueTable are stored
    // as QJsonValue. A reader must ask for the matching type, or value() gives it an empty one.
    QCOMPARE(edit->property("rangeSpecialRestriction").value<QJsonArray>(), (QJsonArray{3, 4}));
    QCOMPARE(edit->property("valueTable").value<QJsonValue>(), QJsonValue(QJsonArray{1}));
    QVERIFY(edit->property("fixedRangeTable").isValid());
    QVERIFY(edit->property("primaryTable").isValid());
    QCOMPARE(container.layout()->count(), 3);
    // The unit label adds 8 for its one character "V" to the widths of the caption and the edit.
    QCOMPARE(size.width(), container.findChild<QLabel *>("name")->width() + edit->width() + 8);

    // "unit" null: no unit label at all.
    const QJsonObject noUnit = json(R"({"unit":null})");
    QWidget bare;
    m_template.createLineEditItem(&bare, noUnit, pageItem(13, 10, noUnit));
    QCOMPARE(bare.layout()->count(), 2);
    // With no range key of any sort the edit gets no validator, so code that uses validator() must
    // be ready for null.
    QVERIFY(!bare.findChild<QLineEdit *>("value")->validator());
}

void TestItemBuilders::passwordIsNotShownInClear()
{
    const QJsonObject properties = json(
        R"({"translation":"Password","passwordRange":{"min":"000000","max":"999999"}})");
    QWidget container;
    m_template.createLineEditItem(&container, properties, pageItem(14, 10, properties));
    auto *edit = container.findChild<QLineEdit *>("value");
    // In this mode the digits can be seen while the user is typing them and are masked otherwise,
    // unlike the Password mode, which masks them from the first key.
    QCOMPARE(edit->echoMode(), QLineEdit::PasswordEchoOnEdit);
    QString six = "123456", five = "12345", letters = "12345A";
    int pos = 0;
    QCOMPARE(edit->validator()->validate(six, pos), QValidator::Acceptable);
    QVERIFY(edit->validator()->validate(five, pos) != QValidator::Acceptable);
    // Intermediate and not Invalid is required: an Invalid text would make the edit drop the key,
    // while Intermediate lets the letter stand and still counts as not acceptable.
    QCOMPARE(edit->validator()->validate(letters, pos), QValidator::Intermediate);
    // Editing and reading back still work; the display does not show the digits.
    edit->setText(six);
    QCOMPARE(edit->text(), six);
    QVERIFY(edit->displayText() != six);
}

void TestItemBuilders::ipEdit()
{
    QWidget container;
    const QJsonObject properties = json(R"({"translation":"IP Address","intToStringTable":{"0":"a"}})");
    m_template.createIpEditItem(&container, properties, pageItem(15, 11, properties));
    auto *edit = container.findChild<QLineEdit *>("value");
    // A 9 in the mask demands a digit, so each of the four groups needs all three places filled,
    // with "_" shown where one is missing. Shorter numbers need leading zeros.
    QCOMPARE(edit->inputMask(), QStringLiteral("999.999.999.999;_"));
    QCOMPARE(edit->dynamicPropertyNames(), QList<QByteArray>{"lookSheet"});
    // The last group has only two digits, which leaves a place open and the input incomplete. With
    // "010" below all twelve places are filled.
    edit->setText("192.168.001.01");
    QVERIFY(!edit->hasAcceptableInput());
    edit->setText("192.168.001.010");
    QVERIFY(edit->hasAcceptableInput());
}

void TestItemBuilders::spinBox()
{
    const QJsonObject properties = json(R"({"translation":"Interval","unit":"min","range":{"min":"1","max":"1440"},
        "crossCheckTarget":5,"enableSpecialRestriction":{"x":1}})");
    QWidget container;
    const QSize size = m_template.createSpinBoxItem(&container, properties, pageItem(16, 12, properties));
    auto *spin = container.findChild<QSpinBox *>("value");
    QCOMPARE(spin->minimum(), 1);
    QCOMPARE(spin->maximum(), 1440);
    QCOMPARE(spin->size(), QSize(55, 25));
    QCOMPARE(spin->toolTip(), QStringLiteral("Range : 1~1440"));
    // The unit is a label of its own beside the box and not a suffix, so text() holds the bare
    // number.
    QVERIFY(spin->prefix().isEmpty() && spin->suffix().isEmpty());
    QCOMPARE(spin->property("crossCheckTarget").value<QJsonValue>(), QJsonValue(5));
    // "min" has three characters and so adds 24 to the caption and the 55 of the box.
    QCOMPARE(size.width(), container.findChild<QLabel *>("name")->width() + 55 + 24);

    QWidget bare;
    m_template.createSpinBoxItem(&bare, QJsonObject(), pageItem(17, 12, QJsonObject()));
    auto *bareSpin = bare.findChild<QSpinBox *>("value");
    // Without a range both limits come from empty texts, so the box can hold only 0. Its width
    // shrinks to the fixed 20 and the tool tip has nothing around the "~".
    QCOMPARE(bareSpin->maximum(), 0);
    QCOMPARE(bareSpin->width(), 20);
    QCOMPARE(bareSpin->toolTip(), QStringLiteral("Range : ~"));
}

void TestItemBuilders::buttonItem()
{
    const QJsonObject properties = json(R"({"translation":"Clear Energy","command":3,"ioType":"DO",
        "intToStringTable":{"0":"a"}})");
    QWidget container;
    const QSize size = m_template.createButtonItem(&container, properties, pageItem(18, 2, properties));
    // A button item has no "value" object. Code that walks the items by that name has to expect
    // null for this kind and look for "clearButton".
    QVERIFY(!container.findChild<QObject *>("value"));
    auto *button = container.findChild<QPushButton *>("clearButton");
    QCOMPARE(button->text(), QStringLiteral("Clear Energy"));
    QCOMPARE(button->property("translation"), QVariant(QStringLiteral("Clear Energy")));
    // command is expected as a text, so the number 3 becomes an empty one. The property is there
    // nevertheless.
    QCOMPARE(button->property("command"), QVariant(QString()));
    QCOMPARE(button->property("ioType"), QVariant(QStringLiteral("DO")));
    // "Clear Energy" has 12 characters: 96 + 20 = 116. The button without a caption, further down,
    // keeps just the 20.
    QCOMPARE(size, QSize(8 * 12 + 20, 25));
    QCOMPARE(container.layout()->alignment(), Qt::AlignCenter);

    QWidget bare;
    QCOMPARE(m_template.createButtonItem(&bare, QJsonObject(), pageItem(19, 2, QJsonObject())), QSize(20, 25));
}

void TestItemBuilders::dateTimeFormats_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("format");
    // The kind alone selects the format. None of the four shows a year, and only 17 shows seconds.
    QTest::newRow("14") << 14 << "MM-dd HH:mm";
    QTest::newRow("15") << 15 << "MM-dd";
    QTest::newRow("16") << 16 << "HH:mm";
    QTest::newRow("17") << 17 << "dd HH:mm:ss";
}

void TestItemBuilders::dateTimeFormats()
{
    QFETCH(int, kind);
    QFETCH(QString, format);
    const QJsonObject properties = json(R"({"translation":"Start","dateTimeName":"TOU_START"})");
    QWidget container;
    // The kind is passed twice, inside the page item and as an argument of its own, and both must
    // be the same.
    m_template.createDateTimeItem(&container, properties, pageItem(20, kind, properties), kind);
    auto *edit = container.findChild<QDateTimeEdit *>("value");
    QCOMPARE(edit->displayFormat(), format);
    QCOMPARE(edit->property("dateTimeName"), QVariant(QStringLiteral("TOU_START")));
    QCOMPARE(edit->focusPolicy(), Qt::StrongFocus);
    // Whatever it shows, the editor holds a full date and time.
    const QDateTime moment(QDate(2024, 3, 5), QTime(6, 7, 8));
    edit->setDateTime(moment);
    QCOMPARE(edit->dateTime(), moment);
}

void TestItemBuilders::typingOverASelectionReplacesIt_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // The digits are typed without a separator: after "02" the input has to move on from the month
    // to the day by itself, so that "15" lands there.
    QTest::newRow("a season's date") << 15 << "02-01"
                                     << "0215"
                                     << "02-15";
    QTest::newRow("a schedule's time") << 16 << "07:30"
                                       << "0800"
                                       << "08:00";
    // The separator may also be typed. It must neither skip a field nor appear twice, so the
    // result is the same as with "0800".
    QTest::newRow("a time typed with its colon") << 16 << "07:30"
                                                 << "08:00"
                                                 << "08:00";
    QTest::newRow("a date and time") << 14 << "02-01 07:30"
                                     << "03150645"
                                     << "03-15 06:45";
}

// Select all in a date or time editor and type: the keys replace what was selected, one
// field after the other, as they would in an empty field (they were ignored, the old date
// staying without a sign).
void TestItemBuilders::typingOverASelectionReplacesIt()
{
    QFETCH(int, kind);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *item = new QWidget(&window);
    m_template.createDateTimeItem(item, QJsonObject(), pageItem(3, kind, QJsonObject()), kind);
    layout->addWidget(item);
    auto *edit = item->findChild<QDateTimeEdit *>("value");
    // The start value and the expected value go through the same parser, so the parts the format
    // does not show, such as the year, agree in the final comparison.
    edit->setDateTime(DateTimeTexts::parse(kind, shown));
    QCOMPARE(edit->text(), shown);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    edit->setFocus();
    // A window gets active and focused some time after the request, depending on the window
    // system, so the test waits for the focus before it sends keys.
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // The editor's text lives in an inner QLineEdit. Checking its selection first makes sure that
    // Ctrl+A took the whole text and not just one field.
    QCOMPARE(edit->findChild<QLineEdit *>()->selectedText(), shown);
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), expected);
    QCOMPARE(edit->dateTime(), DateTimeTexts::parse(kind, expected));
}

void TestItemBuilders::wheelIgnoredUntilFocused()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // Something else holds the focus, as when the user scrolls a page.
    auto *elsewhere = new QLineEdit(&window);
    layout->addWidget(elsewhere);
    const QJsonObject comboProperties = json(R"({"intToStringTable":{"0":"a","1":"b","2":"c"}})");
    const QJsonObject spinProperties = json(R"({"range":{"min":"0","max":"100"}})");
    auto *comboItem = new QWidget(&window);
    auto *spinItem = new QWidget(&window);
    auto *dateItem = new QWidget(&window);
    m_template.createComboBoxItem(comboItem, comboProperties, pageItem(1, 8, comboProperties));
    m_template.createSpinBoxItem(spinItem, spinProperties, pageItem(2, 12, spinProperties));
    m_template.createDateTimeItem(dateItem, QJsonObject(), pageItem(3, 15, QJsonObject()), 15);
    layout->addWidget(comboItem);
    layout->addWidget(spinItem);
    layout->addWidget(dateItem);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    elsewhere->setFocus();
    // The focus must really be elsewhere before the first turn, or the editors might still accept
    // the wheel and the test would say nothing about the filter.
    QTRY_VERIFY(elsewhere->hasFocus());

    auto *combo = comboItem->findChild<QComboBox *>("value");
    auto *spin = spinItem->findChild<QSpinBox *>("value");
    auto *date = dateItem->findChild<QDateTimeEdit *>("value");
    // 50 lies well inside 0 to 100, so a step in either direction would show.
    spin->setValue(50);
    const QDateTime start = date->dateTime();

    // The combo box is turned down because it stands on its first entry: a turn up could not move
    // it even without the filter, and the comparison would pass for no reason.
    turnWheel(combo, -120);
    turnWheel(spin, 120);
    turnWheel(date, 120);
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(spin->value(), 50);
    QCOMPARE(date->dateTime(), start);
    // Consumed by the filter, so the event reaches neither the editor nor the page.
    QWheelEvent probe(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // The filter is asked directly, because the unchanged values above do not tell whether the
    // event was swallowed or merely ignored. True means that Qt hands it on no further.
    QVERIFY(m_template.eventFilter(combo, &probe));
    QVERIFY(m_template.eventFilter(spin, &probe));
    QVERIFY(m_template.eventFilter(date, &probe));

    // Wheel events on other widgets pass untouched.
    QWheelEvent other(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QVERIFY(!m_template.eventFilter(&window, &other));
    // The combo box still has no focus here, so this shows that the filter stops wheel turns only;
    // a press must get through, or the box could not be opened with the mouse.
    QEvent notWheel(QEvent::MouseButtonPress);
    QVERIFY(!m_template.eventFilter(combo, &notWheel));

    // With the focus on it the editor takes the wheel again: one notch up makes 51 of 50, and one
    // notch down moves the combo box from entry 0 to entry 1.
    spin->setFocus();
    QTRY_VERIFY(spin->hasFocus());
    turnWheel(spin, 120);
    QCOMPARE(spin->value(), 51);
    combo->setFocus();
    QTRY_VERIFY(combo->hasFocus());
    turnWheel(combo, -120);
    QCOMPARE(combo->currentIndex(), 1);
}

void TestItemBuilders::baseOperations()
{
    QWidget area;
    // The base template builds no page of its own: it returns an empty result, accepts a null
    // third argument and leaves no child behind in the area.
    QCOMPARE(m_template.generatePage(&area, QStringLiteral("x"), nullptr).size(), 0);
    m_template.clearPage(&area);
    QVERIFY(area.children().isEmpty());
    QFrame frame;
    // styleFrame is called on the class and needs no template object. The raised box with a line
    // of 2 is the frame that callers get on top of a plain QFrame.
    CommonTemplate::styleFrame(&frame);
    QCOMPARE(frame.frameShape(), QFrame::Box);
    QCOMPARE(frame.frameShadow(), QFrame::Raised);
    QCOMPARE(frame.lineWidth(), 2);
}

// The tests see the fonts the program draws.
int main(int argc, char **argv)
{
    // The order matters: the application has to exist before fonts are installed and widgets made.
    // Declared first, it is also destroyed last, after the test object and its template.
    QApplication app(argc, argv);
    // The fonts come before the tests run because several expected widths depend on how wide the
    // text is drawn. With other fonts the same items could come out at other sizes.
    installProgramFonts();
    TestItemBuilders test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_item_builders.moc"
