// Windows open wholly inside the available area of their screen: over the window they
// belong to, where they were when they open again, and smaller when they are too large.
#include "widgets/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

QRect availableArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Shows the window as the program does: placed, then shown.
bool openPlaced(QWidget *window, const QWidget *owner)
{
    placeInsideScreen(window, owner);
    window->show();
    return QTest::qWaitForWindowExposed(window);
}

} // namespace

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void frameInsideArea_data()
    {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("inside stays") << QRect(10, 20, 300, 200) << QRect(10, 20, 300, 200);
        QTest::newRow("below the bottom") << QRect(0, 515, 800, 540) << QRect(0, 60, 800, 540);
        QTest::newRow("right of the edge") << QRect(700, 10, 300, 200) << QRect(500, 10, 300, 200);
        QTest::newRow("above and left") << QRect(-50, -30, 300, 200) << QRect(0, 0, 300, 200);
        QTest::newRow("larger than the area") << QRect(100, 100, 1600, 940) << QRect(0, 0, 800, 600);
    }

    void frameInsideArea()
    {
        QFETCH(QRect, wanted);
        QFETCH(QRect, expected);
        QCOMPARE(frameInside(QRect(0, 0, 800, 600), wanted), expected);
    }

    // Wherever the owner is, even partly off the screen, the window opens inside the area
    // (frame included), as near the owner's centre as it can.
    void opensInsideOverItsOwner_data()
    {
        QTest::addColumn<QPoint>("ownerCorner");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("centred");
        const QRect area = availableArea();
        QTest::newRow("owner at the bottom")
            << QPoint(area.left() + 20, area.bottom() - 100) << QSize(600, 500) << false;
        QTest::newRow("owner at the right") << QPoint(area.right() - 100, area.top() + 20) << QSize(600, 500) << false;
        QTest::newRow("owner in the middle") << area.center() - QPoint(150, 100) << QSize(200, 100) << true;
        QTest::newRow("window taller than the area") << area.topLeft() << QSize(400, area.height() + 200) << false;
    }

    void opensInsideOverItsOwner()
    {
        QFETCH(QPoint, ownerCorner);
        QFETCH(QSize, size);
        QFETCH(bool, centred);
        QWidget owner;
        owner.resize(300, 200);
        owner.move(ownerCorner);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));

        QWidget window;
        window.resize(size);
        QVERIFY(openPlaced(&window, &owner));
        const QRect area = availableArea();
        QVERIFY2(area.contains(window.frameGeometry()),
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                .arg(window.frameGeometry().x())
                                .arg(window.frameGeometry().y())
                                .arg(window.frameGeometry().width())
                                .arg(window.frameGeometry().height())));
        // Before a window is first shown its frame is only estimated, which moves it a little.
        if (centred)
            QVERIFY((window.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength() <= 50);
    }

    // Closed and opened again, a window comes back where it was (here: where the user left
    // it), unless that is off the screen now.
    void opensAgainWhereItWas()
    {
        const QRect area = availableArea();
        QWidget window;
        window.resize(200, 150);
        QVERIFY(openPlaced(&window, nullptr));
        const QPoint chosen = area.topLeft() + QPoint(30, 40);
        window.move(chosen);
        window.hide();
        QVERIFY(openPlaced(&window, nullptr));
        QCOMPARE(window.pos(), chosen);

        window.move(area.left() + 10, area.bottom() - 20);
        window.hide();
        QVERIFY(openPlaced(&window, nullptr));
        QVERIFY(area.contains(window.frameGeometry()));
        QCOMPARE(window.pos().x(), area.left() + 10);
    }

    // A window that is open already stays where it is.
    void openWindowIsLeftAlone()
    {
        QWidget window;
        window.resize(200, 150);
        QVERIFY(openPlaced(&window, nullptr));
        const QPoint at = window.pos() + QPoint(5, 5);
        window.move(at);
        placeInsideScreen(&window, nullptr);
        QCOMPARE(window.pos(), at);
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_window_placement.moc"
