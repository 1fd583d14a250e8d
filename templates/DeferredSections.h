#pragma once

#include <QObject>
#include <QPointer>
#include <QVector>
#include <QWidget>

#include <functional>

class QScrollArea;

// The sections of a large page that lie out of sight when it opens. Each stands as an
// empty frame of its size until the user can reach it: it scrolls into sight (or comes
// within a screen of it), the page grows to show it, or the keyboard focus moves into
// the section before it. Then it is built in place. Sections are built in page order,
// so their widgets take the focus in the order a page built at once gives them.
class DeferredSections : public QObject
{
    Q_OBJECT

public:
    struct Section
    {
        QPointer<QWidget> frame; // the empty stand-in until built, then the built frame
        bool takesFocus = false; // it holds an item the keyboard focus can reach
    };
    // Builds the section of that index in place of its stand-in and returns its frame.
    using Builder = std::function<QWidget *(int index)>;

    DeferredSections(QWidget *pageArea, QVector<Section> sections, Builder build);
    ~DeferredSections() override;

    // Builds, in order, every section that lies in sight of the page area's scroll area
    // or within ahead pixels below it, placed as the page's layout places its widgets
    // (the page need not be shown or laid out yet). Without a scroll area the whole
    // page is in sight.
    void buildInSight(int ahead = 0);
    // Builds every section up to and with the one of that index.
    void buildThrough(int index);
    void buildAll() { buildThrough(sections.size() - 1); }
    bool isComplete() const { return built >= sections.size(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The lowest point of the page, in page coordinates, that counts as in sight.
    int sightBottom(int ahead) const;
    // The top of each section not built yet, as the page's layout places it.
    QVector<int> estimatedTops() const;
    int sectionOf(const QWidget *widget) const;
    void followFocus(QWidget *widget, Qt::FocusReason reason);
    void stopWatching();

    QPointer<QWidget> area;
    QPointer<QScrollArea> scrollArea;
    QVector<Section> sections;
    Builder build;
    int built = 0;
    bool building = false;
};
