/*
 * Shows the program's windows one at a time, measures whether their texts and widgets fit, and
 * fails with the number of misfits. shownFit shows a window, lets its pending layout finish and
 * collects the findings; verifyFits adds the screenshot, the log lines and the verdict, so a test
 * mainly has to bring its window into the state to be measured. The fit check is itself tried on
 * small windows built with a known fault. initTestCase has to run first, as it sets the style and
 * fills the work folder that the tests share.
 */
#include "app/AppStyle.h"
#include "app/InitialWindow.h"
#include "app/InvalidDeviceWarningWindow.h"
#include "app/MainWindow.h"
#include "app/NewMeter.h"
#include "app/UpdateMeter.h"
#include "app/WARNING.h"
#include "config/AppSetting.h"
#include "config/MeterListFile.h"
#include "firmware/MeterUpdateWindow.h"
#include "support/TestWorkFolder.h"
#include "support/WidgetFitCheck.h"
#include "view/MeterMode.h"
#include "widgets/ViewMsgBox.h"
#include "window/ViewWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Written to settings.json by initTestCase. The first entry carries the wide values: a
// 21-character name, a 15-character IP address (the longest dotted form), and three- and
// five-digit numbers.
const char *const twoDevices = R"([
 {"model":0,"connectWay":0,"name":"Feeder Bay 12 Incomer",
  "modbusCommonSetting":{"timeout":1000,"scanRate":1000},
  "modbusRTUSetting":{"comNumber":12,"slaveAddress":247,"baudRate":5,"parity":2},
  "modbusTCPSetting":{"ipAddress":"192.168.100.200","unitID":255,"portNumber":50200}},
 {"model":1,"connectWay":1,"name":"Charger 4",
  "modbusCommonSetting":{"timeout":30000,"scanRate":60000},
  "modbusRTUSetting":{"comNumber":1,"slaveAddress":1,"baudRate":0,"parity":0},
  "modbusTCPSetting":{"ipAddress":"10.0.0.1","unitID":1,"portNumber":502}}
])";

QString artifactDir()
{
    // The environment variable wins at run time; the macro of the same name, fixed when the test
    // is built, is used when the variable is not set.
    const QString dir = qEnvironmentVariable("QV_ARTIFACT_DIR", QStringLiteral(QV_ARTIFACT_DIR));
    QDir().mkpath(dir);
    return dir;
}

// Shows the window, lets it lay itself out and returns what the fit check finds.
QStringList shownFit(QWidget *window)
{
    // A window that never appears is reported as a finding, because sizes read before the window
    // is exposed would not be those of its final layout.
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return {QStringLiteral("the window was not shown")};
    // Layout requests are posted events, so they are delivered before anything is measured;
    // processEvents then handles what they and the window system caused.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return checkWidgetsFit(window);
}

using BuildFaulty = std::function<void(QWidget *)>;

} // namespace

// Lets QTest keep the builder in a data column and QFETCH read it back. It has to stand outside
// the namespace, after the alias and before the first addColumn of that type.
Q_DECLARE_METATYPE(BuildFaulty)

// The start window, the main window's status bar, the device dialogs, the warning and
// message windows and the firmware-update window, each filled with the longest texts
// they show, keep every text whole and every widget inside its parent in the fonts
// the program installs. The start window's steps are saved as screenshots.
class TestWindowFit : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWorkFolder> folder;

    // Shows the window and checks root, the whole window unless named.
    void verifyFits(QWidget *window, const QString &name, QWidget *root = nullptr)
    {
        // Runs even when root is given, since it is also what shows the window and settles the
        // layout; the findings for root then take the place of the window's.
        QStringList violations = shownFit(window);
        if (root)
            violations = checkWidgetsFit(root);
        // Saved before the verdict, so a failing run leaves its picture too. A QVERIFY that fails
        // here returns from this helper only: the calling test goes on, but is already marked as
        // failed.
        QVERIFY(window->grab().save(artifactDir() + QStringLiteral("/fit-") + name + QStringLiteral(".png")));
        // Each finding gets its own log line, as the failure message below gives just their
        // number.
        for (const QString &violation : violations)
            qWarning().noquote() << violation;
        QVERIFY2(violations.isEmpty(), qPrintable(QString::number(violations.size()) + " texts or widgets cut"));
    }

private slots:
    // The check itself finds each kind of fault it looks for, on a small window that has it.
    void checkFindsFaults_data()
    {
        // build puts one fault into an empty window; finding is a piece of the message that the
        // check must give for it.
        QTest::addColumn<BuildFaulty>("build");
        QTest::addColumn<QString>("finding");
        QTest::newRow("text cut") << BuildFaulty([](QWidget *window) {
            auto *label = new QLabel(QStringLiteral("Average Phase Voltage"), window);
            label->setGeometry(5, 5, 40, 20);
        }) << QStringLiteral("Average Phase Voltage");
        QTest::newRow("outside its parent") << BuildFaulty([](QWidget *window) {
            auto *frame = new QWidget(window);
            // The child put into this frame starts at x = 60 and is 80 wide, so it ends at 140, 40
            // pixels beyond the frame's 100.
            frame->setGeometry(0, 0, 100, 40);
            new QWidget(frame);
            frame->findChild<QWidget *>()->setGeometry(60, 10, 80, 20);
        }) << QStringLiteral("lies partly outside its parent");
        QTest::newRow("squeezed layout") << BuildFaulty([](QWidget *window) {
            auto *frame = new QWidget(window);
            // Two boxes of at least 50 need 100 pixels, plus margins and spacing, but the fixed
            // size holds the frame at 80, so the layout has to push them over each other.
            frame->setFixedSize(80, 30);
            auto *layout = new QHBoxLayout(frame);
            for (const char *name : {"first", "second"}) {
                auto *box = new QWidget(frame);
                box->setObjectName(QLatin1String(name));
                box->setMinimumWidth(50);
                layout->addWidget(box);
            }
        }) << QStringLiteral("overlaps");
        QTest::newRow("table title cut") << BuildFaulty([](QWidget *window) {
            auto *table = new QTableView(window);
            table->setGeometry(0, 0, 200, 100);
            // The table is made the model's parent because setModel does not take ownership.
            auto *model = new QStandardItemModel(table);
            model->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("Active Energy Import [kWh]")});
            table->setModel(model);
            // Comes after setModel, as the header has no section 1 until the model gives it two
            // columns.
            table->horizontalHeader()->resizeSection(1, 60);
        }) << QStringLiteral("\"Active Energy Import [kWh]\" needs");
        QTest::newRow("combo box text cut") << BuildFaulty([](QWidget *window) {
            auto *combo = new QComboBox(window);
            combo->addItems({QStringLiteral("Va"), QStringLiteral("None")});
            // Makes the longer entry the one displayed; with "Va" current, the text named in the
            // finding would not be on show.
            combo->setCurrentIndex(1);
            combo->setGeometry(5, 5, 40, 25);
        }) << QStringLiteral("\"None\" needs");
    }

    void checkFindsFaults()
    {
        QFETCH(BuildFaulty, build);
        QFETCH(QString, finding);
        QWidget window;
        window.resize(200, 100);
        // The fault is built in before the window is shown. What build creates belongs to the
        // window and is deleted with it at the end of the row.
        build(&window);
        const QStringList violations = shownFit(&window);
        // One finding with the expected text is enough, and others beside it do no harm. On
        // failure the message lists whatever was found.
        QVERIFY2(!violations.filter(finding).isEmpty(), qPrintable(violations.join(QLatin1Char('\n'))));
    }

    void initTestCase()
    {
        // QTest calls this once before the other tests, so the style is in place before any window
        // is built and measured. The folder is activated before the device list is written into
        // it.
        applyApplicationStyle();
        folder.reset(new TestWorkFolder);
        QVERIFY(folder->activate());
        QVERIFY(folder->writeFile(QStringLiteral("settings.json"), twoDevices));
    }

    void startWindow_data()
    {
        QTest::addColumn<QString>("step");
        // These are the object names of the buttons, by which the test finds the one to click. The
        // part before the underscore names the screenshot: "model_button" gives
        // fit-start-window-model.png.
        for (const char *step : {"model_button", "connection_button", "setting_button", "customize_button"})
            QTest::newRow(step) << QString::fromLatin1(step);
    }

    void startWindow()
    {
        QFETCH(QString, step);
        InitialWindow window(nullptr, AppSetting::instance()->initialize());
        window.show();
        // The button is clicked on a window already on screen; verifyFits then shows it again
        // without effect and handles the layout events that the click left behind.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.findChild<QPushButton *>(step)->click();
        verifyFits(&window, QStringLiteral("start-window-") + step.section('_', 0, 0));
    }

    void startWindowInSmallArea_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("step");
        // What the start window is given of an 800 x 500 area (a 1600 x 1000 screen at 200 %)
        // below a title bar, and of a 683 x 384 one (1366 x 768 at 200 %) below a panel.
        for (const QSize size : {QSize(592, 462), QSize(592, 320)}) {
            // Two sizes by four steps give eight rows, named like "320 high, setting_button".
            for (const char *step : {"model_button", "connection_button", "setting_button", "customize_button"})
                QTest::addRow("%d high, %s", size.height(), step) << size << QString::fromLatin1(step);
        }
    }

    // A start window smaller than its form keeps every text whole and every control in view:
    // Proceed and Connect without scrolling while the window is at least 390 high, every
    // control of the step shown at most a scroll away below that.
    void startWindowInSmallArea()
    {
        QFETCH(QSize, size);
        QFETCH(QString, step);
        InitialWindow window(nullptr, AppSetting::instance()->initialize());
        // Sized before it is shown, so the window is laid out for the small area from the start.
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.findChild<QPushButton *>(step)->click();
        verifyFits(&window, QStringLiteral("start-window-%1-").arg(size.height()) + step.section('_', 0, 0));
        auto *scroll = window.findChild<QScrollArea *>();
        QVERIFY(scroll);
        // Two conditions, as either alone could miss a cut: the rectangle must lie inside the
        // window, and the visible region, which is also clipped by parents such as the scroll
        // area's viewport, must span the whole widget.
        const auto wholeInView = [&window](QWidget *w) {
            const QRect at(w->mapTo(&window, QPoint()), w->size());
            return window.rect().contains(at) && w->visibleRegion().boundingRect() == w->rect();
        };
        // Scrolls the form until the whole of w is in view (as far as the form allows).
        const auto scrollTo = [scroll](QWidget *w) {
            // ensureVisible takes a point in the form's coordinates and margins around it, so the
            // centre with half the size plus one covers all of w. A control 80 wide at x = 100 has
            // its centre at 139 and a margin of 41, which takes in 98 to 180. w must be a
            // descendant of the form for mapTo to work.
            const QRect at(w->mapTo(scroll->widget(), QPoint()), w->size());
            scroll->ensureVisible(at.center().x(), at.center().y(), at.width() / 2 + 1, at.height() / 2 + 1);
        };
        // True for the 462 high rows, false for the 320 high ones.
        const bool tallEnough = size.height() >= 390;
        // Goes before the loop over all controls, which scrolls: at 462 high the buttons are
        // judged at the position the form has after the step's click. A button that the step hides
        // is passed over.
        for (const char *name : {"proceed_button", "multi_connection"}) {
            auto *button = window.findChild<QPushButton *>(QLatin1String(name));
            if (!button->isVisible())
                continue;
            if (!tallEnough)
                scrollTo(button);
            QVERIFY2(wholeInView(button), name);
        }
        for (QWidget *control : window.findChildren<QWidget *>()) {
            // QAbstractButton takes in push buttons, check boxes and radio buttons alike. Labels
            // and plain containers are left out, as they are not operated.
            const bool isControl = qobject_cast<QAbstractButton *>(control) || qobject_cast<QLineEdit *>(control)
                || qobject_cast<QAbstractSpinBox *>(control) || qobject_cast<QComboBox *>(control)
                || qobject_cast<QTableWidget *>(control);
            // A table's cell widgets scroll with the table.
            bool inTable = false;
            for (QWidget *p = control->parentWidget(); p && !inTable; p = p->parentWidget())
                inTable = qobject_cast<QTableWidget *>(p) != nullptr;
            // Children of a tab bar, such as its own scroll arrows, are skipped because the tab
            // bar manages them, not the form.
            if (!isControl || inTable || !control->isVisible() || qobject_cast<QTabBar *>(control->parentWidget()))
                continue;
            // Each control is scrolled to anew, since bringing the one before it into view may
            // have moved this one out.
            scrollTo(control);
            if (qobject_cast<QTableWidget *>(control)) // a table shows at least some rows
                QVERIFY2(control->visibleRegion().boundingRect().height() >= 100, qPrintable(control->objectName()));
            else
                QVERIFY2(wholeInView(control),
                         qPrintable(QStringLiteral("%1 at %2,%3 %4x%5, in view %6x%7")
                                        .arg(control->objectName())
                                        .arg(control->mapTo(&window, QPoint()).x())
                                        .arg(control->mapTo(&window, QPoint()).y())
                                        .arg(control->width())
                                        .arg(control->height())
                                        .arg(control->visibleRegion().boundingRect().width())
                                        .arg(control->visibleRegion().boundingRect().height())));
        }
    }

    void deviceDialogs_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("NewMeter") << false;
        QTest::newRow("UpdateMeter") << true;
    }

    void deviceDialogs()
    {
        QFETCH(bool, edit);
        if (edit) {
            UpdateMeter dialog;
            // The row is chosen before the device is loaded. Entry 0 of twoDevices has the longer
            // name and the wider numbers.
            dialog.setRow(0);
            dialog.loadDevice();
            verifyFits(&dialog, QStringLiteral("update-meter"));
        } else {
            NewMeter dialog;
            dialog.setupForm();
            verifyFits(&dialog, QStringLiteral("new-meter"));
        }
    }

    void warningWindows_data()
    {
        QTest::addColumn<QString>("text");
        // The constants are the program's own, so a reworded text is measured without a change
        // here. The text doubles as the row's name in the test log.
        for (const char *text : {MeterListFile::emptyNameAddText, MeterListFile::identicalNameAddText,
                                 MeterListFile::emptyNameUpdateText, MeterListFile::identicalNameUpdateText})
            QTest::newRow(text) << QString::fromLatin1(text);
    }

    void warningWindows()
    {
        QFETCH(QString, text);
        InvalidDeviceWarningWindow refusal;
        refusal.setWarningText(text);
        // Every row saves under this one name, so the picture left at the end is that of the last
        // row run. The two message box tests below do the same.
        verifyFits(&refusal, QStringLiteral("refusal"));
    }

    void removalQuestion()
    {
        WARNING question;
        question.setDeviceName(QStringLiteral("Feeder Bay 12 Incomer"));
        question.showQuestion();
        verifyFits(&question, QStringLiteral("removal-question"));
    }

    void meterMessageBox_data()
    {
        QTest::addColumn<QString>("text");
        // The ViewWindow constants follow any rewording in the program; the two literals at the
        // end have to be kept in step by hand.
        for (const char *text :
             {ViewWindow::connectingText, ViewWindow::connectFailedText, ViewWindow::readingSettingsText,
              ViewWindow::independentWarningText, ViewWindow::notReadText, ViewWindow::invalidWriteAllText,
              "Are you sure you want to set time?", "Nothing need to be updated!"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }

    void meterMessageBox()
    {
        QFETCH(QString, text);
        ViewMsgBox box(nullptr);
        box.setText(text);
        verifyFits(&box, QStringLiteral("message-box"));
    }

    void warningMessageBoxes_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *text : {"Do you want to exit?", "Space is Not Enough!", "Please Stop Datalog Reading First!",
                                 "Please Stop Dual Source Reading First!"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }

    void warningMessageBoxes()
    {
        QFETCH(QString, text);
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Yes | QMessageBox::No);
        verifyFits(&box, QStringLiteral("warning-box"));
    }

    void statusBar()
    {
        MainWindow window;
        window.resize(1280, 720);
        MeterMode mode;
        mode.independentOff = 1;
        window.meterModeDisplay(SortString(QStringLiteral("Com12-247")), mode);
        window.statusBar()->setStyleSheet(QStringLiteral("QStatusBar{color:rgb(220,20,60)}"));
        // The message goes away after 2000 ms, counted from here and not from when the window
        // appears, so nothing slow belongs between this call and the check.
        window.statusBar()->showMessage(QStringLiteral("Current Page Data Log Read Failed!"), 2000);
        // Just the status bar is judged, while the screenshot shows the whole main window.
        verifyFits(&window, QStringLiteral("main-window-status-bar"), window.statusBar());
    }

    void firmwareUpdateWindow()
    {
        MeterUpdateWindow window;
        // Port 12 is the second of the three, hence row 1 in the table accesses below.
        window.setUpdateTable({3, 12, 255}, {SortString(QStringLiteral("Com12-247"))});
        // The window shows what a Connect of its own reports: a file is chosen, the
        // row of port 12 ticked and Connect pressed first.
        const QString firmware = QStringLiteral("OvriDC_EV_315_Release.mfw");
        QVERIFY(folder->writeFile(firmware, "FW"));
        // selectFile does not return while its dialog is open, so the answer is armed beforehand:
        // the timer fires in the dialog's own event loop and looks every 20 ms for a file dialog
        // on top.
        QTimer answer;
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, &answer, [&] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                // Stopped first, so that no further tick fills in the dialog again while it
                // closes.
                answer.stop();
                // fileNameEdit is the name field of Qt's own file dialog; a native dialog has no
                // such child widget.
                dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(folder->filePath(firmware));
                // accept is protected in QFileDialog but public in QDialog. The cast makes the
                // call possible, and being virtual it still runs the file dialog's version.
                static_cast<QDialog *>(dialog)->accept();
            }
        });
        answer.start();
        window.selectFile();
        // Covers a selectFile that returned without opening a dialog, in which case the timer
        // would still be running.
        answer.stop();
        QCOMPARE(window.firmwarePath(), folder->filePath(firmware));
        QTableWidget *table = window.findChild<QTableWidget *>(QStringLiteral("com_table"));
        table->cellWidget(1, 0)->findChild<QCheckBox *>()->setChecked(true);
        window.findChild<QPushButton *>(QStringLiteral("connect_button"))->click();
        // Read after the click and passed to each report below, so that they carry the phase the
        // window is in once Connect was pressed.
        const int phase = window.phase();
        window.setBinInfo(phase, QStringLiteral("OvriDC EV"), QStringLiteral("315"));
        window.setDeviceInfo(phase, 12, QStringLiteral("OvriDC EV"), QStringLiteral("3.15"), QStringLiteral("3.15"));
        window.showConnectResult(phase, 12, 0);
        // Proceed is pressed after the connect result is in, and the progress report follows it.
        window.findChild<QPushButton *>(QStringLiteral("proceed_button"))->click();
        window.showUpdateStatus(phase, 12, 99.9f);
        // Makes sure that the progress reached the row of port 12 before the fit is judged;
        // otherwise an empty cell would pass as fitting.
        QCOMPARE(table->item(1, 6)->text(), QStringLiteral("99.9%"));
        verifyFits(&window, QStringLiteral("firmware-update"));
    }
};

QTEST_MAIN(TestWindowFit)
#include "tst_window_fit.moc"
