#pragma once

#include <QCheckBox>
#include <QVariant>

// A check box that carries a tag and reports it when ticked or cleared.
class SelectCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit SelectCheckBox(QWidget *parent = nullptr);

    void setTag(const QVariant &tag);
    QVariant tag() const { return m_tag; }

signals:
    void addTag(QVariant tag);
    void removeTag(QVariant tag);

public slots:
    void sendTag(int state);

private:
    QVariant m_tag;
};
