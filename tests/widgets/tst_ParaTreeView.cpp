#include "widgets/ParaTreeView.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

// A left and a right tree wired as the selection pages wire them.
struct TreePair
{
    ParaTreeView left;
    ParaTreeView right;
    QString used;
    QString remain;

    TreePair(const ParaCatalogue &catalogue, int maxSpace)
    {
        for (ParaTreeView *tree : {&left, &right}) {
            tree->setMaxSpace(maxSpace);
            tree->setParaCatalogue(catalogue);
        }
        right.setIsRight(1);
        QObject::connect(&left, &ParaTreeView::addToRightSig, &right, &ParaTreeView::addToRight);
        QObject::connect(&right, &ParaTreeView::addToLeftSig, &left, &ParaTreeView::addToLeft);
        QObject::connect(&left, &ParaTreeView::usedSpaceChangeSig, [this](const QString &s) { used = s; });
        QObject::connect(&left, &ParaTreeView::remainSpaceChangeSig, [this](const QString &s) { remain = s; });
    }

    // Fills the left tree with every catalogue name, as the page filler does.
    void fillFromCatalogue(const QString &currentClass, int usedSpace = 0)
    {
        NameVec leftList;
        for (const auto &cls : left.getParaCatalogue()) {
            QVector<QPair<int, QString>> names;
            for (const ParaTreeEntry &e : cls.second)
                names.append({e.first.first, e.first.second});
            leftList.append({cls.first, names});
        }
        left.setCurrentClassName(currentClass);
        left.setUsedSpace(usedSpace);
        left.setNameList(leftList);
        right.setNameList({});
    }

    static void selectRows(ParaTreeView &tree, const QVector<int> &rows)
    {
        for (int row : rows)
            tree.selectionModel()->select(tree.model()->index(row, 0), QItemSelectionModel::Select);
    }

    static QStringList rowTexts(const ParaTreeView &tree)
    {
        QStringList texts;
        for (int r = 0; r < tree.model()->rowCount(); ++r)
            texts << tree.model()->index(r, 0).data().toString();
        return texts;
    }
};

static ParaTreeEntry entry(int id, const QString &name, int address, int width)
{
    return {{id, name}, {address, width}};
}

static ParaCatalogue sampleCatalogue()
{
    return {
        {"Float", {entry(10, "Ua", 100, 2), entry(11, "Ub", 102, 2), entry(12, "Uc", 104, 2), entry(13, "F", 106, 2)}},
        {"Int", {entry(20, "Count", 200, 1), entry(21, "State", 201, 1)}},
    };
}

class TestParaTreeView : public QObject
{
    Q_OBJECT

private slots:
    void refusesWhatDoesNotFit()
    {
        TreePair pair(sampleCatalogue(), 40);
        pair.fillFromCatalogue("Float", 35); // 5 registers remaining
        QSignalSpy notEnough(&pair.left, &ParaTreeView::spaceNotEnoughSig);
        QSignalSpy values(&pair.right, &ParaTreeView::valueChangeSig);

        TreePair::selectRows(pair.left, {0, 1, 2});
        pair.left.removeFromLeft();

        QCOMPARE(notEnough.count(), 1);
        QCOMPARE(TreePair::rowTexts(pair.left), QStringList({"Uc", "F"}));
        QCOMPARE(TreePair::rowTexts(pair.right), QStringList({"Ua", "Ub"}));
        QCOMPARE(pair.remain, QString("1"));
        QCOMPARE(pair.used, QString("39"));
        QVERIFY(!values.isEmpty());
        const QList<QVariant> last = values.last();
        QCOMPARE(last.at(0).toInt(), 40);
        QCOMPARE(last.at(1).toInt(), 4);
        QCOMPARE(last.at(2).value<QVector<int>>(), QVector<int>({100, 101, 102, 103}));
    }

    void exactFitIsAccepted()
    {
        TreePair pair(sampleCatalogue(), 4);
        pair.fillFromCatalogue("Float", 2);
        QSignalSpy notEnough(&pair.left, &ParaTreeView::spaceNotEnoughSig);
        TreePair::selectRows(pair.left, {3});
        pair.left.removeFromLeft();
        QCOMPARE(notEnough.count(), 0);
        QCOMPARE(pair.remain, QString("0"));
        QCOMPARE(TreePair::rowTexts(pair.right), QStringList({"F"}));
    }

    void nothingSelectedDoesNothing()
    {
        TreePair pair(sampleCatalogue(), 40);
        pair.fillFromCatalogue("Float");
        QSignalSpy toRight(&pair.left, &ParaTreeView::addToRightSig);
        QSignalSpy toLeft(&pair.right, &ParaTreeView::addToLeftSig);
        QSignalSpy values(&pair.right, &ParaTreeView::valueChangeSig);
        pair.left.removeFromLeft();
        pair.right.removeAllFromRight(); // empty right tree: selects nothing
        QCOMPARE(toRight.count(), 0);
        QCOMPARE(toLeft.count(), 0);
        QCOMPARE(values.count(), 0);
    }

    void removedNameReturnsToItsPlace()
    {
        TreePair pair(sampleCatalogue(), 40);
        pair.fillFromCatalogue("Float");
        TreePair::selectRows(pair.left, {1, 3}); // Ub, F
        pair.left.removeFromLeft();
        QCOMPARE(TreePair::rowTexts(pair.left), QStringList({"Ua", "Uc"}));
        QCOMPARE(pair.used, QString("4"));

        TreePair::selectRows(pair.right, {0}); // Ub: catalogue index 1, list holds 2 names
        pair.right.removeFromRight();
        QCOMPARE(TreePair::rowTexts(pair.left), QStringList({"Ua", "Ub", "Uc"}));
        QCOMPARE(pair.used, QString("2"));

        pair.right.removeAllFromRight(); // F: index 3, list holds 3 names: appended
        QCOMPARE(TreePair::rowTexts(pair.left), QStringList({"Ua", "Ub", "Uc", "F"}));
        QCOMPARE(pair.used, QString("0"));
        QCOMPARE(pair.right.model()->rowCount(), 0);
        QCOMPARE(pair.right.usedSpace(), 0);
    }

    void switchingClassShowsItsNames()
    {
        TreePair pair(sampleCatalogue(), 40);
        pair.fillFromCatalogue("Float", 7);
        QSignalSpy used(&pair.left, &ParaTreeView::usedSpaceChangeSig);
        pair.left.setCurrentClassName("Int");
        QCOMPARE(TreePair::rowTexts(pair.left), QStringList({"Count", "State"}));
        QCOMPARE(used.count(), 1);
        QCOMPARE(pair.used, QString("7"));
        QCOMPARE(pair.remain, QString("33"));
        pair.left.setCurrentClassName("Unknown");
        QCOMPARE(pair.left.model()->rowCount(), 0);
    }

    // Parse files missing: every display name is empty. One choice must count only
    // its own registers, and the others stay available.
    void emptyNamesCountOneParameter()
    {
        const ParaCatalogue catalogue = {
            {"Float", {entry(10, "", 100, 2), entry(11, "", 102, 2), entry(12, "", 104, 2)}}};
        TreePair pair(catalogue, 40);
        pair.fillFromCatalogue("Float");
        QSignalSpy values(&pair.right, &ParaTreeView::valueChangeSig);
        TreePair::selectRows(pair.left, {1});
        pair.left.removeFromLeft();

        QCOMPARE(pair.used, QString("2"));
        QCOMPARE(values.last().at(1).toInt(), 2);
        QCOMPARE(values.last().at(2).value<QVector<int>>(), QVector<int>({102, 103}));
        const NameVec rightList = pair.right.getRightList();
        QCOMPARE(rightList.size(), 1);
        QCOMPARE(rightList.first().second.first().first, 11);
        // The two others remain on the left.
        QCOMPARE(pair.left.getLeftList().first().second.size(), 2);

        TreePair::selectRows(pair.right, {0});
        pair.right.removeFromRight();
        const auto back = pair.left.getLeftList().first().second;
        QCOMPARE(back.size(), 3);
        QCOMPARE(back.at(1).first, 11);
        QCOMPARE(pair.used, QString("0"));
    }

    // Two classes with the same caption: each entry counts alone.
    void sameCaptionInTwoClasses()
    {
        const ParaCatalogue catalogue = {{"Float", {entry(10, "Ua", 100, 2)}}, {"Int", {entry(30, "Ua", 300, 1)}}};
        TreePair pair(catalogue, 40);
        pair.fillFromCatalogue("Int");
        QSignalSpy values(&pair.right, &ParaTreeView::valueChangeSig);
        TreePair::selectRows(pair.left, {0});
        pair.left.removeFromLeft();
        QCOMPARE(pair.used, QString("1"));
        QCOMPARE(values.last().at(1).toInt(), 1);
        QCOMPARE(values.last().at(2).value<QVector<int>>(), QVector<int>({300}));
    }

    // A right list handed in by the page filler may hold a pair without a name;
    // it shows nothing and counts nothing.
    void emptyRightEntryIsSkipped()
    {
        TreePair pair(sampleCatalogue(), 40);
        QSignalSpy values(&pair.right, &ParaTreeView::valueChangeSig);
        NameVec rightList = {{"Float", {}}, {"Int", {{20, "Count"}}}};
        pair.right.setNameList(rightList);
        QCOMPARE(TreePair::rowTexts(pair.right), QStringList({"Count"}));
        QCOMPARE(values.last().at(1).toInt(), 1);
        QCOMPARE(values.last().at(2).value<QVector<int>>(), QVector<int>({200}));
        pair.left.addToLeft(rightList); // the empty pair is ignored here too
        QCOMPARE(pair.left.getLeftList().size(), 1);
    }
};

QTEST_MAIN(TestParaTreeView)
#include "tst_ParaTreeView.moc"
