#pragma once

#include "widgets/PolarPaint.h"

#include <QList>
#include <QWidget>

class PolarChart;
class QHBoxLayout;
class QLabel;
class QTabWidget;

// The phasor diagrams of one phasor page: one tab per diagram, and to the right a
// side label with the text lines the value presenter writes.
class PolarChartFrame : public QWidget
{
    Q_OBJECT

public:
    PolarChartFrame(const QVector<PolarChartTab> &tabs, QWidget *parent = nullptr);
    ~PolarChartFrame() override;

    // Data of every tab, one entry per tab in tab order. Only the current tab's
    // chart receives its entry; without a current tab or its entry nothing is handed on.
    void setData(const QVector<QVector<PhasorPoint>> &data);
    void setLabelText(const QString &text);
    int currentIndex() const;
    float maxMagnitude(int tabIndex) const;

    QTabWidget *tabWidget() const { return m_tabWidget; }
    QLabel *sideLabel() const { return m_sideLabel; }
    QList<PolarChart *> charts() const { return m_charts; }
    QVector<QVector<PhasorPoint>> data() const { return m_data; }

private:
    QHBoxLayout *m_layout;
    QLabel *m_sideLabel;
    QTabWidget *m_tabWidget;
    QList<PolarChart *> m_charts;
    QVector<QVector<PhasorPoint>> m_data;
};
