#pragma once

#include <QMap>
#include <QPair>
#include <QString>
#include <QTreeView>
#include <QVector>

class QStandardItemModel;

// One selectable parameter: ((register id, display name), (start address, width)).
// Width is the number of Modbus registers the value occupies: 1 or 2.
using ParaTreeEntry = QPair<QPair<int, QString>, QPair<int, int>>;

// Every selectable parameter of a page, by class, in page-model order.
using ParaCatalogue = QVector<QPair<QString, QVector<ParaTreeEntry>>>;

// Names moved between the two trees. As a left list: one pair per class with the
// names still available. As a right list and as a move payload: one pair per chosen
// parameter, whose inner vector holds exactly that parameter.
using NameVec = QVector<QPair<QString, QVector<QPair<int, QString>>>>;

// One half of a parameter selection: the left tree lists what is still available in
// the current class, the right tree what has been chosen, in the order of choice.
// Names move only through the slots (the page's buttons), never by drag and drop.
//
// A parameter is identified by its register id throughout. Display names come from
// the Parse files and may be empty or repeated; matching on them would let one choice
// count the registers of several parameters.
class ParaTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit ParaTreeView(QWidget *parent = nullptr);
    ~ParaTreeView() override;

    void setIsRight(int isRight);
    void setMaxSpace(int maxSpace);
    void setUsedSpace(int usedSpace);
    void setParaCatalogue(const ParaCatalogue &catalogue);
    void setClassMap(const QMap<QString, QString> &classMap);
    void setNameList(const NameVec &nameVec);

    ParaCatalogue getParaCatalogue() const { return m_paraCatalogue; }
    NameVec getRightList() const { return m_rightNameList; }
    QMap<QString, QString> getClassMap() const { return m_classMap; }

    int isRight() const { return m_isRight; }
    int maxSpace() const { return m_maxSpace; }
    int usedSpace() const { return m_usedSpace; }
    QString currentClassName() const { return m_currentClassName; }
    NameVec getLeftList() const { return m_leftNameList; }

    // Rebuilds the rows from the lists and reports the space in use.
    void refresh();

signals:
    void addToRightSig(NameVec nameVec);
    void spaceNotEnoughSig();
    void usedSpaceChangeSig(QString space);
    void remainSpaceChangeSig(QString space);
    void addToLeftSig(NameVec nameVec);
    void valueChangeSig(int maxSpace, int usedSpace, QVector<int> valueVec);

public slots:
    void setCurrentClassName(QString className);
    void removeFromLeft();
    void addToLeft(NameVec nameVec);
    void removeFromRight();
    void removeAllFromRight();
    void addToRight(NameVec nameVec);

private:
    // The catalogue entry of a register, looked up in the given class first and then
    // in every class; nullptr when the catalogue lacks it.
    const ParaTreeEntry *findEntry(int registerId, const QString &preferredClass) const;
    void appendRow(int registerId, const QString &name);

    QStandardItemModel *m_model;
    int m_isRight = 0;
    int m_maxSpace = 0;
    ParaCatalogue m_paraCatalogue;
    QMap<QString, QString> m_classMap;
    QString m_currentClassName;
    int m_usedSpace = 0;
    NameVec m_leftNameList;
    NameVec m_rightNameList;
};
