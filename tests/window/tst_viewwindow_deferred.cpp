// The VantrelX "TOU" page (585 items) in a meter window against the simulated meter: its
// sections out of sight are built only when the user can reach them, and then stand as a
// page built at once would: filled with what the meter answered, tracked for edits, and
// in the same tab order.

#include "pages/CommonOrganizer.h"
#include "support/MessageBoxAnswers.h"
#include "support/MeterWindowFixture.h"
#include "support/TestWorkFolder.h"
#include "templates/SettingTemplate.h"
#include "view/ViewUpdater.h"
#include "window/ViewWindow.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace {

const QString touPage = QStringLiteral("TOU");

// The register ids of the page's items, section by section, in page order.
QVector<QVector<int>> sectionIds(CommonOrganizer *organizer, const QString &page)
{
    QVector<QVector<int>> ids;
    for (const SectionGroups &section : organizer->getSettingItems(page)) {
        ids.append(QVector<int>());
        for (const ItemGroup &group : section.groups)
            for (const PageItem &item : group.items)
                ids.last().append(item.registerId);
    }
    return ids;
}

QWidget *container(const QWidget *page, int id) { return page->findChild<QWidget *>(QString::number(id)); }

// The register ids of the item widgets the focus chain visits from the page's first
// widget on, while it stays in the page.
QVector<int> tabOrder(QWidget *page)
{
    QVector<int> order;
    QWidget *first = page->nextInFocusChain();
    while (first != page && !page->isAncestorOf(first))
        first = first->nextInFocusChain();
    for (QWidget *w = first; w && page->isAncestorOf(w); w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus))
            continue;
        for (QWidget *p = w; p && p != page; p = p->parentWidget()) {
            bool ok = false;
            const int id = p->objectName().toInt(&ok);
            if (ok) {
                if (order.isEmpty() || order.last() != id)
                    order.append(id);
                break;
            }
        }
    }
    return order;
}

} // namespace

class TestViewWindowDeferred : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup() { m_meter.reset(); }
    void sectionsOutOfSightComeWhenScrolledTo();
    void focusLeavingTheBuiltPartFindsTheNextSection();
    void completedPageKeepsTheTabOrderOfAWholePage();
    void smallPagesAreBuiltWhole();

private:
    QScrollArea *scrollArea() const { return m_meter->window()->findChild<QScrollArea *>(); }
    void scrollToEnd();

    std::unique_ptr<TestWorkFolder> m_folder;
    std::unique_ptr<MeterWindowFixture> m_meter;
    MessageBoxAnswerer m_answerer;
    QVector<QVector<int>> m_sections;
};

void TestViewWindowDeferred::initTestCase()
{
    m_folder.reset(new TestWorkFolder);
    QVERIFY(m_folder->activate());
    m_answerer.start();
}

void TestViewWindowDeferred::init()
{
    MeterWindowFixture::Options options;
    options.family = 0;
    options.firmware = QStringLiteral("6.06");
    options.modelCode = QStringLiteral("A111"); // a model with every setting page
    m_meter.reset(new MeterWindowFixture(*m_folder, options));
    QVERIFY2(m_meter->start(), qPrintable(m_meter->errorText()));
    m_sections = sectionIds(m_meter->window()->pageOrganizer(), touPage);
    QVERIFY(m_sections.size() > 4);
    QVERIFY2(m_meter->openPage(touPage, false), qPrintable(m_meter->errorText()));
}

void TestViewWindowDeferred::scrollToEnd()
{
    QScrollBar *bar = scrollArea()->verticalScrollBar();
    // Each step builds what comes into sight, which makes the page longer.
    for (int i = 0; i < 50 && bar->value() < bar->maximum(); ++i) {
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
    }
}

void TestViewWindowDeferred::sectionsOutOfSightComeWhenScrolledTo()
{
    ViewWindow *window = m_meter->window();
    QWidget *page = window->pageWidget();
    const int first = m_sections.first().first();
    const int last = m_sections.last().last();
    // The map holds the whole page; the widgets only what is in sight.
    QCOMPARE(window->viewUpdater()->itemInfoMap().size(), 585);
    QVERIFY(container(page, first));
    QVERIFY(!container(page, last));

    scrollToEnd();
    QWidget *lastItem = container(page, last);
    QVERIFY(lastItem);
    // Filled with the value the page's read brought, and tracked for edits.
    auto *spin = lastItem->findChild<QSpinBox *>(QStringLiteral("value"));
    QVERIFY(spin);
    const ItemInfo read = window->viewUpdater()->itemInfoMap().value(last);
    QVERIFY(read.readValue.isValid());
    QCOMPARE(spin->value(), read.readValue.toInt());
    spin->setValue(spin->value() == spin->minimum() ? spin->maximum() : spin->minimum());
    QVERIFY(window->viewUpdater()->itemInfoMap().value(last).editedValue != read.readValue);
    for (const QVector<int> &section : qAsConst(m_sections))
        for (int id : section)
            QVERIFY2(container(page, id), qPrintable(QString::number(id)));
}

void TestViewWindowDeferred::focusLeavingTheBuiltPartFindsTheNextSection()
{
    QWidget *page = m_meter->window()->pageWidget();
    int next = 0;
    while (next < m_sections.size() && container(page, m_sections.at(next).first()))
        ++next;
    QVERIFY(next > 0 && next < m_sections.size());
    // The last item built so far takes the focus: the section after it comes, so the
    // next Tab has somewhere to go within the page.
    QWidget *lastBuilt = container(page, m_sections.at(next - 1).last());
    m_meter->window()->activateWindow();
    lastBuilt->findChild<QWidget *>(QStringLiteral("value"))->setFocus(Qt::TabFocusReason);
    QVERIFY(container(page, m_sections.at(next).first()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget());
    QVERIFY(page->isAncestorOf(QApplication::focusWidget()));
}

void TestViewWindowDeferred::completedPageKeepsTheTabOrderOfAWholePage()
{
    scrollToEnd();
    const QVector<int> deferred = tabOrder(m_meter->window()->pageWidget());

    // The same page built at once by its template, in a scroll area of its own.
    QScrollArea whole;
    auto *area = new QWidget;
    whole.setWidget(area);
    whole.setWidgetResizable(true);
    SettingTemplate builder;
    builder.generatePage(area, touPage, m_meter->window()->pageOrganizer());
    whole.resize(1280, 720);
    whole.show();
    QVERIFY(QTest::qWaitForWindowExposed(&whole));
    const QVector<int> eager = tabOrder(area);
    QVERIFY(eager.size() > 500);
    QCOMPARE(deferred, eager);
}

void TestViewWindowDeferred::smallPagesAreBuiltWhole()
{
    CommonOrganizer *organizer = m_meter->window()->pageOrganizer();
    QVERIFY(SettingTemplate::suitsDeferral(organizer->getSettingItems(touPage)));
    QVERIFY(!SettingTemplate::suitsDeferral(organizer->getSettingItems(QStringLiteral("General"))));
    // An item with an edit rule ties its section to others: such a page is built whole.
    QVector<SectionGroups> ruled = organizer->getSettingItems(touPage);
    ruled.first().groups.first().items.first().definition.properties.insert(QStringLiteral("andEnableRestriction"),
                                                                            QStringLiteral("TOU_YEAR_SEGMENT"));
    QVERIFY(!SettingTemplate::suitsDeferral(ruled));
}

QTEST_MAIN(TestViewWindowDeferred)
#include "tst_viewwindow_deferred.moc"
