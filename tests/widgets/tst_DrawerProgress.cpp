#include "widgets/DrawerButton.h"
#include "widgets/ProgressCircle.h"

#include <QDir>
#include <QPixmap>
#include <QPixmapCache>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QtTest>

class TestDrawerProgress : public QObject
{
    Q_OBJECT

private slots:
    void drawerButtonToggles()
    {
        DrawerButton button;
        QPixmap offPixmap(8, 8), onPixmap(8, 8);
        offPixmap.fill(Qt::red);
        onPixmap.fill(Qt::green);
        const QIcon off(offPixmap), on(onPixmap);
        button.setOnIcon(on);
        QVERIFY(button.icon().isNull()); // the on icon is not shown yet
        button.setOffIcon(off);
        QCOMPARE(button.icon().cacheKey(), off.cacheKey());
        button.setModel(2);
        QVector<QPair<int, bool>> spy;
        connect(&button, &DrawerButton::stateChanged, this, [&spy](MeterModel model, bool state) {
            spy.append({model, state});
        });

        button.click();
        QCOMPARE(button.state(), true);
        QCOMPARE(button.icon().cacheKey(), on.cacheKey());
        button.click();
        QCOMPARE(button.state(), false);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).first, 2);
        QCOMPARE(spy.at(0).second, true);
        QCOMPARE(spy.at(1).second, false);

        button.setState(false); // unchanged, still reported
        QCOMPARE(spy.count(), 3);
        QCOMPARE(spy.at(2).second, false);
        QCOMPARE(button.icon().cacheKey(), off.cacheKey());
    }

    void progressCircleValues()
    {
        ProgressCircle circle;
        QCOMPARE(circle.infiniteAnimation()->state(), QAbstractAnimation::Running);
        QSignalSpy values(&circle, &ProgressCircle::valueChanged);
        QSignalSpy maxima(&circle, &ProgressCircle::maximumChanged);

        circle.setValue(-5); // becomes 0, the current value
        QCOMPARE(values.count(), 0);
        QCOMPARE(circle.valueAnimation()->state(), QAbstractAnimation::Stopped);

        circle.setMaximum(10);
        QCOMPARE(maxima.count(), 1);
        QCOMPARE(circle.infiniteAnimation()->state(), QAbstractAnimation::Stopped);
        circle.setValue(5);
        QCOMPARE(values.count(), 1);
        QCOMPARE(circle.value(), 5);
        QCOMPARE(circle.valueAnimation()->state(), QAbstractAnimation::Running);
        QCOMPARE(circle.valueAnimation()->duration(), 250);
        QTRY_COMPARE(circle.visibleValue(), 5);

        circle.setMaximum(-3); // becomes 0: spinning again
        QCOMPARE(circle.maximum(), 0);
        QCOMPARE(circle.infiniteAnimation()->state(), QAbstractAnimation::Running);

        circle.setOuterRadius(1.5);
        QCOMPARE(circle.outerRadius(), 1.0);
        circle.setInnerRadius(-0.2);
        QCOMPARE(circle.innerRadius(), 0.0);
        QCOMPARE(circle.property("color").value<QColor>(), QColor(110, 190, 235));
    }

    void progressCircleDrawing()
    {
        ProgressCircle circle;
        circle.infiniteAnimation()->stop();
        circle.resize(200, 100);
        circle.setMaximum(10);
        circle.setValue(20); // above the maximum: a full ring
        QTRY_COMPARE(circle.visibleValue(), 20);
        QCOMPARE(circle.pixmapKey(), QString("0,20,10,0.6,1,200,100,%1").arg(QColor(110, 190, 235).rgb()));

        // Wider than high: the ring is drawn in a centred square of the height.
        QCOMPARE(ProgressCircle::squared(QRectF(0, 0, 200, 100)), QRectF(50, 0, 100, 100));
        const QImage full = circle.generatePixmap().toImage();
        QCOMPARE(full.size(), QSize(100, 100));
        const QColor blue(110, 190, 235);
        QCOMPARE(full.pixelColor(50, 10), blue);              // twelve o'clock
        QCOMPARE(full.pixelColor(10, 50), blue);              // nine o'clock
        QCOMPARE(full.pixelColor(50, 50), QColor(Qt::white)); // the hole
        QCOMPARE(full.pixelColor(0, 0).alpha(), 0);

        circle.setValue(5); // half: clockwise from twelve to six o'clock
        QTRY_COMPARE(circle.visibleValue(), 5);
        const QImage half = circle.generatePixmap().toImage();
        QCOMPARE(half.pixelColor(90, 50), blue);                  // three o'clock
        QCOMPARE(half.pixelColor(10, 50), QColor(225, 225, 225)); // nine o'clock: track

        const QString dir = qEnvironmentVariable("QV_ARTIFACT_DIR", QV_ARTIFACT_DIR);
        QDir().mkpath(dir);
        circle.grab().save(dir + "/progress_circle_half.png");
        QPixmap cached;
        QVERIFY(QPixmapCache::find(circle.pixmapKey(), &cached));
    }
};

QTEST_MAIN(TestDrawerProgress)
#include "tst_DrawerProgress.moc"
