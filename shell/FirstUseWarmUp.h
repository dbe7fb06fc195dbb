#pragma once
// What the window's widgets cost the first time they are used, done ahead
// while the first mouse opens, in turns of the event loop of their own.
//
// The first open shows a page the user has not seen yet and tells every page
// the mouse's model; the first configuration switch repaints the page. The
// first time, Qt loads a font's engine at each size a text is measured or
// drawn in (the font's file opened for its first weight, the font
// configuration asked for every size), lays out the page, decodes the
// pictures of its style sheets and draws the glyphs of its texts into its
// glyph cache; later times find all of that done. Done in the turn that
// shows the mouse, it held the window's thread for some 15 to 25 ms there.
//
// Here the same work is done ahead. Before the window's first frame (while
// a mouse plugged in at the start opens), each font family the fitted texts
// use is opened with all their characters and those to come (its files and
// its fallbacks' files: one piece of tens of milliseconds on a loaded
// machine, which no step could cut). Then, while the first open waits on
// the mouse (the device thread's fixed sleeps), deferrable steps of the
// window's step queue measure every fitted text in each size it may take
// and paint every widget of the page to be shown and of the window's rows
// once, each on its own and a tile at a time, into a small image that is
// thrown away. A step stops after kStepBudgetMs of the thread's processor
// time, so no turn holds the loop for long; a flush of the queue (a device
// report) leaves the steps for later turns, and nothing depends on their
// having run. Pictures decoded here are those the shown page decodes at its
// first paint anyway; the hidden pages are not painted.
#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>

class QWidget;
class StepQueue;

class FirstUseWarmUp
{
public:
    // Processor time of the window's thread a step may take before it
    // leaves the rest for the next turn.
    static constexpr double kStepBudgetMs = 1.5;

    // A fitted widget's texts to come (those a page takes from the mouse's
    // model), measured beside the text it has.
    struct LaterTexts
    {
        QWidget* widget;
        QStringList texts;
    };

    // Every fitted text under window is measured in each size it may take
    // (with its texts to come, so that the engines of the fallback fonts
    // they need are loaded too); the widgets under each of shown (the page
    // an open shows, the rows around it) are painted, but not those under
    // skipped (the other pages).
    FirstUseWarmUp(QWidget* window, const QList<QWidget*>& shown, const QList<QWidget*>& skipped,
                   const QList<LaterTexts>& laterTexts);

    ~FirstUseWarmUp();

    // Before the window's first frame: the first text of each font family
    // and weight the fitted texts use, at once (its files opened, its
    // fallbacks found: one piece that no step could cut).
    void loadFontFaces();
    // Queues the rest as deferrable steps of steps, the first time only.
    void queueOnce(StepQueue* steps);
    bool isQueued() const { return m_queued; }

private:
    struct State;
    std::shared_ptr<State> m_state;
    bool m_queued = false;
};
