#pragma once

#include <QStringList>
#include <QPair>
#include <QVector>
#include <QWidget>
#include <QtCharts/QChartGlobal>

QT_CHARTS_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QBarSet;
class QBarCategoryAxis;
QT_CHARTS_END_NAMESPACE

class QPushButton;

// One bar chart of a spectrum page: one bar per category, with buttons to step the
// value axis through fixed zoom levels and to cycle the visible categories through
// the first, second and last third and back to all of them.
class BarChartFrame : public QWidget
{
    Q_OBJECT

public:
    // laidOut: a chart a frame of the same title and categories gave up (takeChart), laid
    // out already; it is set back to how a new chart starts. Without one the frame builds
    // its chart.
    BarChartFrame(const QString &title, const QStringList &categories, QtCharts::QChart *laidOut = nullptr);
    ~BarChartFrame() override;

    // bar is the category index among all categories. A bar outside the visible
    // range is dropped; it is filled again by the next read once visible.
    void setBarValue(int bar, float value);
    // The values of a read, (bar, value) each, set as setBarValue sets them. The chart
    // lays its bars out once for all of them, where it does so once a value otherwise.
    void setBarValues(const QVector<QPair<int, float>> &values);

    QtCharts::QChart *createChart();
    // Takes the chart out of the frame as it is laid out, for a later frame; the caller
    // owns it. The frame shows no chart afterwards and is only to be deleted.
    QtCharts::QChart *takeChart();
    // Sizes the frame and lays its chart out for that size before it is first shown:
    // the chart then lays out, measuring every axis label, once and not again for the
    // size it gets when shown.
    void layOutAt(const QSize &size);

    // Read access for the value presenter and for checks.
    const QString &title() const { return m_title; }
    const QStringList &categories() const { return m_categories; }
    QtCharts::QChartView *chartView() const { return m_chartView; }
    QtCharts::QBarSet *barSet() const { return m_barSet; }
    QtCharts::QBarCategoryAxis *categoryAxis() const { return m_categoryAxis; }
    QPushButton *upButton() const { return m_upButton; }
    QPushButton *downButton() const { return m_downButton; }
    QPushButton *rangeButton() const { return m_rangeButton; }
    int zoomIndex() const { return m_zoomIndex; }
    int rangeStep() const { return m_rangeStep; }
    int firstVisible() const { return m_firstVisible; }
    int lastVisible() const { return m_lastVisible; }
    // The value axis maximum shown now.
    double valueAxisMax() const;

public slots:
    void scaleUp();
    void scaleDown();
    void switchRange();

private:
    QString chartTitle() const;
    QtCharts::QChart *startOver(QtCharts::QChart *chart);
    void applyZoom();

    QString m_title;
    QtCharts::QChartView *m_chartView = nullptr;
    QPushButton *m_upButton = nullptr;
    QPushButton *m_downButton = nullptr;
    QPushButton *m_rangeButton = nullptr;
    QtCharts::QBarSet *m_barSet = nullptr;
    QtCharts::QBarCategoryAxis *m_categoryAxis = nullptr;
    QStringList m_categories;
    int m_zoomIndex = 0;
    int m_rangeStep = 0;
    int m_firstVisible = 0;
    int m_lastVisible = -1;
};
