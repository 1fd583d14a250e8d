/*
 * Drives the start window and the windows it opens as a user would, by finding widgets through
 * their object names, clicking and typing into them, and then comparing labels, emitted signals
 * and the bytes of the files on disk. A fresh work folder is activated before every test run and
 * taken down after it, so the stored setting and the device list start from known content. A test
 * that needs other content writes it before it builds the window, because the window is filled
 * from what was loaded at that point. Message boxes and exec() block the caller, so their answers
 * are queued on a timer before the call that blocks. Window, folder and open dialogs are shared
 * through the fixture, and cleanup has to take them down in a fixed order.
 */
#include "app/AppStyle.h"
#include "app/InitialWindow.h"
#include "app/InvalidDeviceWarningWindow.h"
#include "app/NewMeter.h"
#include "app/UpdateMeter.h"
#include "app/WARNING.h"
#include "config/AppSetting.h"
#include "config/MeterListFile.h"
#include "support/TestWorkFolder.h"
#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QVariantMap>

#include <memory>

using DeviceList = QVector<QPair<QString, IniSetting>>;
// Lets a QVariant carry the list, so that value<DeviceList>() can take it back out of a recorded
// signal argument. The alias is needed because the macro takes a single argument, and the comma
// inside the written-out type would split it in two.
Q_DECLARE_METATYPE(DeviceList)

namespace {

// Searches the whole tree below parent for a widget with both this object name and this type. On a
// miss it returns null after a warning, and most callers dereference the result directly, so after
// a rename the warning is the last useful message before a crash.
template <class T>
T *child(QWidget *parent, const char *name)
{
    T *w = parent->findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qWarning("missing child %s", name);
    return w;
}

// Looks at visible windows only. Dialogs that were closed but not yet deleted stay in the
// application's list, and skipping them is what lets tests take first() for the dialog just
// opened. The order of the result is not something to rely on, so first() is meaningful only while
// one window of the type is showing.
template <class T>
QList<T *> visibleTopLevels()
{
    QList<T *> found;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            found.append(t);
    }
    return found;
}

// Gives empty bytes when the file cannot be opened. A before-and-after comparison therefore also
// passes if the file is absent both times, so tests that care write the file first.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Presses button and answers the warning box it opens, if any; the box's text, or empty.
QString pressAndReadWarning(QAbstractButton *button)
{
    QString seen;
    QTimer answer;
    // Each tick looks for a modal message box and does nothing until one is there. The timer is
    // stopped before the box is accepted, so exactly one box is answered; a second box opened by
    // the same press would stay open and block the test.
    QObject::connect(&answer, &QTimer::timeout, [&seen, &answer] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            seen = box->text();
            answer.stop();
            box->accept();
        }
    });
    // Has to start before the click. If the click opens a box, click() does not return until the
    // box is closed, and the ticks arrive only through the box's own event loop. Without a box,
    // click() returns at once, the timer dies with this function and the empty text tells the
    // caller that nothing was said.
    answer.start(5);
    button->click();
    return seen;
}

// A saved device list with three network devices.
const char *const threeDevices = R"([
    {"connectWay": "MODBUS_TCP", "model": "VANTRELXV3", "name": "Feeder A",
     "modbusCommonSetting": {"scanRate": 3000, "timeout": 1500},
     "modbusRTUSetting": {"baudRate": 38400, "comNum": 7, "parity": "EVEN", "slaveAddress": 12},
     "modbusTCPSetting": {"ipAddress": "10.0.0.21", "portNum": 1502, "unitId": 3}},
    {"connectWay": "MODBUS_RTU", "model": "VANTRELMV4", "name": "Feeder B",
     "modbusCommonSetting": {"scanRate": 2000, "timeout": 1000},
     "modbusRTUSetting": {"baudRate": 9600, "comNum": 2, "parity": "NONE1", "slaveAddress": 5},
     "modbusTCPSetting": {"ipAddress": "10.0.0.22", "portNum": 502, "unitId": 1}},
    {"connectWay": "MODBUS_TCP", "model": "OVRIDCEV", "name": "Charger",
     "modbusCommonSetting": {"scanRate": 2000, "timeout": 1000},
     "modbusRTUSetting": {"baudRate": 9600, "comNum": 1, "parity": "NONE1", "slaveAddress": 1},
     "modbusTCPSetting": {"ipAddress": "10.0.0.23", "portNum": 502, "unitId": 1}}
])";

// The start window as the user meets it: every widget in order with what it shows (texts,
// values, lists, styles, icons as drawn, places, whether it is shown). Reads the window only.
QStringList windowDescription(const InitialWindow &window)
{
    // QIcon has no comparison of its own, so an icon is drawn at 30 by 30 and its pixels are
    // hashed. Two icons loaded separately from the same picture give the same text, which is what
    // comparing two windows needs.
    const auto iconText = [](const QIcon &icon) {
        if (icon.isNull())
            return QStringLiteral("no icon");
        const QImage image = icon.pixmap(30, 30).toImage();
        return QStringLiteral("icon #%1").arg(qHashBits(image.constBits(), size_t(image.sizeInBytes())));
    };
    QStringList lines;
    lines << window.windowTitle() << iconText(window.windowIcon());
    // The order of the lines is the order of the widgets in their parents' child lists. Raising a
    // widget moves it to the end of that list, so two windows with the same look but another
    // history of visited pages give different descriptions.
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        // The form's widgets; Qt's own inside them are laid out anew when shown.
        if (widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // As when it is shown: its style sheet's font.
        widget->ensurePolished();
        const QRect r = widget->geometry();
        // isVisibleTo(&window) tells whether a widget would show if the window did, so the
        // description does not depend on the window being on screen. The free texts (font, style
        // sheet, tool tip) go in together by the last arg() call, which replaces its markers in
        // one pass, so a percent sign inside a style sheet is not taken for a marker.
        QString line = QStringLiteral("%1 %2 %3,%4 %5x%6 %7 %8 %9 [%10] [%11]")
                           .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                           .arg(r.x())
                           .arg(r.y())
                           .arg(r.width())
                           .arg(r.height())
                           .arg(widget->isVisibleTo(&window) ? QStringLiteral("shown") : QStringLiteral("hidden"),
                                widget->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled"),
                                widget->font().toString(), widget->styleSheet(), widget->toolTip());
        // The casts are separate tests, not alternatives, so a line collects the details of
        // whichever kinds the widget is. A button that cannot be checked prints 0 here, the same
        // as an unchecked one.
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            line += QStringLiteral(" \"%1\" %2").arg(button->text()).arg(button->isChecked());
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            line += QStringLiteral(" \"%1\"").arg(label->text());
        if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
            line += QStringLiteral(" \"%1\" %2").arg(edit->text(), edit->inputMask());
        if (const auto *spin = qobject_cast<const QSpinBox *>(widget))
            line += QStringLiteral(" %1 %2..%3").arg(spin->value()).arg(spin->minimum()).arg(spin->maximum());
        if (const auto *combo = qobject_cast<const QComboBox *>(widget)) {
            QStringList items;
            for (int i = 0; i < combo->count(); ++i)
                items << combo->itemText(i);
            line += QStringLiteral(" %1 of %2").arg(combo->currentIndex()).arg(items.join(QLatin1Char('|')));
        }
        if (const auto *tabs = qobject_cast<const QTabWidget *>(widget))
            line += QStringLiteral(" page %1").arg(tabs->currentIndex());
        // Only table items are read. A cell that holds a widget and no item prints as empty
        // brackets, so check boxes and buttons placed in cells are not described by this part.
        if (const auto *table = qobject_cast<const QTableWidget *>(widget)) {
            line += QStringLiteral(" %1x%2").arg(table->rowCount()).arg(table->columnCount());
            for (int column = 0; column < table->columnCount(); ++column) {
                const QTableWidgetItem *header = table->horizontalHeaderItem(column);
                line +=
                    QStringLiteral(" |%1 %2").arg(header ? header->text() : QString()).arg(table->columnWidth(column));
            }
            for (int row = 0; row < table->rowCount(); ++row) {
                for (int column = 0; column < table->columnCount(); ++column) {
                    const QTableWidgetItem *item = table->item(row, column);
                    line += item ? QStringLiteral(" (%1 %2)").arg(item->text(), iconText(item->icon()))
                                 : QStringLiteral(" ()");
                }
            }
        }
        lines << line;
    }
    return lines;
}

// The window made with its steps, shown as the user first sees it (after a visit to the
// step at visitedPage, when given, which raises that step's page above the others).
QStringList designedWindow(int visitedPage = -1)
{
    // The window is a local, made with the default step building and destroyed on return; only its
    // description survives. A test can therefore build its own window afterwards without the two
    // being on screen together.
    InitialWindow window(nullptr, AppSetting::instance()->initialize());
    window.show();
    if (visitedPage >= 0) {
        auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("detail_tabview"));
        // Goes to the page and back to page 3, the one the window opens on. What is left of the
        // visit is the changed stacking order of the pages, which windowDescription shows through
        // the order of its lines.
        tabs->setCurrentIndex(visitedPage);
        tabs->setCurrentIndex(3);
    }
    return windowDescription(window);
}

// Sets only the keys given and leaves the others in the file as they are, so an empty map keeps
// the stored setting unchanged. The values reach the disk when the local QSettings is destroyed,
// thus before the caller builds a window.
void writeLastSetting(const QString &path, const QVariantMap &values)
{
    QSettings ini(path, QSettings::IniFormat);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ini.setValue(it.key(), it.value());
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test but supplies the rows for the slot of the same name, and init() and cleanup() run
// around each single row, so rows do not see one another's files.
class TestInitialWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formAsDesigned();
    void opensWithStoredSetting();
    void stepNavigation();
    void editsFlowIntoSetting_data();
    void editsFlowIntoSetting();
    void connectWaySwitchRewritesSummary();
    void stepsMadeAfterFirstFrame_data();
    void stepsMadeAfterFirstFrame();
    void stepReachedBeforeItIsMade_data();
    void stepReachedBeforeItIsMade();
    void connectWayButtonsFitTheirStyle_data();
    void connectWayButtonsFitTheirStyle();
    void proceedWritesSettingFile();
    void outOfRangeValueFallsBack_data();
    void outOfRangeValueFallsBack();
    void unusableValueRefusedOnProceed_data();
    void unusableValueRefusedOnProceed();
    void zeroedSettingIsNotUsed();
    void connectRefusesUnusableSavedValue();
    void addressTypedOverFullField();
    void closingHandsOverNothing();
    void failedLoadWarnsBeforeTheWindow();
    void connectHandsOverTickedDevices();
    void addDialogDefaultsAndStore();
    void addDialogRefusals();
    void typedNumberRefused_data();
    void typedNumberRefused();
    void unreadableListIsSaid();
    void editDialogShowsAndStoresDevice();
    void editKeepsWhatIsNotChanged_data();
    void editKeepsWhatIsNotChanged();
    void editDialogRefusesTakenName();
    void editShowsFileAsItStands();
    void unknownModelRefusedParseSpellingMatched();
    void removalQuestion();
    void removalQuestionFollowsLastRow();
    void returnPressesFocusedButton_data();
    void returnPressesFocusedButton();
    void windowsOpenInsideTheScreen_data();
    void windowsOpenInsideTheScreen();
    void screenshot();

private:
    InitialWindow *makeWindow();
    // Looks the table up in the fixture's window, so it works only after makeWindow(). Tests that
    // build a local InitialWindow have to search in that one instead.
    QTableWidget *meterTable() { return child<QTableWidget>(window.get(), "meter_table"); }
    void clickRowButton(int row, int column);

    // The working folder of the running test. It is declared before the window, so should both
    // still exist when the fixture is destroyed, the window goes first.
    std::unique_ptr<TestWorkFolder> folder;
    // The window made by makeWindow(). The fixture owns it, and the raw pointers the tests hold
    // are valid until the next makeWindow() or cleanup().
    std::unique_ptr<InitialWindow> window;
};

void TestInitialWindow::initTestCase()
{
    // Registers the list under the written-out spelling as well as declaring it above, because a
    // signal spy looks up an argument's type by the name in the signal's signature, where an alias
    // of this file is unknown. A spelling that differs from that signature would leave the
    // recorded argument unusable.
    qRegisterMetaType<DeviceList>("QVector<QPair<QString,IniSetting> >");
    applyApplicationStyle();
}

void TestInitialWindow::init()
{
    // Runs before every test and every data row, so whatever a row writes to the stored setting or
    // the device list is gone for the next one. If the check on activate() fails, Qt Test skips
    // the test itself instead of running it against some other folder.
    folder = std::make_unique<TestWorkFolder>();
    QVERIFY(folder->activate());
}

void TestInitialWindow::cleanup()
{
    // The window goes first, while the folder it was loaded from still exists. The dialogs follow
    // and the folder is last; removing it earlier would leave live windows whose files are gone.
    window.reset();
    // Dialogs and refusal windows that a test leaves behind would be found by visibleTopLevels()
    // in the next test. They are marked with deleteLater() and not deleted on the spot, because
    // deleting one could also destroy another that is still ahead in this list.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<NewMeter *>(w) || qobject_cast<UpdateMeter *>(w)
            || qobject_cast<InvalidDeviceWarningWindow *>(w))
            w->deleteLater();
    }
    // No event loop runs between two tests, so the deletions asked for above would stay pending.
    // Sending the deferred deletes by hand carries them out now, before the folder is removed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    folder.reset();
}

// Loads the setting anew and hands the result of that load to the window. Calling it again builds
// and assigns a second window, and the assignment destroys the first, so pointers into the earlier
// window, its table and its cell widgets must not be used afterwards.
InitialWindow *TestInitialWindow::makeWindow()
{
    window = std::make_unique<InitialWindow>(nullptr, AppSetting::instance()->initialize());
    window->show();
    return window.get();
}

// In the device table column 2 holds Remove and column 3 holds Update; rows count from 0. A failed
// check leaves only this helper, not the test that called it, so the test runs on, already marked
// as failed, and may then stop on a missing dialog.
void TestInitialWindow::clickRowButton(int row, int column)
{
    auto *button = qobject_cast<QPushButton *>(meterTable()->cellWidget(row, column));
    QVERIFY(button);
    button->click();
}

void TestInitialWindow::formAsDesigned()
{
    InitialWindow *w = makeWindow();
    QCOMPARE(w->objectName(), QStringLiteral("InitialWindow"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Quorvane 2"));
    QCOMPARE(w->size(), QSize(592, 500));
    QVERIFY(!w->windowIcon().isNull());

    auto *tabs = child<QTabWidget>(w, "detail_tabview");
    // The four pages are addressed by index all through the tests: 0 Model, 1 Connection, 2
    // Setting, 3 Customize. The window opens on 3, so controls of the other pages exist but are
    // not visible until their step is chosen.
    QCOMPARE(tabs->count(), 4);
    QCOMPARE(tabs->currentIndex(), 3);
    QCOMPARE(tabs->geometry(), QRect(150, 0, 441, 500));
    QStringList titles;
    for (int i = 0; i < 4; ++i)
        titles << tabs->tabText(i);
    QCOMPARE(titles, (QStringList{"Model", "Connection", "Setting", "Customize"}));

    // One row for each button: object name, place and caption. A place is relative to the button's
    // parent, so the step buttons at x = 0 count from the window's left edge, while buttons that
    // lie on a page count from that page.
    const struct
    {
        const char *name;
        QRect geometry;
        const char *text;
    } buttons[] = {
        {"model_button", {0, 0, 150, 40}, "Model"},          {"connection_button", {0, 80, 150, 40}, "Connection"},
        {"setting_button", {0, 160, 150, 40}, "Setting"},    {"proceed_button", {0, 460, 150, 40}, "Proceed"},
        {"add_meter", {310, 340, 111, 41}, "Add Meter"},     {"multi_connection", {310, 400, 111, 41}, "Connect"},
        {"manual_button", {130, 60, 100, 30}, "To Setting"},
    };
    for (const auto &b : buttons) {
        auto *button = child<QPushButton>(w, b.name);
        // The missing button is reported by name here. Without this check the comparison in the
        // next line would call through a null pointer.
        QVERIFY2(button, b.name);
        QCOMPARE(button->geometry(), b.geometry);
        QCOMPARE(button->text(), QString::fromLatin1(b.text));
    }
    QCOMPARE(child<QPushButton>(w, "proceed_button")->font().pointSize(), 11);
    QCOMPARE(child<QPushButton>(w, "proceed_button")->cursor().shape(), Qt::PointingHandCursor);

    // The scan and the customize step button are not offered.
    QVERIFY(!child<QPushButton>(w, "scan_button")->isVisible());
    QVERIFY(!child<QPushButton>(w, "scan_button")->isEnabled());
    // isHidden() reports a widget that was itself hidden. isVisible() is also false for a control
    // on a page that is not current, so it would pass here even if the table had been offered on
    // its page.
    QVERIFY(child<QTableWidget>(w, "scan_table")->isHidden());
    QVERIFY(child<QPushButton>(w, "customize_button")->isHidden());

    // The table offers two models, at rows 0 and 1, and the row number is the model number stored
    // in the setting. A saved device can hold number 2 (OVRIDCEV), which has no row in this table.
    auto *models = child<QTableWidget>(w, "model_table");
    QCOMPARE(models->rowCount(), 2);
    QCOMPARE(models->columnCount(), 3);
    QCOMPARE(models->horizontalHeaderItem(0)->text(), QStringLiteral("Selected"));
    QCOMPARE(models->horizontalHeaderItem(2)->text(), QStringLiteral("Image"));
    QCOMPARE(models->columnWidth(1), 160);
    QCOMPARE(models->rowHeight(1), 60);
    QCOMPARE(models->item(0, 1)->text(), QStringLiteral("VantrelX-V3"));
    QCOMPARE(models->item(1, 1)->text(), QStringLiteral("VantrelM-V4"));
    QVERIFY(!models->item(1, 2)->icon().isNull());
    QCOMPARE(models->editTriggers(), QAbstractItemView::NoEditTriggers);

    // The last entry, index 7, is 115200. For the speed the setting stores the number shown, while
    // for the parity it stores the index, so the order of the parity entries is part of the file
    // format: index 0 is None 1 and index 3 is Even.
    auto *baud = child<QComboBox>(w, "baud_combo");
    QCOMPARE(baud->count(), 8);
    QCOMPARE(baud->itemText(7), QStringLiteral("115200"));
    auto *parity = child<QComboBox>(w, "parity_combo");
    QCOMPARE(parity->itemText(0), QStringLiteral("None 1"));
    QCOMPARE(parity->itemText(3), QStringLiteral("Even"));
    QCOMPARE(child<QSpinBox>(w, "port_spin")->maximum(), 65535);
    QCOMPARE(child<QSpinBox>(w, "com_spin")->maximum(), 999);
    QCOMPARE(child<QLineEdit>(w, "ip_edit")->inputMask(), QStringLiteral("999.999.999.999;_"));
    QCOMPARE(child<QLineEdit>(w, "timeout_edit")->toolTip(), QStringLiteral("Range: 1000 ~ 30000"));
    QCOMPARE(child<QLineEdit>(w, "scanrate_edit")->toolTip(), QStringLiteral("Range: 2000 ~ 30000"));
}

void TestInitialWindow::opensWithStoredSetting()
{
    // The sample "setting.ini": VantrelX over Modbus TCP to 192.168.1.254, unit 1, port 502, time-out 1000 ms.
    InitialWindow *w = makeWindow();
    auto *models = child<QTableWidget>(w, "model_table");
    // The choice is shown by an icon in column 0, so exactly the row of the chosen model has one.
    // The row at index 1 is checked as empty to catch a mark left on both.
    QVERIFY(!models->item(0, 0)->icon().isNull());
    QVERIFY(models->item(1, 0)->icon().isNull());
    QCOMPARE(child<QLabel>(w, "model_label")->text(), QStringLiteral("VantrelX-V3"));
    auto *tcp = child<QRadioButton>(w, "tcp_rbutton");
    QVERIFY(tcp->isChecked());
    // The chosen way is drawn larger and in red, the other smaller and in black. The style sheet
    // texts are compared literally, so a change of wording or spacing in the window's code has to
    // be made here as well.
    QCOMPARE(tcp->styleSheet(), QStringLiteral("QRadioButton{font-family:Segoe UI;font-size:14px;color:red}"));
    QCOMPARE(child<QRadioButton>(w, "rtu_rbutton")->styleSheet(),
             QStringLiteral("QRadioButton{font-family:Segoe UI;font-size:12px;color:black}"));
    QCOMPARE(child<QLabel>(w, "connection_label")->text(), QStringLiteral("Modbus TCP"));
    QCOMPARE(child<QLabel>(w, "setting_label_1")->text(), QStringLiteral("IP:192.168.1.254"));
    QCOMPARE(child<QLabel>(w, "setting_label_2")->text(), QStringLiteral("Unit:1"));
    QCOMPARE(child<QLabel>(w, "setting_label_3")->text(), QStringLiteral("Port:502"));
    // The summary has four lines, but TCP needs only three of them (address, unit and port). The
    // fourth is emptied and does not keep a leftover value from the serial summary.
    QCOMPARE(child<QLabel>(w, "setting_label_4")->text(), QString());
    QCOMPARE(child<QLineEdit>(w, "ip_edit")->text(), QStringLiteral("192.168.1.254"));
    QCOMPARE(child<QLineEdit>(w, "timeout_edit")->text(), QStringLiteral("1000"));
    QCOMPARE(child<QComboBox>(w, "baud_combo")->currentText(), QStringLiteral("9600"));
    // The Setting page is not on screen at this point, so the frames are checked with isHidden(),
    // which tells which of the two was put away without needing the page to be shown.
    auto *tcpFrame = child<QWidget>(w, "tcp_frame");
    QVERIFY(!tcpFrame->isHidden());
    QCOMPARE(tcpFrame->geometry(), QRect(0, 80, 390, 120));
    QVERIFY(child<QWidget>(w, "rtu_frame")->isHidden());
    // Filling the controls changed nothing.
    QCOMPARE(w->currentSetting(), AppSetting::instance()->lastSetting());
}

void TestInitialWindow::stepNavigation()
{
    InitialWindow *w = makeWindow();
    auto *tabs = child<QTabWidget>(w, "detail_tabview");
    child<QPushButton>(w, "model_button")->click();
    QCOMPARE(tabs->currentIndex(), 0);
    child<QPushButton>(w, "setting_button")->click();
    QCOMPARE(tabs->currentIndex(), 2);
    child<QPushButton>(w, "connection_button")->click();
    QCOMPARE(tabs->currentIndex(), 1);
    // This button lies on the Connection page, which is current after the click before it, and
    // leads on to page 2, the same page as the Setting step button.
    child<QPushButton>(w, "manual_button")->click();
    QCOMPARE(tabs->currentIndex(), 2);

    // A double click on a model row chooses it and goes on to the connection step.
    child<QPushButton>(w, "model_button")->click();
    auto *models = child<QTableWidget>(w, "model_table");
    // The rectangle from visualItemRect() is in coordinates of the table's viewport, so the mouse
    // events have to go to viewport(). Sent to the table itself, they would be off by the header
    // and the frame.
    const QRect cell = models->visualItemRect(models->item(1, 1));
    QTest::mouseClick(models->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(models->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(tabs->currentIndex(), 1);
    // The double-clicked row 1 becomes model number 1, and the mark moves along with it: row 0
    // loses its icon and row 1 gains one.
    QCOMPARE(w->currentSetting().commonSetting.meterModel, 1);
    QVERIFY(models->item(0, 0)->icon().isNull());
    QVERIFY(!models->item(1, 0)->icon().isNull());
    QCOMPARE(child<QLabel>(w, "model_label")->text(), QStringLiteral("VantrelM-V4"));
}

void TestInitialWindow::editsFlowIntoSetting_data()
{
    // The four columns after the typed text hold the complete expected state and not only the
    // edited value. A row for the time-out thus also proves that scan rate, address and the first
    // summary line stayed as they were.
    QTest::addColumn<QString>("edit"); // object name of the line edit typed into
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("scanRate");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("label1");

    QTest::newRow("timeout") << "timeout_edit"
                             << "2500" << 2500 << 2000 << "192.168.1.254"
                             << "IP:192.168.1.254";
    // 5 lies far below the lower limit of 1000 named in the field's tool tip. Typing is taken over
    // as it comes, without a range check or a correction, so the setting holds 5 as well.
    QTest::newRow("timeout below range is kept") << "timeout_edit"
                                                 << "5" << 5 << 2000 << "192.168.1.254"
                                                 << "IP:192.168.1.254";
    QTest::newRow("cleared timeout is 0") << "timeout_edit"
                                          << "" << 0 << 2000 << "192.168.1.254"
                                          << "IP:192.168.1.254";
    QTest::newRow("scan rate") << "scanrate_edit"
                               << "4000" << 1000 << 4000 << "192.168.1.254"
                               << "IP:192.168.1.254";
    QTest::newRow("ip with leading zeros") << "ip_edit"
                                           << "192000002010" << 1000 << 2000 << "192.0.2.10"
                                           << "IP:192.0.2.10";
    QTest::newRow("ip typed with dots") << "ip_edit"
                                        << "127.0.0.1" << 1000 << 2000 << "127.0.0.1"
                                        << "IP:127.0.0.1";
}

void TestInitialWindow::editsFlowIntoSetting()
{
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    InitialWindow *w = makeWindow();
    auto *line = w->findChild<QLineEdit *>(edit);
    QVERIFY(line);
    line->setFocus();
    // The old text is removed by a key press and not by typing over it, so the row that types
    // nothing still clears its field.
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Delete);
    // Deleting under the mask leaves blank places and not a shorter text. The cursor is moved in
    // front of the first group, so the digits are filled in from the left.
    if (edit == QLatin1String("ip_edit"))
        line->home(false);
    QTest::keyClicks(line, typed);

    const IniSetting s = w->currentSetting();
    // QTEST compares with the data column of the given name and wants the same type on both sides,
    // hence the casts to the int that these columns hold.
    QTEST(int(s.modbusCommonSetting.timeout), "timeout");
    QTEST(int(s.modbusCommonSetting.scanRate), "scanRate");
    QTEST(s.modbusTCPSetting.ipAddress, "ip");
    QTEST(child<QLabel>(w, "setting_label_1")->text(), "label1");
}

void TestInitialWindow::connectWaySwitchRewritesSummary()
{
    InitialWindow *w = makeWindow();
    // Setting the spin box from code goes the same way as a user's change: the setting and the
    // visible summary line follow at once, with no step in between.
    child<QSpinBox>(w, "unit_spin")->setValue(9);
    QCOMPARE(w->currentSetting().modbusTCPSetting.unitId, 9);
    QCOMPARE(child<QLabel>(w, "setting_label_2")->text(), QStringLiteral("Unit:9"));
    // An RTU value changed while TCP is chosen is stored but not summarised.
    child<QSpinBox>(w, "com_spin")->setValue(4);
    QCOMPARE(w->currentSetting().modbusRTUSetting.comNum, 4);
    QCOMPARE(child<QLabel>(w, "setting_label_1")->text(), QStringLiteral("IP:192.168.1.254"));

    // Choosing the serial way stores 0 as the connect way; TCP is 1. From here on the summary is
    // written from the serial values, and the COM number 4 set while TCP was chosen now appears.
    child<QRadioButton>(w, "rtu_rbutton")->click();
    QCOMPARE(w->currentSetting().commonSetting.connectWay, 0);
    QCOMPARE(child<QLabel>(w, "connection_label")->text(), QStringLiteral("Modbus RTU"));
    QCOMPARE(child<QRadioButton>(w, "rtu_rbutton")->styleSheet(),
             QStringLiteral("QRadioButton{font-family:Segoe UI;font-size:14px;color:red}"));
    QCOMPARE(child<QRadioButton>(w, "tcp_rbutton")->styleSheet(),
             QStringLiteral("QRadioButton{font-family:Segoe UI;font-size:12px;color:black}"));
    QCOMPARE(child<QLabel>(w, "setting_label_1")->text(), QStringLiteral("Com:4"));
    QCOMPARE(child<QLabel>(w, "setting_label_2")->text(), QStringLiteral("Slave:1"));
    QCOMPARE(child<QLabel>(w, "setting_label_3")->text(), QStringLiteral("BaudRate:9600"));
    QCOMPARE(child<QLabel>(w, "setting_label_4")->text(), QStringLiteral("Parity:None 1"));
    QCOMPARE(child<QWidget>(w, "rtu_frame")->geometry(), QRect(0, 80, 390, 160));
    QVERIFY(child<QWidget>(w, "tcp_frame")->isHidden());

    // Index 7 stores the speed 115200 itself, whereas index 3 of the parity list is stored as 3. A
    // new entry put in the middle of the parity list would change the meaning of saved files.
    child<QComboBox>(w, "baud_combo")->setCurrentIndex(7);
    child<QComboBox>(w, "parity_combo")->setCurrentIndex(3);
    QCOMPARE(w->currentSetting().modbusRTUSetting.baudRate, 115200);
    QCOMPARE(w->currentSetting().modbusRTUSetting.parity, 3);
    QCOMPARE(child<QLabel>(w, "setting_label_3")->text(), QStringLiteral("BaudRate:115200"));
    QCOMPARE(child<QLabel>(w, "setting_label_4")->text(), QStringLiteral("Parity:Even"));

    // Switching back has to bring up the unit 9 set at the start and leave the speed at 115200.
    // Both groups of values live side by side in the setting, and a switch changes only which of
    // them is used and shown.
    child<QRadioButton>(w, "tcp_rbutton")->click();
    QCOMPARE(child<QLabel>(w, "setting_label_2")->text(), QStringLiteral("Unit:9"));
    QCOMPARE(child<QLabel>(w, "setting_label_4")->text(), QString());
    QCOMPARE(w->currentSetting().modbusTCPSetting.unitId, 9);
    QCOMPARE(w->currentSetting().modbusRTUSetting.baudRate, 115200);
}

// On the program's start the steps not on screen are made after the window's first frame:
// the summary beside the step buttons reads as it does with the steps made, and once they
// are made, without the user doing anything, the window is the one made at once.
void TestInitialWindow::stepsMadeAfterFirstFrame_data()
{
    // The map holds only the keys that differ from the sample file; writeLastSetting() puts them
    // on top of it. Both windows of the test read the same file, so a row needs no expected values
    // of its own.
    QTest::addColumn<QVariantMap>("stored");
    QTest::newRow("sample: VantrelX over TCP") << QVariantMap();
    QTest::newRow("VantrelM over RTU") << QVariantMap{
        {"CommonSetting/ConnectWay", 0},       {"CommonSetting/MeterModel", 1},      {"ModbusRTUSetting/ComNum", 7},
        {"ModbusRTUSetting/SlaveAddress", 12}, {"ModbusRTUSetting/BaudRate", 38400}, {"ModbusRTUSetting/Parity", 2}};
    QTest::newRow("TCP, address with leading zeros") << QVariantMap{{"ModbusTCPSetting/IpAddress", "010.001.000.020"},
                                                                    {"ModbusTCPSetting/UnitId", 250},
                                                                    {"ModbusTCPSetting/PortNum", 65535}};
    // Speed 1234 is not on the list and parity 9 has no entry, so both fall back, to 9600 and to
    // index 0. The row makes sure that a window whose steps come later falls back in the same way
    // as one that has them from the start.
    QTest::newRow("values out of range") << QVariantMap{{"CommonSetting/ConnectWay", 0},
                                                        {"CommonSetting/MeterModel", 3},
                                                        {"ModbusRTUSetting/BaudRate", 1234},
                                                        {"ModbusRTUSetting/Parity", 9}};
}

void TestInitialWindow::stepsMadeAfterFirstFrame()
{
    QFETCH(QVariantMap, stored);
    QVERIFY(folder->writeFile(QStringLiteral("settings.json"), threeDevices));
    writeLastSetting(folder->filePath(QStringLiteral("User/setting.ini")), stored);
    // The reference is made first and from the same files. Writing the setting or the device list
    // after this line would give the two windows different content.
    const QStringList designed = designedWindow();

    InitialWindow w(nullptr, AppSetting::instance()->initialize(), InitialWindow::StepBuild::AfterFirstPaint);
    // Uses findChild() directly because the controls are meant to be absent, where child() would
    // print a warning. These two checks prove that the window really started without its steps;
    // otherwise the comparison at the end would show nothing.
    QVERIFY(!w.findChild<QTableWidget *>(QStringLiteral("model_table")));
    QVERIFY(!w.findChild<QSpinBox *>(QStringLiteral("port_spin")));
    const QStringList summary = {"model_label",     "connection_label", "setting_label_1",
                                 "setting_label_2", "setting_label_3",  "setting_label_4"};
    for (const QString &name : summary) {
        // Picks the label's line out of the reference. The space after the name keeps a longer
        // name with the same beginning from matching, and value(0) gives an empty text when there
        // is no such line, so the check fails with a message and not with an index error. A
        // label's text ends its line, hence endsWith().
        const QString line = designed.filter(QStringLiteral("QLabel %1 ").arg(name)).value(0);
        QVERIFY2(line.endsWith(QStringLiteral(" \"%1\"").arg(w.findChild<QLabel *>(name)->text())), qPrintable(line));
    }
    // The setting has to be complete before the steps exist, because Proceed can be pressed that
    // early. It is compared with that of a window made at once.
    QCOMPARE(w.currentSetting(), InitialWindow(nullptr, AppSetting::instance()->initialize()).currentSetting());

    w.show();
    // Runs the event loop until the model table exists, for five seconds at most. Its appearance
    // is taken as the sign that all steps are made, and the next line then compares the complete
    // window.
    QTRY_VERIFY_WITH_TIMEOUT(w.findChild<QTableWidget *>(QStringLiteral("model_table")), 5000);
    QCOMPARE(windowDescription(w), designed);
}

// A step the user reaches before it is made is made first and shows its controls.
void TestInitialWindow::stepReachedBeforeItIsMade_data()
{
    // The way is a word that the test turns into an action. The page is the one that action has to
    // lead to, and the last column names a control that exists only once that page is made.
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("shownControl");
    QTest::newRow("step button") << "button" << 0 << "model_table";
    QTest::newRow("tab") << "tab" << 2 << "timeout_edit";
    QTest::newRow("keyboard") << "keyboard" << 0 << "model_table";
}

void TestInitialWindow::stepReachedBeforeItIsMade()
{
    QFETCH(QString, way);
    QFETCH(int, page);
    QFETCH(QString, shownControl);
    // The reference visits the same page, so that its pages end up stacked in the same order. With
    // designedWindow() and no visit the two lists would differ in order alone.
    const QStringList designed = designedWindow(page);
    InitialWindow w(nullptr, AppSetting::instance()->initialize(), InitialWindow::StepBuild::AfterFirstPaint);
    // There is deliberately no wait between showing the window and changing the step. A wait would
    // let the first frame be painted and the steps be made, and the test would no longer cover a
    // step reached too early.
    w.show();
    auto *tabs = child<QTabWidget>(&w, "detail_tabview");
    if (way == QLatin1String("button")) {
        child<QPushButton>(&w, "model_button")->click();
    } else if (way == QLatin1String("tab")) {
        QTabBar *bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    } else {
        // Ctrl+Tab goes from the last step to the first.
        QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
    }
    QCOMPARE(tabs->currentIndex(), page);
    auto *control = w.findChild<QWidget *>(shownControl);
    QVERIFY(control);
    QVERIFY(control->isVisible());
    // Returns to the page that designedWindow() also ends on. The description records the current
    // page and which controls are shown, so the two windows have to stand at the same step.
    tabs->setCurrentIndex(3);
    QCOMPARE(windowDescription(w), designed);
}

// A button whose style changes while it is off screen is sized to its contents when it is
// next shown; one on screen at once. The other button keeps the form's size until its own
// style changes.
void TestInitialWindow::connectWayButtonsFitTheirStyle_data()
{
    QTest::addColumn<bool>("switchBeforeShown");
    QTest::addColumn<bool>("switchOnScreen");
    QTest::newRow("opened as stored") << false << false;
    QTest::newRow("switched on screen") << false << true;
    QTest::newRow("switched before shown") << true << false;
}

void TestInitialWindow::connectWayButtonsFitTheirStyle()
{
    QFETCH(bool, switchBeforeShown);
    QFETCH(bool, switchOnScreen);
    // makeWindow() is not used because it shows the window at once, while one of the rows has to
    // switch the connection way before that.
    window = std::make_unique<InitialWindow>(nullptr, AppSetting::instance()->initialize());
    InitialWindow *w = window.get();
    auto *rtu = child<QRadioButton>(w, "rtu_rbutton");
    auto *tcp = child<QRadioButton>(w, "tcp_rbutton");
    if (switchBeforeShown)
        rtu->click();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The window opens on the Customize page, so the radio button is off screen here and a style
    // change made so far has not yet resized it. The click in the next line brings up its page.
    QVERIFY(!rtu->isVisible());
    child<QPushButton>(w, "connection_button")->click();
    QVERIFY(rtu->isVisible());
    if (switchOnScreen)
        rtu->click();

    const bool switched = switchBeforeShown || switchOnScreen;
    // TCP is the stored way, so its button is styled when the window opens and fits its contents
    // in every row. The serial button keeps the form's 100 by 20 until a switch gives it another
    // style.
    QCOMPARE(tcp->size(), tcp->sizeHint());
    QCOMPARE(rtu->size(), switched ? rtu->sizeHint() : QSize(100, 20));
    // Guards the checks above: were both hints equal, the sizes could match by chance, even with
    // the two buttons mixed up.
    QVERIFY(tcp->sizeHint() != rtu->sizeHint());
}

void TestInitialWindow::proceedWritesSettingFile()
{
    InitialWindow *w = makeWindow();
    QSignalSpy single(w, &InitialWindow::singleMeterConnectionReady);
    QSignalSpy multiple(w, &InitialWindow::multipleMeterConnectionReady);
    child<QRadioButton>(w, "rtu_rbutton")->click();
    child<QSpinBox>(w, "com_spin")->setValue(6);
    child<QSpinBox>(w, "slave_spin")->setValue(17);
    child<QComboBox>(w, "parity_combo")->setCurrentIndex(2);
    const IniSetting expected = w->currentSetting();

    // exec() does not return until the window is closed, so the click is queued first and is
    // carried out by the loop that exec() runs. Placed after exec(), it would not be reached.
    QTimer::singleShot(0, w, [w] { child<QPushButton>(w, "proceed_button")->click(); });
    QVERIFY(w->exec());
    QVERIFY(w->result());
    QVERIFY(!w->isVisible());
    QCOMPARE(single.count(), 1);
    QCOMPARE(multiple.count(), 0);
    // Proceed hands over exactly what the window held before the click, through the shared setting
    // object. The file is read separately below, since the two could differ.
    QCOMPARE(AppSetting::instance()->lastSetting(), expected);

    QSettings ini(folder->filePath(QStringLiteral("User/setting.ini")), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("CommonSetting/ConnectWay")).toInt(), 0);
    QCOMPARE(ini.value(QStringLiteral("ModbusRTUSetting/ComNum")).toInt(), 6);
    QCOMPARE(ini.value(QStringLiteral("ModbusRTUSetting/SlaveAddress")).toInt(), 17);
    QCOMPARE(ini.value(QStringLiteral("ModbusRTUSetting/Parity")).toInt(), 2);
    // The serial way is used, yet the address of the other way is still written as it was. Proceed
    // saves the whole setting, so a later switch back to TCP finds its values.
    QCOMPARE(ini.value(QStringLiteral("ModbusTCPSetting/IpAddress")).toString(), QStringLiteral("192.168.1.254"));
    QCOMPARE(ini.value(QStringLiteral("CustomizeSetting/SettingFile")).toString(), QStringLiteral("Customize.json"));
}

void TestInitialWindow::outOfRangeValueFallsBack_data()
{
    // The fallback is the number expected in the file as well as in the setting handed over.
    // Control and shown text tell where the window displays it; for the radio button the text is
    // checked or unchecked.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("fallback");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("shown");
    // The sample file uses way 1, so a fallback to 0 is a visible change and cannot be mistaken
    // for the value left in place. A number above the range and one below it end in the same
    // default.
    QTest::newRow("connect way 7") << "CommonSetting/ConnectWay"
                                   << "7" << 0 << "rtu_rbutton"
                                   << "checked";
    QTest::newRow("connect way -1") << "CommonSetting/ConnectWay"
                                    << "-1" << 0 << "connection_label"
                                    << "Modbus RTU";
    // Models differ from the other keys: a number outside the range becomes 3, not the first
    // entry, so an unknown model does not silently turn into the model at index 0.
    QTest::newRow("model 9") << "CommonSetting/MeterModel"
                             << "9" << 3 << "model_label"
                             << "";
    QTest::newRow("model -1") << "CommonSetting/MeterModel"
                              << "-1" << 3 << "model_label"
                              << "";
    QTest::newRow("baud 0") << "ModbusRTUSetting/BaudRate"
                            << "0" << 9600 << "baud_combo"
                            << "9600";
    QTest::newRow("baud 12345") << "ModbusRTUSetting/BaudRate"
                                << "12345" << 9600 << "baud_combo"
                                << "9600";
    QTest::newRow("parity 9") << "ModbusRTUSetting/Parity"
                              << "9" << 0 << "parity_combo"
                              << "None 1";
    QTest::newRow("parity -2") << "ModbusRTUSetting/Parity"
                               << "-2" << 0 << "parity_combo"
                               << "None 1";
    QTest::newRow("slave 300") << "ModbusRTUSetting/SlaveAddress"
                               << "300" << 1 << "slave_spin"
                               << "1";
    QTest::newRow("unit 0") << "ModbusTCPSetting/UnitId"
                            << "0" << 1 << "unit_spin"
                            << "1";
    QTest::newRow("timeout -5") << "ModbusCommonSetting/Timeout"
                                << "-5" << 1000 << "timeout_edit"
                                << "1000";
    QTest::newRow("timeout 0") << "ModbusCommonSetting/Timeout"
                               << "0" << 1000 << "timeout_edit"
                               << "1000";
    QTest::newRow("timeout absent") << "ModbusCommonSetting/Timeout"
                                    << "" << 1000 << "timeout_edit"
                                    << "1000";
}

// A stored value the window cannot show falls back to one default, which the window
// shows, Proceed connects with and writes back.
void TestInitialWindow::outOfRangeValueFallsBack()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(int, fallback);
    QFETCH(QString, control);
    QFETCH(QString, shown);
    const QString path = folder->filePath(QStringLiteral("User/setting.ini"));
    {
        // The inner block ends the life of this QSettings object and thereby writes the file.
        // Without the block the window built next could still read the old value.
        QSettings ini(path, QSettings::IniFormat);
        // A row with no stored text stands for a missing key. The key is removed, which is a
        // different case from a key that is there with an empty value.
        if (stored.isEmpty())
            ini.remove(key);
        else
            ini.setValue(key, stored);
    }
    InitialWindow *w = makeWindow();
    // The control is looked up as a plain widget, because its kind differs from row to row. The
    // casts that follow pick the way to read it, and a kind not listed there would leave the text
    // empty.
    QWidget *shownBy = child<QWidget>(w, control.toLatin1().constData());
    QVERIFY(shownBy);
    QString text;
    if (auto *combo = qobject_cast<QComboBox *>(shownBy))
        text = combo->currentText();
    else if (auto *spin = qobject_cast<QSpinBox *>(shownBy))
        text = QString::number(spin->value());
    else if (auto *button = qobject_cast<QRadioButton *>(shownBy))
        text = button->isChecked() ? "checked" : "unchecked";
    else if (auto *label = qobject_cast<QLabel *>(shownBy))
        text = label->text();
    else if (auto *edit = qobject_cast<QLineEdit *>(shownBy))
        text = edit->text();
    QCOMPARE(text, shown);

    QTimer::singleShot(0, w, [w] { child<QPushButton>(w, "proceed_button")->click(); });
    QVERIFY(w->exec());
    // The connection is made with the setting handed over, and the file gets the same.
    const IniSetting handedOver = AppSetting::instance()->lastSetting();
    QCOMPARE(handedOver, w->currentSetting());
    QSettings ini(path, QSettings::IniFormat);
    QCOMPARE(ini.value(key).toInt(), fallback);
    // Gives the value handed over under the same name as the key in the file. value() returns 0
    // for a key that is not listed, which would match a row whose fallback is 0, so a new row
    // needs its key added here.
    const QMap<QString, int> fields{{"CommonSetting/ConnectWay", handedOver.commonSetting.connectWay},
                                    {"CommonSetting/MeterModel", handedOver.commonSetting.meterModel},
                                    {"ModbusRTUSetting/BaudRate", handedOver.modbusRTUSetting.baudRate},
                                    {"ModbusRTUSetting/Parity", handedOver.modbusRTUSetting.parity},
                                    {"ModbusRTUSetting/ComNum", handedOver.modbusRTUSetting.comNum},
                                    {"ModbusRTUSetting/SlaveAddress", handedOver.modbusRTUSetting.slaveAddress},
                                    {"ModbusTCPSetting/UnitId", handedOver.modbusTCPSetting.unitId},
                                    {"ModbusTCPSetting/PortNum", handedOver.modbusTCPSetting.portNum},
                                    {"ModbusCommonSetting/Timeout", handedOver.modbusCommonSetting.timeout}};
    QCOMPARE(fields.value(key), fallback);
}

void TestInitialWindow::unusableValueRefusedOnProceed_data()
{
    // The connect way is part of each row because the limits are checked for the way in use: a COM
    // number matters with 0 and a port with 1. The scan rate counts for both, so it has one row
    // with each.
    QTest::addColumn<int>("connectWay");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("warning");
    QTest::newRow("scan rate 0") << 1 << "ModbusCommonSetting/ScanRate"
                                 << "0"
                                 << "scanrate_edit"
                                 << "Scan Rate : 0 is out of range! Range : 2000~30000";
    QTest::newRow("scan rate 40000") << 0 << "ModbusCommonSetting/ScanRate"
                                     << "40000"
                                     << "scanrate_edit"
                                     << "Scan Rate : 40000 is out of range! Range : 2000~30000";
    QTest::newRow("com 0") << 0 << "ModbusRTUSetting/ComNum"
                           << "0"
                           << "com_spin"
                           << "Com Number : 0 is out of range! Range : 1~999";
    QTest::newRow("com 5000") << 0 << "ModbusRTUSetting/ComNum"
                              << "5000"
                              << "com_spin"
                              << "Com Number : 5000 is out of range! Range : 1~999";
    QTest::newRow("port 70000") << 1 << "ModbusTCPSetting/PortNum"
                                << "70000"
                                << "port_spin"
                                << "Port Number : 70000 is out of range! Range : 1~65535";
    QTest::newRow("port absent") << 1 << "ModbusTCPSetting/PortNum"
                                 << ""
                                 << "port_spin"
                                 << "Port Number : 0 is out of range! Range : 1~65535";
}

// A stored scan rate or port outside its range is shown as it stands and Proceed refuses
// it with its reason: nothing is connected or written, and no other value is put in its place.
void TestInitialWindow::unusableValueRefusedOnProceed()
{
    QFETCH(int, connectWay);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, control);
    QFETCH(QString, warning);
    const QString path = folder->filePath(QStringLiteral("User/setting.ini"));
    {
        QSettings ini(path, QSettings::IniFormat);
        ini.setValue(QStringLiteral("CommonSetting/ConnectWay"), connectWay);
        if (stored.isEmpty())
            ini.remove(key);
        else
            ini.setValue(key, stored);
    }
    // The bytes are taken after the altered file is closed and before the window is built. The
    // comparison at the end thus covers anything the window might write while opening, not only
    // what Proceed might write.
    const QByteArray before = readAll(path);
    InitialWindow *w = makeWindow();
    QSignalSpy single(w, &InitialWindow::singleMeterConnectionReady);
    QWidget *field = child<QWidget>(w, control.toLatin1().constData());
    // text() is read and not value(), because the displayed text is what matters. The port box has
    // 65535 as its maximum, and still a stored 70000 has to appear as 70000 and not be pulled down
    // to the limit.
    const QString shown = qobject_cast<QSpinBox *>(field) ? qobject_cast<QSpinBox *>(field)->text()
                                                          : qobject_cast<QLineEdit *>(field)->text();
    QCOMPARE(shown, stored.isEmpty() ? QStringLiteral("0") : stored);
    QCOMPARE(pressAndReadWarning(child<QPushButton>(w, "proceed_button")), warning);
    QCOMPARE(single.count(), 0);
    QVERIFY(w->isVisible());
    // The refusal also turns to page 2, the Setting step, where the refused field is, although the
    // window stood on the Customize page when Proceed was pressed.
    QCOMPARE(child<QTabWidget>(w, "detail_tabview")->currentIndex(), 2);
    QCOMPARE(readAll(path), before);
}

// Started outside a working folder, the window holds a zeroed setting: Proceed connects
// with none of it, neither a scan rate of 0 nor COM 1 in place of COM 0.
void TestInitialWindow::zeroedSettingIsNotUsed()
{
    QTemporaryDir empty;
    // As at the program's start, when no load came before: the setting stays all zeros.
    AppSetting::instance()->setLastSetting(IniSetting());
    const ReturnMsg load = AppSetting::instance()->initializeAt(empty.path());
    QCOMPARE(load.code, 1);
    InitialWindow w(nullptr, load);
    w.show();
    QSignalSpy single(&w, &InitialWindow::singleMeterConnectionReady);
    auto *proceed = child<QPushButton>(&w, "proceed_button");
    // The scan rate is checked before the COM number, so the first press names only the scan rate.
    // Once 2000 is typed, the same press gets as far as the COM number; the zeroed connect way is
    // 0, so no port is asked for.
    QCOMPARE(pressAndReadWarning(proceed), QStringLiteral("Scan Rate : 0 is out of range! Range : 2000~30000"));
    auto *scanRate = child<QLineEdit>(&w, "scanrate_edit");
    scanRate->setFocus();
    scanRate->selectAll();
    QTest::keyClicks(scanRate, QStringLiteral("2000"));
    QCOMPARE(child<QSpinBox>(&w, "com_spin")->text(), QStringLiteral("0"));
    QCOMPARE(pressAndReadWarning(proceed), QStringLiteral("Com Number : 0 is out of range! Range : 1~999"));
    QCOMPARE(single.count(), 0);
    // The two refusals must not have altered the setting. The box still holds 0 and was not moved
    // up to 1, the lowest COM number accepted.
    QCOMPARE(w.currentSetting().modbusRTUSetting.comNum, 0);
}

// A ticked saved device with a scan rate or port outside its range is named with the
// reason, and nothing is connected.
void TestInitialWindow::connectRefusesUnusableSavedValue()
{
    QJsonArray devices = QJsonDocument::fromJson(threeDevices).array();
    // toObject() gives a copy, so a change to it does not reach the array by itself. Each altered
    // device has to be put back with replace().
    QJsonObject feeder = devices.at(1).toObject();
    feeder.insert(QStringLiteral("modbusRTUSetting"),
                  QJsonObject{{"baudRate", 9600}, {"comNum", 0}, {"parity", "NONE1"}, {"slaveAddress", 5}});
    devices.replace(1, feeder);
    QJsonObject charger = devices.at(2).toObject();
    charger.insert(QStringLiteral("modbusCommonSetting"), QJsonObject{{"scanRate", 0}, {"timeout", 1000}});
    devices.replace(2, charger);
    QVERIFY(folder->writeFile(QStringLiteral("settings.json"), QJsonDocument(devices).toJson()));
    InitialWindow *w = makeWindow();
    QSignalSpy multiple(w, &InitialWindow::multipleMeterConnectionReady);
    auto *connectButton = child<QPushButton>(w, "multi_connection");
    // One device is ticked at a time, so each warning can be tied to its device. Feeder B uses the
    // serial way and fails on its COM number, and Charger uses TCP and fails on its scan rate.
    qobject_cast<QCheckBox *>(meterTable()->cellWidget(1, 0))->setChecked(true);
    QCOMPARE(pressAndReadWarning(connectButton),
             QStringLiteral("Device \"Feeder B\" : Com Number : 0 is out of range! Range : 1~999"));
    qobject_cast<QCheckBox *>(meterTable()->cellWidget(1, 0))->setChecked(false);
    qobject_cast<QCheckBox *>(meterTable()->cellWidget(2, 0))->setChecked(true);
    QCOMPARE(pressAndReadWarning(connectButton),
             QStringLiteral("Device \"Charger\" : Scan Rate : 0 is out of range! Range : 2000~30000"));
    QCOMPARE(multiple.count(), 0);
}

// Clicked at the end of the stored address and typed over without selecting first: the
// keys make the new address (they were all dropped, and the old address was connected).
// An address left with a blank inside a group is refused on Proceed.
void TestInitialWindow::addressTypedOverFullField()
{
    InitialWindow *w = makeWindow();
    child<QPushButton>(w, "setting_button")->click();
    auto *ip = child<QLineEdit>(w, "ip_edit");
    QTRY_VERIFY(ip->isVisible());
    QCOMPARE(ip->text(), QStringLiteral("192.168.1.254"));
    // Clicks three pixels from the right edge, behind the last character, which puts the cursor at
    // the end of the mask. No place is left there, so the keys typed next can be used only if the
    // field starts over.
    QTest::mouseClick(ip, Qt::LeftButton, Qt::NoModifier, QPoint(ip->width() - 3, ip->height() / 2));
    QCOMPARE(ip->cursorPosition(), ip->displayText().size());
    QTest::keyClicks(ip, QStringLiteral("127.0.0.1"));
    QCOMPARE(ip->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(w->currentSetting().modbusTCPSetting.ipAddress, QStringLiteral("127.0.0.1"));
    QCOMPARE(child<QLabel>(w, "setting_label_1")->text(), QStringLiteral("IP:127.0.0.1"));

    // The display is 127.0__.0__.1__ here. Backspace at 1 blanks the leading 1, the typed 2 takes
    // its place, and Delete at 1 blanks the old 2, which leaves 2_7 in the first group.
    ip->setCursorPosition(1);
    QTest::keyClick(ip, Qt::Key_Backspace);
    QTest::keyClicks(ip, QStringLiteral("2"));
    ip->setCursorPosition(1);
    QTest::keyClick(ip, Qt::Key_Delete);
    QCOMPARE(ip->displayText(), QStringLiteral("2_7.0__.0__.1__"));
    QSignalSpy single(w, &InitialWindow::singleMeterConnectionReady);
    QCOMPARE(pressAndReadWarning(child<QPushButton>(w, "proceed_button")),
             QStringLiteral("IP Address : 2_7.0.0.1 is not accepted! IP Address takes four numbers from 0 to 255 "
                            "joined by \".\""));
    QCOMPARE(single.count(), 0);

    // The device dialogs' address field types over the same way.
    child<QPushButton>(w, "add_meter")->click();
    NewMeter *d = visibleTopLevels<NewMeter>().first();
    auto *dialogIp = child<QLineEdit>(d, "ip_edit");
    dialogIp->setFocus();
    dialogIp->setText(QStringLiteral("10.100.100.210"));
    dialogIp->end(false);
    QTest::keyClicks(dialogIp, QStringLiteral("10.0.0.22"));
    QCOMPARE(dialogIp->text(), QStringLiteral("10.0.0.22"));
    // The name is filled in so that the press is refused for the address; a dialog without a name
    // is refused for that reason and closes.
    child<QLineEdit>(d, "name_edit")->setText(QStringLiteral("Feeder D"));
    dialogIp->setText(QStringLiteral("10.0.0.123"));
    dialogIp->setCursorPosition(13);
    QTest::keyClick(dialogIp, Qt::Key_Delete);
    QCOMPARE(pressAndReadWarning(child<QPushButton>(d, "add_button")),
             QStringLiteral("IP Address : 10.0.0.1_3 is not accepted! IP Address takes four numbers from 0 to 255 "
                            "joined by \".\""));
    QVERIFY(d->isVisible());
}

void TestInitialWindow::closingHandsOverNothing()
{
    const QByteArray before = readAll(folder->filePath(QStringLiteral("User/setting.ini")));
    const IniSetting stored = AppSetting::instance()->lastSetting();
    InitialWindow *w = makeWindow();
    QSignalSpy single(w, &InitialWindow::singleMeterConnectionReady);
    // Changes a value that must get lost again. Without an edit the comparisons at the end would
    // pass even if closing did save the setting.
    child<QSpinBox>(w, "port_spin")->setValue(1502);
    // The close is queued in front of exec() for the loop inside to carry out. exec() then returns
    // false, which tells a close from Proceed.
    QTimer::singleShot(0, w, [w] { w->close(); });
    QVERIFY(!w->exec());
    QVERIFY(!w->result());
    QCOMPARE(single.count(), 0);
    QCOMPARE(readAll(folder->filePath(QStringLiteral("User/setting.ini"))), before);
    QCOMPARE(AppSetting::instance()->lastSetting(), stored);
}

// Started in a folder that is no working folder, the user learns why before the start
// window opens empty.
void TestInitialWindow::failedLoadWarnsBeforeTheWindow()
{
    QTemporaryDir empty;
    const ReturnMsg load = AppSetting::instance()->initializeAt(empty.path());
    QCOMPARE(load.code, 1);
    InitialWindow w(nullptr, load);
    QString seen;
    // Starts as true, so the last check fails if the box was not found and the lambda did not get
    // to record the real state.
    bool windowShownWithBox = true;
    // The first event loop to run is the box's.
    QTimer::singleShot(0, &w, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            seen = box->windowTitle() + QLatin1Char('|') + box->text();
            windowShownWithBox = w.isVisible();
            box->accept();
        }
    });
    QTimer closer;
    // Ends exec() once the window is up. The timer repeats because the moment is not known, and
    // while the box is open the window is not visible, so those ticks do nothing.
    connect(&closer, &QTimer::timeout, &w, [&w] {
        if (w.isVisible())
            w.close();
    });
    closer.start(10);
    QVERIFY(!w.exec());
    QCOMPARE(seen, QStringLiteral("Warning|Missing Parse Folder, Please Check Application Integrity!"));
    QVERIFY(!windowShownWithBox);
}

void TestInitialWindow::connectHandsOverTickedDevices()
{
    QVERIFY(folder->writeFile(QStringLiteral("settings.json"), threeDevices));
    const QByteArray iniBefore = readAll(folder->filePath(QStringLiteral("User/setting.ini")));
    {
        // The first round has no device ticked: Connect still ends the window with success and
        // hands over an empty list. The block ends the life of the spy before makeWindow() below
        // destroys the window it listens to.
        InitialWindow *w = makeWindow();
        QCOMPARE(meterTable()->rowCount(), 3);
        QSignalSpy multiple(w, &InitialWindow::multipleMeterConnectionReady);
        QTimer::singleShot(0, w, [w] { child<QPushButton>(w, "multi_connection")->click(); });
        QVERIFY(w->exec());
        QCOMPARE(multiple.count(), 1);
        QVERIFY(multiple.at(0).at(0).value<DeviceList>().isEmpty());
    }
    InitialWindow *w = makeWindow();
    QTableWidget *table = meterTable();
    QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Meter"));
    QCOMPARE(table->columnWidth(1), 137);
    QCOMPARE(qobject_cast<QLabel *>(table->cellWidget(2, 1))->text(), QStringLiteral("Charger"));
    QCOMPARE(qobject_cast<QPushButton *>(table->cellWidget(0, 2))->text(), QStringLiteral("Remove"));
    QCOMPARE(qobject_cast<QPushButton *>(table->cellWidget(0, 3))->text(), QStringLiteral("Update"));
    // The last row is ticked before the first on purpose. The list handed over follows the order
    // of the table, so Feeder A still comes before Charger.
    qobject_cast<QCheckBox *>(table->cellWidget(2, 0))->setChecked(true);
    qobject_cast<QCheckBox *>(table->cellWidget(0, 0))->setChecked(true);
    QSignalSpy multiple(w, &InitialWindow::multipleMeterConnectionReady);
    child<QPushButton>(w, "multi_connection")->click();
    QCOMPARE(multiple.count(), 1);
    const DeviceList handed = multiple.at(0).at(0).value<DeviceList>();
    QCOMPARE(handed.size(), 2);
    QCOMPARE(handed.at(0).first, QStringLiteral("Feeder A"));
    QCOMPARE(handed.at(0).second.modbusTCPSetting.portNum, 1502);
    // The words of the file turn into numbers on the way: parity EVEN becomes 3 and model OVRIDCEV
    // becomes 2, the same numbers that the setting of the single meter uses.
    QCOMPARE(handed.at(0).second.modbusRTUSetting.parity, 3);
    QCOMPARE(handed.at(1).first, QStringLiteral("Charger"));
    QCOMPARE(handed.at(1).second.commonSetting.meterModel, 2);
    QVERIFY(w->result());
    // Connecting saved devices leaves the stored setting of the single meter alone; only Proceed
    // writes that file.
    QCOMPARE(readAll(folder->filePath(QStringLiteral("User/setting.ini"))), iniBefore);
}

void TestInitialWindow::addDialogDefaultsAndStore()
{
    InitialWindow *w = makeWindow();
    QCOMPARE(meterTable()->rowCount(), 0);
    child<QPushButton>(w, "add_meter")->click();
    const auto dialogs = visibleTopLevels<NewMeter>();
    QCOMPARE(dialogs.size(), 1);
    NewMeter *d = dialogs.first();
    QCOMPARE(d->windowTitle(), QStringLiteral("Quorvane 2"));
    QCOMPARE(d->size(), QSize(600, 500));
    QCOMPARE(child<QComboBox>(d, "model_combo")->count(), 2);
    QCOMPARE(child<QComboBox>(d, "model_combo")->currentText(), QStringLiteral("VANTRELXV3"));
    // The defaults of a new device are its own and not those of the stored setting: the serial way
    // is chosen and the speed is 19200, where the sample setting has TCP and 9600.
    QCOMPARE(child<QComboBox>(d, "connectway_combo")->currentText(), QStringLiteral("MODBUS_RTU"));
    QCOMPARE(child<QLineEdit>(d, "timeout_edit")->text(), QStringLiteral("1000"));
    QCOMPARE(child<QLineEdit>(d, "scanrate_edit")->text(), QStringLiteral("2000"));
    QCOMPARE(child<QComboBox>(d, "baud_combo")->currentText(), QStringLiteral("19200"));
    QCOMPARE(child<QComboBox>(d, "parity_combo")->currentText(), QStringLiteral("NONE1"));
    QCOMPARE(child<QSpinBox>(d, "port_spin")->value(), 0);
    QCOMPARE(child<QPushButton>(d, "add_button")->geometry(), QRect(300, 430, 91, 31));

    // Some rows ticked before: the refresh clears them.
    child<QLineEdit>(d, "name_edit")->setText(QStringLiteral("Panel 1"));
    auto *ip = child<QLineEdit>(d, "ip_edit");
    ip->setFocus();
    ip->home(false);
    QTest::keyClicks(ip, QStringLiteral("192000002007"));
    child<QLineEdit>(d, "timeout_edit")->setText(QStringLiteral("1500"));
    child<QLineEdit>(d, "scanrate_edit")->setText(QStringLiteral("5000"));
    child<QComboBox>(d, "connectway_combo")->setCurrentIndex(1);
    child<QPushButton>(d, "add_button")->click();
    QVERIFY(!d->isVisible());

    QCOMPARE(meterTable()->rowCount(), 1);
    QCOMPARE(qobject_cast<QLabel *>(meterTable()->cellWidget(0, 1))->text(), QStringLiteral("Panel 1"));
    // Reads the list through an object of its own, so the values come from what was stored and not
    // from the dialog or the table.
    const auto devices = MeterListFile().meterList();
    QCOMPARE(devices.size(), 1);
    const IniSetting &s = devices.at(0).second;
    QCOMPARE(s.commonSetting.meterModel, 0);
    QCOMPARE(s.commonSetting.connectWay, 1);
    QCOMPARE(s.modbusCommonSetting.timeout, 1500);
    QCOMPARE(s.modbusCommonSetting.scanRate, 5000);
    QCOMPARE(s.modbusRTUSetting.comNum, 1);
    QCOMPARE(s.modbusRTUSetting.baudRate, 19200);
    QCOMPARE(s.modbusRTUSetting.parity, 0);
    QCOMPARE(s.modbusTCPSetting.ipAddress, QStringLiteral("192.0.2.7"));
    QCOMPARE(s.modbusTCPSetting.unitId, 1);

    // A second device with the untouched IP field stores "...".
    child<QPushButton>(w, "add_meter")->click();
    // The first dialog is closed and hidden by now, so the only visible one is the dialog just
    // opened. Only its name is filled in; the address keeps the bare dots of the mask.
    NewMeter *second = visibleTopLevels<NewMeter>().first();
    child<QLineEdit>(second, "name_edit")->setText(QStringLiteral("Panel 2"));
    child<QPushButton>(second, "add_button")->click();
    QCOMPARE(MeterListFile().meterList().at(1).second.modbusTCPSetting.ipAddress, QStringLiteral("..."));
    QCOMPARE(meterTable()->rowCount(), 2);
}

void TestInitialWindow::addDialogRefusals()
{
    QVERIFY(folder->writeFile(QStringLiteral("settings.json"), threeDevices));
    const QByteArray before = readAll(MeterListFile::filePath());
    InitialWindow *w = makeWindow();
    // The tick serves as a marker. Reloading the table builds its rows anew with empty boxes, so a
    // tick that is gone later proves that a reload took place.
    qobject_cast<QCheckBox *>(meterTable()->cellWidget(1, 0))->setChecked(true);

    child<QPushButton>(w, "add_meter")->click();
    NewMeter *empty = visibleTopLevels<NewMeter>().first();
    // No name was entered, so this press is refused. The dialog closes all the same, which is why
    // the next search for a visible dialog finds the second one.
    child<QPushButton>(empty, "add_button")->click();
    child<QPushButton>(w, "add_meter")->click();
    NewMeter *taken = visibleTopLevels<NewMeter>().first();
    child<QLineEdit>(taken, "name_edit")->setText(QStringLiteral("Feeder B"));
    child<QPushButton>(taken, "add_button")->click();

    QCOMPARE(readAll(MeterListFile::filePath()), before);
    QVERIFY(visibleTopLevels<NewMeter>().isEmpty());
    // Each refusal has its own window, the dialogs closed all the same, the table was reloaded.
    QStringList texts;
    for (InvalidDeviceWarningWindow *warning : visibleTopLevels<InvalidDeviceWarningWindow>()) {
        texts << warning->warningText();
        QCOMPARE(warning->windowTitle(), QStringLiteral("Warning"));
        QCOMPARE(warning->size(), QSize(400, 162));
        QCOMPARE(child<QLabel>(warning, "label")->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    }
    // The order in which the application lists its windows is not fixed, so the two texts are
    // sorted before they are compared.
    texts.sort();
    QCOMPARE(texts,
             (QStringList{"Empty Device Name Detected, Add Failed!", "Identical Device Name Detected, Add Failed!"}));
    QVERIFY(!qobject_cast<QCheckBox *>(meterTable()->cellWidget(1, 0))->isChecked());

    // Closing a dialog by its window button stores nothing and reloads nothing.
    qobject_cast<QCheckBox *>(meterTable()->cellWidget(1, 0))->setChecked(true);
    child<QPushButton>(w, "add_meter")->click();
    NewMeter *closed = visibleTopLevels<NewMeter>().first();
    child<QLineEdit>(closed, "name_edit")->setText(QStringLiteral("Never stored"));
    closed->close();
    QCOMPARE(readAll(MeterListFile::filePath()), before);
    QVERIFY(qobject_cast<QCheckBox *>(meterTable()->cellWidget(1, 0))->isChecked());
}

void TestInitialWindow::typedNumberRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("warning");
    // The last two characters are the letter O and not the digit 0. The warning quotes the first
    // character that is not a digit, which makes such a slip visible.
    QTest::newRow("letter O") << "timeout_edit"
                              << "15OO"
                              << "Timeout : 15OO is not accepted! Timeout takes numbers only, not \"O\"";
    QTest::newRow("letters") << "timeout_edit"
                             << "abc"
                             << "Timeout : abc is not accepted! Timeout takes numbers only, not \"a\"";
    QTest::newRow("empty timeout") << "timeout_edit"
                                   << ""
                                   << "Timeout :  is not accepted! Timeout takes a number";
    // 40000 is a proper number, so it is refused by the range check and gets the other wording,
    // with the limits 2000 and 30000.
    QTest::newRow("scan rate 40000") << "scanrate_edit"
                                     << "40000"
                                     << "Scan Rate : 40000 is out of range! Range : 2000~30000";
    QTest::newRow("scan rate 500") << "scanrate_edit"
                                   << "500"
                                   << "Scan Rate : 500 is out of range! Range : 2000~30000";
}

// A typed timeout or scan rate the field cannot hold is refused with its reason, in both
// dialogs; the dialog stays with its entries and nothing is stored.
void TestInitialWindow::typedNumberRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, warning);
    QVERIFY(folder->writeFile(QStringLiteral("settings.json"), threeDevices));
    const QByteArray before = readAll(MeterListFile::filePath());
    InitialWindow *w = makeWindow();

    child<QPushButton>(w, "add_meter")->click();
    NewMeter *added = visibleTopLevels<NewMeter>().first();
    child<QLineEdit>(added, "name_edit")->setText(QStringLiteral("Feeder D"));
    auto *edit = child<QLineEdit>(added, field.toLatin1().constData());
    edit->setFocus();
    edit->selectAll();
    // Clears the field with a key of its own. With typing alone, the row that types nothing would
    // leave the old number in place.
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, typed);
    QCOMPARE(pressAndReadWarning(child<QPushButton>(added, "add_button")), warning);
    QVERIFY(added->isVisible());
    QCOMPARE(edit->text(), typed);
    // Only a hidden dialog may stay behind from the first half. The name was filled in above so
    // that the refusal is about the number and not about a missing name.
    added->close();

    clickRowButton(0, 3);
    UpdateMeter *edited = visibleTopLevels<UpdateMeter>().first();
    edit = child<QLineEdit>(edited, field.toLatin1().constData());
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, typed);
    // The confirming button of the edit dialog has the same object name as that of the add dialog,
    // so both halves press add_button and expect the same wording.
    QCOMPARE(pressAndReadWarning(child<QPushButton>(edited, "add_button")), warning);
    QVERIFY(edited->isVisible());
    QCOMPARE(readAll(MeterListFile::filePath()), before);
}

// A hand-edited list with one slip: the Customize step says the file cannot be read, where
// and why, and Add Meter writes nothing over it and keeps the dialog with its entries.
void TestInitialWindow::unreadableListIsSaid()
{
    const QByteArray slipped = QByteArray(threeDevices).replace("}}\n]", "}},\n]");
    QVERIFY(folder->writeFile(QStringLiteral("settings.json"), slipped));
    InitialWindow *w = makeWindow();
    QCOMPARE(meterTable()->rowCount(), 0);
    auto *said = meterTable()->findChild<QLabel *>(QStringLiteral("readProblemLabel"));
    QVERIFY(said);
    QTRY_VERIFY(said->isVisible());
    const QString words = said->toolTip();
    QVERIFY2(words.contains(QDir::toNativeSeparators(MeterListFile::filePath())), qPrintable(words));
    QVERIFY2(words.contains(QStringLiteral("line 14, column 1")), qPrintable(words));
    // The label's text carries zero-width spaces, at which a long path can be broken over lines,
    // while the tool tip holds the plain words. They are taken out before the two are compared.
    QCOMPARE(QString(said->text()).remove(QChar(0x200B)), words);
    // Wholly in view over the table.
    QVERIFY(said->heightForWidth(said->width()) <= said->height());
    QVERIFY(said->geometry().width() <= meterTable()->viewport()->width());

    child<QPushButton>(w, "add_meter")->click();
    NewMeter *dialog = visibleTopLevels<NewMeter>().first();
    child<QLineEdit>(dialog, "name_edit")->setText(QStringLiteral("Feeder D"));
    QString warned;
    // Queued before the press, because the press does not return while the box is open. The event
    // fires in the box's loop, notes the text and accepts the box.
    QTimer::singleShot(0, dialog, [&warned] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            warned = box->text();
            box->accept();
        }
    });
    child<QPushButton>(dialog, "add_button")->click();
    QVERIFY2(warned.startsWith(words) && warned.endsWith(QStringLiteral("The device is not added.")),
             qPrintable(warned));
    QVERIFY(dialog->isVisible());
    QCOMPARE(child<QLineEdit>(dialog, "name_edit")->text(), QStringLiteral("Feeder D"));
    QCOMPARE(readAll(MeterListFile::filePath()), slipped);
    QVERIFY(visibleTopLevels<InvalidDeviceWarningWindow>().isEmpty());

    // Mended, the list reads again and the words go.
    QVERIFY(folder->writeFile(QStringLiteral("settings.json"), threeDevices));
    // The same label is read after the refresh, so a reload may hide it but must not delete it.
    w->refreshMeterTable();
    QCOMPARE(meterTable()->rowCount(), 3);
    QVERIFY(!said->isVisible());
}

void TestInitialWindow::editDialogShowsAndStoresDevice()
{
    QVERIFY(folder->writeFile(QStringLiteral("settings.json"), threeDevices));
    makeWindow();
    clickRowButton(0, 3);
    QCOMPARE(visibleTopLevels<UpdateMeter>().size(), 1);
    UpdateMeter *d = visibleTopLevels<UpdateMeter>().first();
    QCOMPARE(d->objectName(), QStringLiteral("UpdateMeter"));
    // Feeder A has values that differ from the dialog's defaults, such as COM 7, speed 38400 and
    // port 1502. A control that was not filled from the file would therefore show up.
    QCOMPARE(child<QLineEdit>(d, "name_edit")->text(), QStringLiteral("Feeder A"));
    QCOMPARE(child<QComboBox>(d, "connectway_combo")->currentText(), QStringLiteral("MODBUS_TCP"));
    QCOMPARE(child<QLineEdit>(d, "timeout_edit")->text(), QStringLiteral("1500"));
    QCOMPARE(child<QLineEdit>(d, "scanrate_edit")->text(), QStringLiteral("3000"));
    QCOMPARE(child<QSpinBox>(d, "com_spin")->value(), 7);
    QCOMPARE(child<QComboBox>(d, "baud_combo")->currentText(), QStringLiteral("38400"));
    QCOMPARE(child<QComboBox>(d, "parity_combo")->currentText(), QStringLiteral("EVEN"));
    QCOMPARE(child<QLineEdit>(d, "ip_edit")->text(), QStringLiteral("10.0.0.21"));
    QCOMPARE(child<QSpinBox>(d, "port_spin")->value(), 1502);

    // Keeping its own name is no conflict; the serial and network values survive the edit.
    child<QComboBox>(d, "model_combo")->setCurrentIndex(1);
    child<QPushButton>(d, "add_button")->click();
    auto devices = MeterListFile().meterList();
    QCOMPARE(devices.size(), 3);
    QCOMPARE(devices.at(0).first, QStringLiteral("Feeder A"));
    QCOMPARE(devices.at(0).second.commonSetting.meterModel, 1);
    QCOMPARE(devices.at(0).second.modbusRTUSetting.slaveAddress, 12);
    QCOMPARE(devices.at(0).second.modbusTCPSetting.unitId, 3);
    QCOMPARE(devices.at(0).second.modbusTCPSetting.ipAddress, QStringLiteral("10.0.0.21"));

    // A model the add dialog does not offer is shown and kept, with every other setting.
    clickRowButton(2, 3);
    UpdateMeter *charger = visibleTopLevels<UpdateMeter>().first();
    QCOMPARE(child<QComboBox>(charger, "model_combo")->currentText(), QStringLiteral("OVRIDCEV"));
    child<QLineEdit>(charger, "name_edit")->setText(QStringLiteral("Charger 2"));
    child<QPushButton>(charger, "add_button")->click();
    // The expected device is the original one with just the name replaced, compared as a complete
    // JSON object. A key that got lost, was added or changed its type would be noticed as well.
    QJsonObject renamed = QJsonDocument::fromJson(threeDevices).array().at(2).toObject();
    renamed.insert(QStringLiteral("name"), QStringLiteral("Charger 2"));
    QCOMPARE(QJsonDocument::fromJson(readAll(MeterListFile::filePath())).array().at(2).toObject(), renamed);
    QCOMPARE(qobject_cast<QLabel *>(meterTable()->cellWidget(2, 1))->text(), QStringLiteral("Charger 2"));

    // Two clicks on one row open two independent dialogs.
    clickRowButton(1, 3);
    clickRowButton(1, 3);
    QCOMPARE(visibleTopLevels<UpdateMeter>().size(), 2);
}

void TestInitialWindow::editKeepsWhatIsNotChanged_data()
{
    // The group is the nested object that holds the key; without one the key belongs to the device
    // itself. The saved value is a QJsonValue, so a number stays a number and a text stays a text
    // on the way into the file.
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("saved");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("shown");
    // Saved values that lie outside the dialog's lists and ranges.
    QTest::newRow("OvriDC EV") << ""
                               << "model" << QJsonValue("OVRIDCEV") << "model_combo"
                               << "OVRIDCEV";
    QTest::newRow("automatic model") << ""
                                     << "model" << QJsonValue("AUTO") << "model_combo"
                                     << "AUTO";
    QTest::newRow("speed off the list") << "modbusRTUSetting"
                                        << "baudRate" << QJsonValue(1200) << "baud_combo"
                                        << "1200";
    QTest::newRow("COM 0") << "modbusRTUSetting"
                           << "comNum" << QJsonValue(0) << "com_spin"
                           << "0";
    QTest::newRow("COM 1000") << "modbusRTUSetting"
                              << "comNum" << QJsonValue(1000) << "com_spin"
                              << "1000";
    QTest::newRow("slave 0") << "modbusRTUSetting"
                             << "slaveAddress" << QJsonValue(0) << "slave_spin"
                             << "0";
    QTest::newRow("unit id 0") << "modbusTCPSetting"
                               << "unitId" << QJsonValue(0) << "unit_spin"
                               << "0";
    QTest::newRow("port 70000") << "modbusTCPSetting"
                                << "portNum" << QJsonValue(70000) << "port_spin"
                                << "70000";
    QTest::newRow("no address") << "modbusTCPSetting"
                                << "ipAddress" << QJsonValue("") << "ip_edit"
                                << "";
    // A host name cannot be typed under a mask made for digits, yet the field has to show it and
    // the save must not damage it.
    QTest::newRow("host name") << "modbusTCPSetting"
                               << "ipAddress" << QJsonValue("meter-7.local") << "ip_edit"
                               << "meter-7.local";
}

// The edit dialog shows the saved device as it is, and an edit of one field changes that
// field alone in the file.
void TestInitialWindow::editKeepsWhatIsNotChanged()
{
    QFETCH(QString, group);
    QFETCH(QString, key);
    QFETCH(QJsonValue, saved);
    QFETCH(QString, control);
    QFETCH(QString, shown);
    // Charger is the base of every row and is written as the only device, so it stands in row 0 of
    // the table although it is the third of the list.
    QJsonObject device = QJsonDocument::fromJson(threeDevices).array().at(2).toObject();
    if (group.isEmpty()) {
        device.insert(key, saved);
    } else {
        QJsonObject part = device.value(group).toObject();
        part.insert(key, saved);
        device.insert(group, part);
    }
    QVERIFY(folder->writeFile(QStringLiteral("settings.json"), QJsonDocument(QJsonArray{device}).toJson()));
    makeWindow();
    clickRowButton(0, 3);
    UpdateMeter *d = visibleTopLevels<UpdateMeter>().first();
    QWidget *shownIn = child<QWidget>(d, control.toLatin1().constData());
    QVERIFY(shownIn);
    if (auto *combo = qobject_cast<QComboBox *>(shownIn))
        QCOMPARE(combo->currentText(), shown);
    else if (auto *spin = qobject_cast<QSpinBox *>(shownIn))
        QCOMPARE(spin->text(), shown);
    else
        QCOMPARE(qobject_cast<QLineEdit *>(shownIn)->text(), shown);

    auto *timeout = child<QLineEdit>(d, "timeout_edit");
    timeout->selectAll();
    QTest::keyClicks(timeout, QStringLiteral("2500"));
    child<QPushButton>(d, "add_button")->click();
    // The expected file is the starting device with a time-out of 2500 and nothing else changed.
    // The value under test must come through the save untouched, even if it could not be used for
    // a connection.
    QJsonObject common = device.value(QStringLiteral("modbusCommonSetting")).toObject();
    common.insert(QStringLiteral("timeout"), 2500);
    device.insert(QStringLiteral("modbusCommonSetting"), common);
    QCOMPARE(QJsonDocument::fromJson(readAll(MeterListFile::filePath())), QJsonDocument(QJsonArray{device}));
}

// Hand-edited values the dialog's lists and ranges do not hold are shown as they stand in
// the file, and Add/Done with no change writes them back unchanged.
void TestInitialWindow::editShowsFileAsItStands()
{
    QJsonObject device = QJsonDocument::fromJson(threeDevices).array().at(2).toObject();
    device.insert(QStringLiteral("model"), QStringLiteral("VANTRELZV9"));
    device.insert(QStringLiteral("connectWay"), QStringLiteral("modbus_tcp"));
    // Numbers with a fraction and numbers written as text are both put in here. They are the
    // values that a pass through int would alter: 2500.5 would lose its fraction and "1500" its
    // quotes.
    device.insert(QStringLiteral("modbusCommonSetting"),
                  QJsonObject{{"scanRate", 2500.5}, {"timeout", QStringLiteral("1500")}});
    device.insert(QStringLiteral("modbusRTUSetting"),
                  QJsonObject{{"baudRate", 9600.5},
                              {"comNum", QStringLiteral("COM3")},
                              {"parity", QStringLiteral("MARK")},
                              {"slaveAddress", 7}});
    device.insert(
        QStringLiteral("modbusTCPSetting"),
        QJsonObject{{"ipAddress", QStringLiteral("10.0.0.23")}, {"portNum", QStringLiteral("502")}, {"unitId", 1}});
    QVERIFY(folder->writeFile(QStringLiteral("settings.json"), QJsonDocument(QJsonArray{device}).toJson()));
    makeWindow();
    clickRowButton(0, 3);
    UpdateMeter *d = visibleTopLevels<UpdateMeter>().first();
    QCOMPARE(child<QComboBox>(d, "model_combo")->currentText(), QStringLiteral("VANTRELZV9"));
    QCOMPARE(child<QComboBox>(d, "connectway_combo")->currentText(), QStringLiteral("modbus_tcp"));
    QCOMPARE(child<QLineEdit>(d, "timeout_edit")->text(), QStringLiteral("1500"));
    QCOMPARE(child<QLineEdit>(d, "scanrate_edit")->text(), QStringLiteral("2500.5"));
    QCOMPARE(child<QComboBox>(d, "baud_combo")->currentText(), QStringLiteral("9600.5"));
    QCOMPARE(child<QComboBox>(d, "parity_combo")->currentText(), QStringLiteral("MARK"));
    QCOMPARE(child<QSpinBox>(d, "com_spin")->text(), QStringLiteral("COM3"));
    QCOMPARE(child<QSpinBox>(d, "slave_spin")->text(), QStringLiteral("7"));
    QCOMPARE(child<QSpinBox>(d, "port_spin")->text(), QStringLiteral("502"));
    // The empty text means that no box was opened, thus that the unusual values were not objected
    // to. They are refused only when a device is to be connected.
    QCOMPARE(pressAndReadWarning(child<QPushButton>(d, "add_button")), QString());
    QCOMPARE(QJsonDocument::fromJson(readAll(MeterListFile::filePath())).array(), QJsonArray{device});

    // A field the user changes is written, the others stay as they stand.
    clickRowButton(0, 3);
    // The search is repeated because the first dialog closed after its press; the old pointer
    // would lead to a hidden dialog.
    d = visibleTopLevels<UpdateMeter>().first();
    child<QComboBox>(d, "parity_combo")->setCurrentText(QStringLiteral("EVEN"));
    child<QSpinBox>(d, "port_spin")->setValue(1502);
    QCOMPARE(pressAndReadWarning(child<QPushButton>(d, "add_button")), QString());
    QJsonObject tcp = device.value(QStringLiteral("modbusTCPSetting")).toObject();
    // The changed port is written as the number 1502, although the file had the text "502" before.
    // Fields not touched, such as COM3 or the speed 9600.5, keep both their value and their type.
    tcp.insert(QStringLiteral("portNum"), 1502);
    device.insert(QStringLiteral("modbusTCPSetting"), tcp);
    QJsonObject rtu = device.value(QStringLiteral("modbusRTUSetting")).toObject();
    rtu.insert(QStringLiteral("parity"), QStringLiteral("EVEN"));
    device.insert(QStringLiteral("modbusRTUSetting"), rtu);
    QCOMPARE(QJsonDocument::fromJson(readAll(MeterListFile::filePath())).array(), QJsonArray{device});
}

// A model text is matched as the Parse folders spell it; one the program does not know
// is refused with its reason when the device is to be connected, and nothing is connected.
void TestInitialWindow::unknownModelRefusedParseSpellingMatched()
{
    QJsonArray devices = QJsonDocument::fromJson(threeDevices).array();
    QJsonObject charger = devices.at(2).toObject();
    charger.insert(QStringLiteral("model"), QStringLiteral("OvriDCEV"));
    devices.replace(2, charger);
    QJsonObject feeder = devices.at(0).toObject();
    feeder.insert(QStringLiteral("model"), QStringLiteral("VANTRELZV9"));
    devices.replace(0, feeder);
    QVERIFY(folder->writeFile(QStringLiteral("settings.json"), QJsonDocument(devices).toJson()));
    InitialWindow *w = makeWindow();
    QSignalSpy multiple(w, &InitialWindow::multipleMeterConnectionReady);
    // Both the unknown and the known device are ticked. The unknown one stops the whole
    // connection, so the good one is not connected alone behind the user's back.
    qobject_cast<QCheckBox *>(meterTable()->cellWidget(0, 0))->setChecked(true);
    qobject_cast<QCheckBox *>(meterTable()->cellWidget(2, 0))->setChecked(true);
    const QString warned = pressAndReadWarning(child<QPushButton>(w, "multi_connection"));
    QVERIFY2(warned.startsWith(QStringLiteral("Device \"Feeder A\" : the model \"VANTRELZV9\" is not known!")),
             qPrintable(warned));
    // OvriDCEV is not the model of the refused Feeder A, so its presence in the text shows that
    // the warning also tells which spellings would be accepted.
    QVERIFY(warned.contains(QStringLiteral("OvriDCEV")));
    QCOMPARE(multiple.count(), 0);
    QVERIFY(w->isVisible());

    qobject_cast<QCheckBox *>(meterTable()->cellWidget(0, 0))->setChecked(false);
    // With only the known device ticked, the same press says nothing and connects. The mixed
    // spelling leads to model 2, like the spelling in capitals used by the other tests.
    QCOMPARE(pressAndReadWarning(child<QPushButton>(w, "multi_connection")), QString());
    QCOMPARE(multiple.count(), 1);
    const DeviceList handedOver = multiple.at(0).at(0).value<DeviceList>();
    QCOMPARE(handedOver.size(), 1);
    QCOMPARE(handedOver.at(0).first, QStringLiteral("Charger"));
    QCOMPARE(handedOver.at(0).second.commonSetting.meterModel, 2);
}

void TestInitialWindow::editDialogRefusesTakenName()
{
    QVERIFY(folder->writeFile(QStringLiteral("settings.json"), threeDevices));
    InitialWindow *w = makeWindow();
    Q_UNUSED(w);
    const QByteArray before = readAll(MeterListFile::filePath());
    // Opens the edit dialog of Feeder B and gives it the name of the row above. Here the duplicate
    // belongs to another row, so it is refused.
    clickRowButton(1, 3);
    UpdateMeter *d = visibleTopLevels<UpdateMeter>().first();
    child<QLineEdit>(d, "name_edit")->setText(QStringLiteral("Feeder A"));
    child<QPushButton>(d, "add_button")->click();
    QCOMPARE(readAll(MeterListFile::filePath()), before);
    const auto warnings = visibleTopLevels<InvalidDeviceWarningWindow>();
    QCOMPARE(warnings.size(), 1);
    QCOMPARE(warnings.first()->warningText(), QStringLiteral("Identical Device Name Detected, Update Failed!"));

    // The list changed under an open dialog: the device of its row is another one now,
    // so the edit stores nothing.
    clickRowButton(2, 3);
    UpdateMeter *stale = visibleTopLevels<UpdateMeter>().first();
    // Removes the first device behind the window's back. The dialog was opened for row 2, but
    // Feeder B is now at 0 and Charger at 1, so its row number no longer leads to Charger.
    MeterListFile().removeMeter(0, QStringLiteral("Feeder A"));
    const QByteArray afterRemoval = readAll(MeterListFile::filePath());
    child<QLineEdit>(stale, "name_edit")->setText(QStringLiteral("Renamed"));
    child<QPushButton>(stale, "add_button")->click();
    QCOMPARE(readAll(MeterListFile::filePath()), afterRemoval);
    // The table had three rows until the refused edit, as the removal went around the window. Two
    // rows show that the table is read again even though nothing was stored.
    QCOMPARE(meterTable()->rowCount(), 2);
}

void TestInitialWindow::removalQuestion()
{
    QVERIFY(folder->writeFile(QStringLiteral("settings.json"), threeDevices));
    InitialWindow *w = makeWindow();
    Q_UNUSED(w);
    const QByteArray before = readAll(MeterListFile::filePath());
    clickRowButton(1, 2);
    const auto questions = visibleTopLevels<WARNING>();
    QCOMPARE(questions.size(), 1);
    WARNING *q = questions.first();
    QCOMPARE(q->windowTitle(), QStringLiteral("Warning"));
    QCOMPARE(q->size(), QSize(400, 300));
    QCOMPARE(child<QPushButton>(q, "Remove")->text(), QStringLiteral("Yes"));
    QCOMPARE(child<QPushButton>(q, "Cancel")->text(), QStringLiteral("No"));
    QVERIFY(child<QTextEdit>(q, "textEdit")->isReadOnly());
    QCOMPARE(child<QTextEdit>(q, "textEdit")->toPlainText(),
             QStringLiteral("Are you sure you want to remove the device \"Feeder B\"?"));

    // The question window is used again for later clicks, so this pointer and this spy stay valid
    // through the test and the count goes on from one question to the next.
    QSignalSpy updates(q, &WARNING::initialWindowUpdateSignal);
    child<QPushButton>(q, "Cancel")->click();
    QVERIFY(!q->isVisible());
    QCOMPARE(updates.count(), 0);
    QCOMPARE(readAll(MeterListFile::filePath()), before);

    clickRowButton(1, 2);
    // Marks a row that is not being removed. The tick must be gone afterwards, which shows that
    // the table was rebuilt from the file and not just shortened by one row.
    qobject_cast<QCheckBox *>(meterTable()->cellWidget(0, 0))->setChecked(true);
    child<QPushButton>(q, "Remove")->click();
    QCOMPARE(updates.count(), 1);
    QVERIFY(!q->isVisible());
    const auto devices = MeterListFile().meterList();
    QCOMPARE(devices.size(), 2);
    QCOMPARE(devices.at(1).first, QStringLiteral("Charger"));
    QCOMPARE(meterTable()->rowCount(), 2);
    QVERIFY(!qobject_cast<QCheckBox *>(meterTable()->cellWidget(0, 0))->isChecked());

    // Yes reports also when nothing was removed (the device went meanwhile).
    clickRowButton(1, 2);
    // After the first removal the rows are Feeder A and Charger. Charger is taken out while the
    // question about it is open, so Yes finds nothing to remove, must not take another device in
    // its place, and still sends its signal.
    MeterListFile().removeMeter(1, QStringLiteral("Charger"));
    child<QPushButton>(q, "Remove")->click();
    QCOMPARE(updates.count(), 2);
    QCOMPARE(MeterListFile().meterList().size(), 1);
}

void TestInitialWindow::removalQuestionFollowsLastRow()
{
    QVERIFY(folder->writeFile(QStringLiteral("settings.json"), threeDevices));
    makeWindow();
    // Both buttons are fetched before the first press, since the second press has to happen while
    // the first click() is still running.
    auto *removeRow2 = qobject_cast<QPushButton *>(meterTable()->cellWidget(2, 2));
    auto *removeRow0 = qobject_cast<QPushButton *>(meterTable()->cellWidget(0, 2));
    // The second question arrives while the first one still waits to be shown.
    QTimer::singleShot(50, removeRow0, [removeRow0] { removeRow0->click(); });
    removeRow2->click();
    WARNING *q = visibleTopLevels<WARNING>().first();
    // The later click decides: the text, the row kept by the question and the device removed by
    // Yes must all be those of row 0. A text about one device with the row of another would remove
    // the wrong one.
    QCOMPARE(q->row(), 0);
    QCOMPARE(child<QTextEdit>(q, "textEdit")->toPlainText(),
             QStringLiteral("Are you sure you want to remove the device \"Feeder A\"?"));
    child<QPushButton>(q, "Remove")->click();
    const auto devices = MeterListFile().meterList();
    QCOMPARE(devices.size(), 2);
    QCOMPARE(devices.at(0).first, QStringLiteral("Feeder B"));
    QCOMPARE(devices.at(1).first, QStringLiteral("Charger"));

    // A name with quotes stands inside the question's own quotes.
    WARNING question;
    // The name is put into the sentence as it is, with no escaping and no change to its quotes, so
    // the result has two quotes in a row at the end.
    question.setDeviceName(QStringLiteral("Bay \"7\""));
    question.showQuestion();
    QCOMPARE(child<QTextEdit>(&question, "textEdit")->toPlainText(),
             QStringLiteral("Are you sure you want to remove the device \"Bay \"7\"\"?"));
}

void TestInitialWindow::returnPressesFocusedButton_data()
{
    // The step is the button that brings up the page and the focus is the widget that gets the
    // key. The outcome is a fixed wording that the test compares, so a misspelled one would be
    // treated as nothing happening.
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("Proceed") << "customize_button"
                             << "proceed_button"
                             << "one meter";
    QTest::newRow("Connect") << "customize_button"
                             << "multi_connection"
                             << "saved devices";
    QTest::newRow("step button") << "model_button"
                                 << "setting_button"
                                 << "step 2";
    QTest::newRow("connection way") << "connection_button"
                                    << "rtu_rbutton"
                                    << "RTU chosen";
    QTest::newRow("timeout field") << "setting_button"
                                   << "timeout_edit"
                                   << "one meter";
    QTest::newRow("COM number") << "setting_button"
                                << "com_spin"
                                << "one meter";
    QTest::newRow("baud rate") << "setting_button"
                               << "baud_combo"
                               << "one meter";
    QTest::newRow("IP address") << "setting_button"
                                << "ip_edit"
                                << "one meter";
    QTest::newRow("model table") << "model_button"
                                 << "model_table"
                                 << "nothing";
}

// Return (and Enter) presses the focused button, as Space does, and Proceed from a field
// of the Setting step; elsewhere it does nothing.
void TestInitialWindow::returnPressesFocusedButton()
{
    QFETCH(QString, step);
    QFETCH(QString, focus);
    QFETCH(QString, outcome);
    QVERIFY(folder->writeFile(QStringLiteral("settings.json"), threeDevices));
    InitialWindow *w = makeWindow();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The fields of the way not chosen are hidden.
    child<QRadioButton>(w, "tcp_rbutton")->click();
    // The COM and speed fields are only on show with the serial way, and a hidden widget is no
    // fair target for a key, so these two rows switch the way first.
    if (focus == QLatin1String("com_spin") || focus == QLatin1String("baud_combo"))
        child<QRadioButton>(w, "rtu_rbutton")->click();
    child<QPushButton>(w, qPrintable(step))->click();
    auto *target = child<QWidget>(w, qPrintable(focus));
    QVERIFY(target);
    QVERIFY2(target->isVisible(), qPrintable(focus));
    target->setFocus();
    // Asks the window for its own focus widget, which is known even if the window is not the
    // active one on the desktop. The application's focus widget would be null in that case.
    QCOMPARE(w->focusWidget(), target);
    QSignalSpy single(w, &InitialWindow::singleMeterConnectionReady);
    QSignalSpy multiple(w, &InitialWindow::multipleMeterConnectionReady);
    // Noted before the key press, because the rows start with different ways. Except in the row
    // that chooses the serial way, Return must leave it as it was.
    const int way = w->currentSetting().commonSetting.connectWay;
    QTest::keyClick(target, Qt::Key_Return);
    QCOMPARE(single.count(), outcome == QLatin1String("one meter") ? 1 : 0);
    QCOMPARE(multiple.count(), outcome == QLatin1String("saved devices") ? 1 : 0);
    // The window counts as finished for both kinds of connection and in no other case, and it is
    // hidden exactly when it is finished.
    QCOMPARE(w->result(), outcome == QLatin1String("one meter") || outcome == QLatin1String("saved devices"));
    QCOMPARE(w->isVisible(), !w->result());
    const int stepShown = child<QTabWidget>(w, "detail_tabview")->currentIndex();
    if (outcome == QLatin1String("step 2"))
        QCOMPARE(stepShown, 2);
    if (outcome == QLatin1String("RTU chosen"))
        QCOMPARE(w->currentSetting().commonSetting.connectWay, 0);
    else
        QCOMPARE(w->currentSetting().commonSetting.connectWay, way);
}

void TestInitialWindow::windowsOpenInsideTheScreen_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QPoint>("startWindowAt");
    QTest::addColumn<bool>("overStartWindow");
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A window 592 wide and 500 high placed here shows only about its first 150 by 120 pixels. Its
    // centre lies outside the screen, so a dialog simply centred on it would be out of reach.
    const QPoint bottomRight = area.bottomRight() - QPoint(150, 120);
    QTest::newRow("start window") << QString() << bottomRight << false;
    QTest::newRow("Add Meter below") << QStringLiteral("NewMeter") << bottomRight << true;
    // Puts the start window above and to the left of the usable area, where a title bar would be
    // cut off first. The area's own corner is used because it need not be at 0,0.
    QTest::newRow("Add Meter above") << QStringLiteral("NewMeter") << area.topLeft() - QPoint(200, 300) << true;
    QTest::newRow("device edit") << QStringLiteral("UpdateMeter") << bottomRight << true;
    QTest::newRow("removal question") << QStringLiteral("WARNING") << bottomRight << true;
    // The refusal is opened by a dialog and not by the start window, so it only has to be inside
    // the screen and is not compared with the start window's place.
    QTest::newRow("refusal") << QStringLiteral("InvalidDeviceWarningWindow") << bottomRight << false;
}

// Wherever the start window is, every window it opens lies wholly inside the screen's
// available area, title bar included, and as near over the start window as that allows;
// the start window itself opens inside the area too.
void TestInitialWindow::windowsOpenInsideTheScreen()
{
    QFETCH(QString, window);
    QFETCH(QPoint, startWindowAt);
    QFETCH(bool, overStartWindow);
    QVERIFY(folder->writeFile(QStringLiteral("settings.json"), threeDevices));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget *opened = nullptr;
    if (window.isEmpty()) {
        InitialWindow start(nullptr, AppSetting::instance()->initialize());
        start.move(startWindowAt);
        QRect shownAt;
        // The place can be read only while the window is open, so it is copied into shownAt before
        // the close and checked after exec() has returned.
        QTimer::singleShot(0, &start, [&] {
            shownAt = start.frameGeometry();
            start.close();
        });
        start.exec();
        QVERIFY2(area.contains(shownAt), "the start window opened off the screen");
        return;
    }
    InitialWindow *w = makeWindow();
    w->move(startWindowAt);
    if (window == QLatin1String("NewMeter")) {
        child<QPushButton>(w, "add_meter")->click();
        // value(0) gives null when no such window is open, which the common check after the
        // branches reports; first() on an empty list would not be allowed.
        opened = visibleTopLevels<NewMeter>().value(0);
    } else if (window == QLatin1String("UpdateMeter")) {
        clickRowButton(0, 3);
        opened = visibleTopLevels<UpdateMeter>().value(0);
    } else if (window == QLatin1String("WARNING")) {
        clickRowButton(1, 2);
        opened = visibleTopLevels<WARNING>().value(0);
    } else {
        child<QPushButton>(w, "add_meter")->click();
        NewMeter *dialog = visibleTopLevels<NewMeter>().value(0);
        QVERIFY(dialog);
        dialog->activateWindow();
        // Makes the dialog the active window, as it is when a user presses its button. The press
        // with no name entered is what brings up the refusal.
        QApplication::setActiveWindow(dialog);
        child<QPushButton>(dialog, "add_button")->click();
        opened = visibleTopLevels<InvalidDeviceWarningWindow>().value(0);
    }
    QVERIFY(opened);
    // The frame with its title bar is added by the window system, so its true size is known only
    // once the window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(opened));
    const QRect frame = opened->frameGeometry();
    QVERIFY2(area.contains(frame),
             qPrintable(QStringLiteral("%1 opened at %2,%3 %4x%5 in %6x%7")
                            .arg(window)
                            .arg(frame.x())
                            .arg(frame.y())
                            .arg(frame.width())
                            .arg(frame.height())
                            .arg(area.width())
                            .arg(area.height())));
    if (overStartWindow) {
        // Builds the ideal place: a rectangle of the opened window's size with its centre on that
        // of the start window, then moved into the area by the same kind of correction the window
        // itself should have had.
        QRect centred(QPoint(), frame.size());
        centred.moveCenter(w->frameGeometry().center());
        // The allowed distance below is the sum of both directions, so 30 pixels across and 34
        // down, 64 together, still pass, while one pixel more does not.
        const QPoint expected = frameInside(area, centred).topLeft();
        // Before a window is first shown its frame is only estimated, which moves it a little.
        QVERIFY2((frame.topLeft() - expected).manhattanLength() <= 64,
                 qPrintable(QStringLiteral("%1 opened at %2,%3, not over the start window (%4,%5)")
                                .arg(window)
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(expected.x())
                                .arg(expected.y())));
    }
}

void TestInitialWindow::screenshot()
{
    QVERIFY(folder->writeFile(QStringLiteral("settings.json"), threeDevices));
    InitialWindow *w = makeWindow();
    qobject_cast<QCheckBox *>(meterTable()->cellWidget(0, 0))->setChecked(true);
    // Gives the window a moment of event handling, so that pending layout and painting are done
    // before the first picture.
    QTest::qWait(50);
    // The environment variable wins over the folder fixed at build time. The macro of the same
    // name has to be a string literal, since QStringLiteral takes nothing else.
    const QString dir = qEnvironmentVariable("QV_ARTIFACT_DIR", QStringLiteral(QV_ARTIFACT_DIR));
    QVERIFY(QDir().mkpath(dir));
    // Only the saving is checked here; the pictures are made for people to look at and are not
    // compared with anything. save() reports false if the file cannot be written.
    QVERIFY(w->grab().save(dir + QStringLiteral("/start-window.png")));
    child<QPushButton>(w, "model_button")->click();
    QVERIFY(w->grab().save(dir + QStringLiteral("/start-window-model.png")));
    child<QPushButton>(w, "setting_button")->click();
    QVERIFY(w->grab().save(dir + QStringLiteral("/start-window-setting.png")));
}

// Supplies main() with a QApplication, which widgets need. The .moc file included after it is
// generated from this source, because a class with Q_OBJECT that is declared in a .cpp file has no
// header from which its meta-object code could be built.
QTEST_MAIN(TestInitialWindow)
#include "tst_initialwindow.moc"
