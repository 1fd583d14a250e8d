// The program's small widgets: decimal validator, tagged check box, click
// label, titled frame, shaded box frame, frames that hold their items and the meter window's message box.
#include "support/TypedElsewhere.h"
#include "widgets/FrameFit.h"
#include "widgets/FreshInputGate.h"
#include "widgets/QClickLabel.h"
#include "widgets/RealDoubleValidator.h"
#include "widgets/SelectCheckBox.h"
#include "widgets/ShadedBoxFrame.h"
#include "widgets/TextFit.h"
#include "widgets/TitleFrame.h"
#include "widgets/ViewMsgBox.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

class TestSmallWidgets : public QObject
{
    Q_OBJECT

private slots:
    void validator_data();
    void validator();
    void validatorReadsThePointInEveryLocale();
    void selectCheckBoxSendsTag();
    void clickLabel();
    void titleFrameGeometry_data();
    void titleFrameGeometry();
    void titleFrameTextChangeWaitsForIndent();
    void shadedBoxFrameDrawsAsQFrame_data();
    void shadedBoxFrameDrawsAsQFrame();
    void frameKeepsDrawnSizeUnlessItemsNeedMore_data();
    void frameKeepsDrawnSizeUnlessItemsNeedMore();
    void frameFollowsGrowingContents();
    void messageBoxForm();
    void messageBoxGrowsToText();
    void messageBoxAnswers_data();
    void messageBoxAnswers();
    void messageBoxTakesNoInputFromBeforeItWasShown();
    void questionTakesNoMnemonicInItsFirstInterval();
    void gateHoldsInputMethodTextAndDrops();
    void passingNoticeTakesNoAnswer();
};

void TestSmallWidgets::validator_data()
{
    QTest::addColumn<double>("bottom");
    QTest::addColumn<double>("top");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("state");
    const int M = QValidator::Intermediate, A = QValidator::Acceptable;
    QTest::newRow("empty") << 0.0 << 100.0 << 2 << "" << M;
    QTest::newRow("minus") << 0.0 << 100.0 << 2 << "-" << M;
    QTest::newRow("-5") << 0.0 << 100.0 << 2 << "-5" << M;
    QTest::newRow("0") << 0.0 << 100.0 << 2 << "0" << A;
    QTest::newRow("50") << 0.0 << 100.0 << 2 << "50" << A;
    QTest::newRow("100") << 0.0 << 100.0 << 2 << "100" << A;
    // A number above the top or with a decimal too many stands, to be refused at the
    // update with its reason; dropping its last key would make another number.
    QTest::newRow("100.5") << 0.0 << 100.0 << 2 << "100.5" << M;
    QTest::newRow("150") << 0.0 << 100.0 << 2 << "150" << M;
    QTest::newRow("1.23") << 0.0 << 100.0 << 2 << "1.23" << A;
    QTest::newRow("1.234") << 0.0 << 100.0 << 2 << "1.234" << M;
    // A key that is no part of a number stands as well: dropped, "1x5" became 15.
    QTest::newRow("abc") << 0.0 << 100.0 << 2 << "abc" << M;
    QTest::newRow("below bottom") << 10.0 << 20.0 << 2 << "5" << M;
    QTest::newRow("above top") << 10.0 << 20.0 << 2 << "25" << M;
    QTest::newRow("no decimals") << -1000.0 << 1000.0 << 0 << "5.1" << M;
    QTest::newRow("comma kept") << 0.0 << 100.0 << 2 << "1,25" << M;
    QTest::newRow("letter") << 0.0 << 100.0 << 2 << "1x5" << M;
    QTest::newRow("unit") << 0.0 << 100.0 << 2 << "15kV" << M;
}

void TestSmallWidgets::validator()
{
    QFETCH(double, bottom);
    QFETCH(double, top);
    QFETCH(int, decimals);
    QFETCH(QString, input);
    QFETCH(int, state);
    RealDoubleValidator validator(bottom, top, decimals, nullptr);
    validator.setLocale(QLocale::c());
    int pos = 0;
    QCOMPARE(int(validator.validate(input, pos)), state);
}

// "." is the decimal point of every setting field whatever the locale: the edit's value
// is read with it, so a "," taken as the point in a German locale was written as 0. The
// "," is kept for the update to refuse.
void TestSmallWidgets::validatorReadsThePointInEveryLocale()
{
    RealDoubleValidator validator(0, 100, 2, nullptr);
    validator.setLocale(QLocale(QLocale::German));
    QString input = "1,25";
    int pos = 3;
    QCOMPARE(validator.validate(input, pos), QValidator::Intermediate);
    QCOMPARE(input, QStringLiteral("1,25"));
    QCOMPARE(pos, 3);
    QString point = "1.25";
    QCOMPARE(validator.validate(point, pos), QValidator::Acceptable);
    QString tooMany = "1,255";
    QCOMPARE(validator.validate(tooMany, pos), QValidator::Intermediate);

    RealDoubleValidator defaults(nullptr);
    QCOMPARE(defaults.decimals(), QDoubleValidator().decimals());
}

void TestSmallWidgets::selectCheckBoxSendsTag()
{
    SelectCheckBox box;
    QSignalSpy added(&box, &SelectCheckBox::addTag);
    QSignalSpy removed(&box, &SelectCheckBox::removeTag);
    box.setChecked(true);
    QCOMPARE(added.count(), 1);
    QVERIFY(!added.at(0).at(0).value<QVariant>().isValid()); // never set: invalid tag

    box.setTag(QVariant(QStringLiteral("COM3")));
    box.setChecked(false);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).value<QVariant>(), QVariant(QStringLiteral("COM3")));
    box.setChecked(true);
    QCOMPARE(added.count(), 2);
    QCOMPARE(added.at(1).at(0).value<QVariant>(), QVariant(QStringLiteral("COM3")));
    box.sendTag(Qt::PartiallyChecked);
    QCOMPARE(removed.count(), 2);
}

void TestSmallWidgets::clickLabel()
{
    QClickLabel label;
    QCOMPARE(label.graphicsEffect(), nullptr);
    QCOMPARE(label.opacity(), 1.0f);
    QSignalSpy clicked(&label, &QClickLabel::clicked);
    QTest::mousePress(&label, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1); // on the press, before any release
    QTest::mouseRelease(&label, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);

    label.setOpacity(0.3f);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(label.graphicsEffect());
    QVERIFY(effect);
    QCOMPARE(effect->opacity(), qreal(0.3f));
    label.setOpacity(1.0f); // installing again is harmless
    QCOMPARE(label.graphicsEffect(), effect);
    QCOMPARE(effect->opacity(), 1.0);
}

void TestSmallWidgets::titleFrameGeometry_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("titleHeight");
    QTest::addColumn<int>("titleTop");
    QTest::newRow("20 high") << QSize(750, 240) << 20 << 5;
    QTest::newRow("21 high") << QSize(750, 240) << 21 << 5;
}

void TestSmallWidgets::titleFrameGeometry()
{
    QFETCH(QSize, size);
    QFETCH(int, titleHeight);
    QFETCH(int, titleTop);
    TitleFrame frame;
    frame.setFrameStyle();
    frame.setTitle(QStringLiteral("Basic"));
    frame.setTitleStyleSheet(
        QStringLiteral("QLabel{text-align:left;font-family:Segoe UI;font:bold;font-size:12px;color:black}"));
    frame.title()->setFixedHeight(titleHeight); // the font decides it otherwise
    frame.setFixedSize(size);
    frame.setIndent(15);
    QCOMPARE(frame.box()->geometry(), QRect(0, 15, 735, 225));
    QCOMPARE(frame.box()->frameShape(), QFrame::Box);
    QCOMPARE(frame.box()->frameShadow(), QFrame::Raised);
    QCOMPARE(frame.box()->lineWidth(), 2);
    QCOMPARE(frame.title()->height(), titleHeight);
    QCOMPARE(frame.title()->y(), titleTop);
    QCOMPARE(frame.title()->x(), 15);
    QVERIFY(frame.title()->autoFillBackground());
    // The box is made first, so the title lies above it.
    QCOMPARE(frame.children().indexOf(frame.box()), 0);
    QCOMPARE(frame.children().indexOf(frame.title()), 1);
}

void TestSmallWidgets::titleFrameTextChangeWaitsForIndent()
{
    TitleFrame frame;
    frame.setTitle(QStringLiteral("A"));
    frame.setFixedSize(300, 100);
    frame.setIndent(15);
    const int narrow = frame.title()->width();
    frame.setTitle(QStringLiteral("A much longer title than before"));
    QCOMPARE(frame.title()->width(), narrow);
    frame.setIndent(15);
    QVERIFY(frame.title()->width() > narrow);
    frame.hideTitle();
    QVERIFY(frame.title()->isHidden());
    frame.showTitle();
    QVERIFY(!frame.title()->isHidden());
}

void TestSmallWidgets::shadedBoxFrameDrawsAsQFrame_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("shadow");
    QTest::addColumn<int>("lineWidth");
    QTest::addColumn<int>("midLineWidth");
    const int raised = QFrame::Raised, sunken = QFrame::Sunken;
    QTest::newRow("section") << QSize(1100, 420) << raised << 2 << 0;
    QTest::newRow("group") << QSize(181, 79) << raised << 2 << 0;
    QTest::newRow("sunken") << QSize(300, 200) << sunken << 2 << 0;
    QTest::newRow("thin") << QSize(60, 40) << raised << 1 << 0;
    QTest::newRow("thick") << QSize(90, 33) << sunken << 3 << 0;
    QTest::newRow("smallest drawn") << QSize(9, 9) << raised << 2 << 0;
    QTest::newRow("too small") << QSize(8, 30) << raised << 2 << 0;
    QTest::newRow("tiny") << QSize(3, 2) << raised << 2 << 0;
    QTest::newRow("mid line") << QSize(120, 60) << raised << 2 << 1;
    QTest::newRow("plain") << QSize(120, 60) << int(QFrame::Plain) << 2 << 0;
}

// The box is drawn with the very pixels QFrame draws under the program's style.
void TestSmallWidgets::shadedBoxFrameDrawsAsQFrame()
{
    QFETCH(QSize, size);
    QFETCH(int, shadow);
    QFETCH(int, lineWidth);
    QFETCH(int, midLineWidth);
    QScopedPointer<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QVERIFY(fusion);
    auto render = [&](QFrame &frame) {
        frame.setStyle(fusion.data());
        frame.setFrameShape(QFrame::Box);
        frame.setFrameShadow(QFrame::Shadow(shadow));
        frame.setLineWidth(lineWidth);
        frame.setMidLineWidth(midLineWidth);
        frame.resize(size);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        frame.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    QFrame reference;
    ShadedBoxFrame shaded;
    QCOMPARE(render(shaded), render(reference));
}

void TestSmallWidgets::frameKeepsDrawnSizeUnlessItemsNeedMore_data()
{
    QTest::addColumn<QSize>("item");
    QTest::addColumn<QSize>("expected");
    // Drawn 100 x 50; the layout has margins of 5 on every side.
    QTest::newRow("fits") << QSize(60, 20) << QSize(100, 50);
    QTest::newRow("exactly fits") << QSize(90, 40) << QSize(100, 50);
    QTest::newRow("too wide") << QSize(130, 20) << QSize(140, 50);
    QTest::newRow("too high") << QSize(60, 70) << QSize(100, 80);
    QTest::newRow("too wide and high") << QSize(130, 70) << QSize(140, 80);
    QTest::newRow("no items") << QSize() << QSize(100, 50);
}

// A frame fixed at its drawn size keeps exactly that size while its items fit, and
// grows by the least that holds them where they do not; the drawn size stays readable.
void TestSmallWidgets::frameKeepsDrawnSizeUnlessItemsNeedMore()
{
    QFETCH(QSize, item);
    QFETCH(QSize, expected);
    QFrame frame;
    auto *layout = new QHBoxLayout(&frame);
    layout->setContentsMargins(5, 5, 5, 5);
    if (item.isValid()) {
        auto *child = new QWidget(&frame);
        child->setFixedSize(item);
        layout->addWidget(child);
    }
    fixFrameSize(&frame, QSize(100, 50));
    QCOMPARE(frame.size(), expected);
    QCOMPARE(frame.minimumSize(), expected);
    QCOMPARE(frame.maximumSize(), expected);
    QCOMPARE(drawnSizeOf(&frame), QSize(100, 50));
    QCOMPARE(frame.property(drawnWidthProperty).isValid(), expected.width() > 100);
    QCOMPARE(frame.property(drawnHeightProperty).isValid(), expected.height() > 50);
}

// A shown page's frames grow when a reading makes a value longer than they hold, from
// the group box that holds the value out to the section box that holds the group, and do
// not shrink again when the value gets shorter, so the page does not jump; a titled box
// lays its lines out again for its new size.
void TestSmallWidgets::frameFollowsGrowingContents()
{
    QWidget page;
    auto *pageLayout = new QHBoxLayout(&page);
    auto titled = [](QWidget *parent, const QString &title) {
        auto *box = new TitleFrame(parent);
        box->setFrameStyle();
        box->setTitle(title);
        auto *layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        return box;
    };
    TitleFrame *section = titled(&page, QStringLiteral("Main"));
    TitleFrame *group = titled(section, QStringLiteral("Device Clock"));
    auto *container = new QWidget(group);
    auto *containerLayout = new QHBoxLayout(container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    auto *value = new QLabel(QStringLiteral("1"), container);
    containerLayout->addWidget(value);
    group->layout()->addWidget(container);
    fixFrameSize(group, QSize(100, 60), [group] { group->setIndent(15); });
    group->setIndent(15);
    section->layout()->addWidget(group);
    fixFrameSize(section, QSize(140, 90), [section] { section->setIndent(15); });
    section->setIndent(15);
    pageLayout->addWidget(section);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(group->size(), QSize(100, 60));
    QCOMPARE(section->size(), QSize(140, 90));

    value->setText(QStringLiteral("2023-12-28 23:59:59, Wednesday"));
    QTRY_VERIFY(section->width() > 140);
    const QSize grownGroup = group->size();
    const QSize grownSection = section->size();
    QVERIFY(grownGroup.width() > 100);
    QCOMPARE(grownGroup, sizeHoldingLayout(group, QSize(100, 60)));
    QCOMPARE(grownSection, sizeHoldingLayout(section, QSize(140, 90)));
    QVERIFY(value->width() >= value->minimumSizeHint().width());
    QCOMPARE(group->box()->geometry(), QRect(0, 15, grownGroup.width() - 15, grownGroup.height() - 15));
    QCOMPARE(section->box()->geometry(), QRect(0, 15, grownSection.width() - 15, grownSection.height() - 15));
    QCOMPARE(drawnSizeOf(group), QSize(100, 60));
    QCOMPARE(drawnSizeOf(section), QSize(140, 90));

    value->setText(QStringLiteral("1"));
    QTest::qWait(20);
    QCOMPARE(group->size(), grownGroup);
    QCOMPARE(section->size(), grownSection);
}

void TestSmallWidgets::messageBoxForm()
{
    ViewMsgBox box(nullptr);
    QCOMPARE(box.objectName(), QStringLiteral("ViewMsgBox"));
    QCOMPARE(box.windowTitle(), QStringLiteral("Warning"));
    QCOMPARE(box.size(), QSize(360, 180));
    auto *message = box.findChild<QLabel *>("msg_label");
    auto *icon = box.findChild<QLabel *>("icon_label");
    auto *buttons = box.findChild<QDialogButtonBox *>("button_box");
    QVERIFY(message && icon && buttons);
    QCOMPARE(message->text(), QStringLiteral("Detail Message Here!"));
    QCOMPARE(message->geometry(), QRect(140, 20, 180, 100));
    QCOMPARE(icon->geometry(), QRect(20, 40, 60, 60));
    QCOMPARE(buttons->geometry(), QRect(100, 140, 160, 30));
    QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    box.setText(QStringLiteral("Reading Settings..."));
    QCOMPARE(message->text(), QStringLiteral("Reading Settings..."));
    box.setText(QString());
    QVERIFY(message->text().isEmpty());
    box.setIcon(QStringLiteral("/nonexistent/icon.png"));
    QVERIFY(icon->pixmap(Qt::ReturnByValue).isNull());
}

// A warning longer than the drawn label holds makes the label taller by what its wrapped
// lines need, the buttons and the box move down with it, and a short notice afterwards
// returns the box to its drawn form.
void TestSmallWidgets::messageBoxGrowsToText()
{
    ViewMsgBox box(nullptr);
    auto *message = box.findChild<QLabel *>("msg_label");
    auto *buttons = box.findChild<QDialogButtonBox *>("button_box");
    QVERIFY(message && buttons);
    const QString longWarning = QStringLiteral("Independent Wiring Mode is On! Readings on this page may be incorrect! "
                                               "Please go to Independent Wirng Mode Page!");
    box.setText(longWarning);
    const int needed = message->heightForWidth(180);
    QVERIFY2(needed > 100, "the warning should need more than the drawn 100 px");
    QCOMPARE(message->geometry(), QRect(140, 20, 180, needed));
    QCOMPARE(buttons->geometry(), QRect(100, 140 + needed - 100, 160, 30));
    QCOMPARE(box.size(), QSize(360, 180 + needed - 100));
    QVERIFY(message->geometry().bottom() < buttons->y());

    box.setText(QStringLiteral("Reading Settings..."));
    QCOMPARE(message->geometry(), QRect(140, 20, 180, 100));
    QCOMPARE(buttons->geometry(), QRect(100, 140, 160, 30));
    QCOMPARE(box.size(), QSize(360, 180));
}

void TestSmallWidgets::messageBoxAnswers_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("Ok") << int(QDialogButtonBox::Ok) << 1;
    QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << 0;
}

void TestSmallWidgets::messageBoxAnswers()
{
    QFETCH(int, button);
    QFETCH(int, result);
    ViewMsgBox box(nullptr);
    box.setText(QStringLiteral("Are you sure you want to update?"));
    auto *buttons = box.findChild<QDialogButtonBox *>("button_box");
    // The user clicks once the box is on screen.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &box, [&] {
        if (!box.takesInput())
            return;
        poll.stop();
        QTest::mouseClick(buttons->button(QDialogButtonBox::StandardButton(button)), Qt::LeftButton);
    });
    poll.start(20);
    QCOMPARE(box.exec(), result);
}

// A key pressed and a click made before the question was on screen, delivered once it is
// shown, answer nothing, nor does a key held down since; the user's key then does.
void TestSmallWidgets::messageBoxTakesNoInputFromBeforeItWasShown()
{
    ViewMsgBox box(nullptr);
    box.setText(QStringLiteral("Are you sure you want to update?"));
    auto *ok = box.findChild<QDialogButtonBox *>("button_box")->button(QDialogButtonBox::Ok);
    bool earlyAnswered = true;
    struct ShowWatch : QObject
    {
        std::function<void()> onShow;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Show && onShow)
                onShow();
            return false;
        }
    } watch;
    watch.onShow = [&] {
        // Queued before the box could be drawn: handled as it appears.
        QCoreApplication::postEvent(ok, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        QCoreApplication::postEvent(
            ok,
            new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(
            ok,
            new QMouseEvent(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    };
    box.installEventFilter(&watch);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &box, [&] {
        if (!box.takesInput())
            return;
        poll.stop();
        earlyAnswered = !box.isVisible();
        QTest::keyClick(ok, Qt::Key_Return, Qt::NoModifier);
    });
    poll.start(20);
    QCOMPARE(box.exec(), 1);
    QVERIFY(!earlyAnswered);

    // Held down: repeats reach the box once it is on screen, and answer nothing.
    box.setText(QStringLiteral("Are you sure you want to clear?"));
    watch.onShow = nullptr;
    poll.disconnect();
    bool repeatAnswered = true;
    QObject::connect(&poll, &QTimer::timeout, &box, [&] {
        if (!box.takesInput())
            return;
        poll.stop();
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QCoreApplication::sendEvent(ok, &repeat);
        repeatAnswered = !box.isVisible();
        box.reject();
    });
    poll.start(20);
    QCOMPARE(box.exec(), 0);
    QVERIFY(!repeatAnswered);
}

// The mnemonic of an answer (Alt+Y of the firmware window's Yes), typed 15 ms after the
// question was drawn as a quick pair's second key, answers nothing, as no other key does
// then; once the box takes input, the user's Escape does. (The meter window's questions
// have no mnemonic: their Ok and Cancel carry none.)
void TestSmallWidgets::questionTakesNoMnemonicInItsFirstInterval()
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"),
                    QStringLiteral("The file is for another model. Write it anyway?"),
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    QVERIFY(box.button(QMessageBox::Yes)->shortcut() == QKeySequence(Qt::ALT | Qt::Key_Y));
    const FreshInputGate *gate = new FreshInputGate(&box);
    bool sent = false;
    struct FirstPaint : QObject
    {
        std::function<void()> onPaint;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && onPaint)
                std::exchange(onPaint, nullptr)();
            return false;
        }
    } paint;
    paint.onPaint = [&] {
        QTimer::singleShot(15, &box, [&] {
            sent = !gate->isOpen();
            QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, Qt::Key_Y, Qt::AltModifier);
        });
    };
    box.installEventFilter(&paint);
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, &box, [&] {
        if (!sent || !gate->isOpen())
            return;
        user.stop();
        QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, Qt::Key_Escape);
    });
    user.start(20);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &box, [&box] { box.done(-2); });
    limit.start(30000);
    const int result = box.exec();
    QVERIFY2(sent, "the mnemonic was not typed before the box took input");
    QVERIFY2(result != -2, "the box was never answered");
    QVERIFY2(result != QMessageBox::Yes, "the mnemonic typed 15 ms after the box was drawn answered it");
    QCOMPARE(result, int(QMessageBox::No));
}

// What an input method commits and what is dropped are typed text too: a box that takes
// no key yet takes neither; once it takes input, both reach its field.
void TestSmallWidgets::gateHoldsInputMethodTextAndDrops()
{
    QDialog box;
    auto *field = new QLineEdit(&box);
    field->setAcceptDrops(true);
    const FreshInputGate *gate = new FreshInputGate(&box);
    box.show();
    field->setFocus();
    QVERIFY(!gate->isOpen());
    commitText(field, QStringLiteral("7"));
    dropText(field, QStringLiteral("9"));
    QCOMPARE(field->text(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(gate->isOpen(), 10000);
    commitText(field, QStringLiteral("7"));
    dropText(field, QStringLiteral("9"));
    QCOMPARE(field->text(), QStringLiteral("79"));
}

// The notice that passes by itself ("Clearing...") has no buttons, and Return, Enter and
// Escape leave it standing; as a box with buttons again it answers as before.
void TestSmallWidgets::passingNoticeTakesNoAnswer()
{
    ViewMsgBox box(nullptr);
    auto *buttons = box.findChild<QDialogButtonBox *>("button_box");
    box.setPassingNotice(true);
    box.setText(QStringLiteral("Clearing..."));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTRY_VERIFY_WITH_TIMEOUT(box.takesInput(), 10000);
    QVERIFY(!buttons->isVisible());
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(&box, key);
        QTest::keyClick(box.focusWidget() ? box.focusWidget() : &box, key);
    }
    QVERIFY(!box.close());
    QVERIFY(box.isVisible());
    QCOMPARE(box.result(), 0);
    box.hide();
    box.setPassingNotice(false);
    box.show();
    QVERIFY(buttons->isVisible());
}

QTEST_MAIN(TestSmallWidgets)
#include "tst_small_widgets.moc"
