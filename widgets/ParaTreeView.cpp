#include "widgets/ParaTreeView.h"
#include "widgets/WidgetsLogging.h"

#include <QDebug>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStandardItem>
#include <QStandardItemModel>

namespace {
// Each row carries the register id of its parameter beside the display name.
constexpr int RegisterIdRole = Qt::UserRole + 1;
} // namespace

ParaTreeView::ParaTreeView(QWidget *parent) : QTreeView(parent), m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    header()->hide();
    setSelectionMode(QAbstractItemView::MultiSelection);
}

ParaTreeView::~ParaTreeView() = default;

void ParaTreeView::setIsRight(int isRight) { m_isRight = isRight; }
void ParaTreeView::setMaxSpace(int maxSpace) { m_maxSpace = maxSpace; }
void ParaTreeView::setUsedSpace(int usedSpace) { m_usedSpace = usedSpace; }
void ParaTreeView::setParaCatalogue(const ParaCatalogue &catalogue) { m_paraCatalogue = catalogue; }
void ParaTreeView::setClassMap(const QMap<QString, QString> &classMap) { m_classMap = classMap; }

void ParaTreeView::setNameList(const NameVec &nameVec)
{
    if (m_isRight == 0)
        m_leftNameList = nameVec;
    else
        m_rightNameList = nameVec;
    refresh();
}

const ParaTreeEntry *ParaTreeView::findEntry(int registerId, const QString &preferredClass) const
{
    for (const auto &cls : m_paraCatalogue) {
        if (cls.first != preferredClass)
            continue;
        for (const ParaTreeEntry &entry : cls.second) {
            if (entry.first.first == registerId)
                return &entry;
        }
    }
    for (const auto &cls : m_paraCatalogue) {
        for (const ParaTreeEntry &entry : cls.second) {
            if (entry.first.first == registerId)
                return &entry;
        }
    }
    return nullptr;
}

void ParaTreeView::appendRow(int registerId, const QString &name)
{
    auto *item = new QStandardItem(name);
    item->setData(registerId, RegisterIdRole);
    item->setEditable(false);
    m_model->appendRow(item);
}

void ParaTreeView::refresh()
{
    m_model->clear();
    if (m_isRight == 0) {
        for (const auto &cls : qAsConst(m_leftNameList)) {
            if (cls.first != m_currentClassName)
                continue;
            for (const auto &name : cls.second)
                appendRow(name.first, name.second);
            break;
        }
        qCDebug(lcWidgets) << m_usedSpace;
        emit usedSpaceChangeSig(QString::number(m_usedSpace));
        emit remainSpaceChangeSig(QString::number(m_maxSpace - m_usedSpace));
    } else {
        m_usedSpace = 0;
        QVector<int> valueVec;
        for (const auto &chosen : qAsConst(m_rightNameList)) {
            // A pair without a parameter shows nothing and counts nothing.
            if (chosen.second.isEmpty())
                continue;
            const auto &name = chosen.second.first();
            appendRow(name.first, name.second);
            const ParaTreeEntry *entry = findEntry(name.first, chosen.first);
            if (!entry)
                continue;
            const int address = entry->second.first;
            valueVec.append(address);
            ++m_usedSpace;
            if (entry->second.second == 2) {
                valueVec.append(address + 1);
                ++m_usedSpace;
            }
        }
        emit valueChangeSig(m_maxSpace, m_usedSpace, valueVec);
    }
    viewport()->update();
}

void ParaTreeView::setCurrentClassName(QString className)
{
    m_currentClassName = className;
    refresh();
}

void ParaTreeView::removeFromLeft()
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;

    int classPos = -1;
    for (int i = 0; i < m_leftNameList.size(); ++i) {
        if (m_leftNameList.at(i).first == m_currentClassName) {
            classPos = i;
            break;
        }
    }
    QVector<QPair<int, QString>> names;
    if (classPos >= 0)
        names = m_leftNameList.at(classPos).second;

    NameVec moved;
    for (const QModelIndex &index : selected) {
        const int registerId = index.data(RegisterIdRole).toInt();
        const ParaTreeEntry *entry = findEntry(registerId, m_currentClassName);
        const int width = entry ? entry->second.second : 0;
        if (m_usedSpace + width > m_maxSpace) {
            qCDebug(lcWidgets) << "Not Enough!";
            emit spaceNotEnoughSig();
            break;
        }
        for (int i = 0; i < names.size(); ++i) {
            if (names.at(i).first == registerId) {
                m_usedSpace += width;
                moved.append({m_currentClassName, {names.at(i)}});
                names.removeAt(i);
                break;
            }
        }
    }
    if (classPos >= 0)
        m_leftNameList[classPos].second = names;

    emit addToRightSig(moved);
    refresh();
}

void ParaTreeView::addToLeft(NameVec nameVec)
{
    for (const auto &returned : qAsConst(nameVec)) {
        if (returned.second.isEmpty())
            continue;
        const QPair<int, QString> name = returned.second.first();
        for (const auto &cls : qAsConst(m_paraCatalogue)) {
            if (cls.first != returned.first)
                continue;
            for (int i = 0; i < cls.second.size(); ++i) {
                const ParaTreeEntry &entry = cls.second.at(i);
                if (entry.first.first != name.first)
                    continue;
                m_usedSpace -= entry.second.second;
                int classPos = -1;
                for (int c = 0; c < m_leftNameList.size(); ++c) {
                    if (m_leftNameList.at(c).first == cls.first) {
                        classPos = c;
                        break;
                    }
                }
                // A class the left list does not hold yet gets its pair, so the
                // returned parameter is not lost.
                if (classPos < 0) {
                    m_leftNameList.append({cls.first, {}});
                    classPos = m_leftNameList.size() - 1;
                }
                auto &names = m_leftNameList[classPos].second;
                if (names.size() > i)
                    names.insert(i, name);
                else
                    names.append(name);
                break;
            }
        }
    }
    refresh();
}

void ParaTreeView::removeFromRight()
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;

    NameVec removed;
    for (const QModelIndex &index : selected) {
        const int registerId = index.data(RegisterIdRole).toInt();
        for (int i = 0; i < m_rightNameList.size(); ++i) {
            const auto &chosen = m_rightNameList.at(i);
            if (!chosen.second.isEmpty() && chosen.second.first().first == registerId) {
                removed.append(chosen);
                m_rightNameList.removeAt(i);
                break;
            }
        }
    }
    emit addToLeftSig(removed);
    refresh();
}

void ParaTreeView::removeAllFromRight()
{
    selectAll();
    removeFromRight();
}

void ParaTreeView::addToRight(NameVec nameVec)
{
    m_rightNameList.append(nameVec);
    refresh();
}
