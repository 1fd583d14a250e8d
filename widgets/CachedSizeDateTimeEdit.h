#pragma once

#include <QDateTimeEdit>

// A date-time editor whose size hints are measured once per font and look and then shared
// by every editor with the same format, range and look, as CachedSizeSpinBox does for spin
// boxes: each editor would otherwise format its least and greatest date and measure both
// texts. The hints are QDateTimeEdit's, measured by the first editor with a look. An
// editor under a style sheet measures itself; so does one whose format or zone changed
// after it was measured, as QDateTimeEdit then keeps its earlier measure.
class CachedSizeDateTimeEdit : public QDateTimeEdit
{
public:
    explicit CachedSizeDateTimeEdit(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    struct Hints
    {
        QSize preferred;
        QSize minimum;
    };

private:
    bool shareable() const;
    Hints hints() const;

    // The format and zone of this editor's own measure, once it made one.
    mutable QString m_measuredFormat;
    mutable int m_measuredSpec = -1;
};
