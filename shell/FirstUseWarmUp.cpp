#include "FirstUseWarmUp.h"

#include "StepQueue.h"
#include "TextFit.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QMap>
#include <QPixmap>
#include <QSet>
#include <QWidget>

#include <ctime>
#include <memory>
#include <vector>

namespace {
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

QString shownText(const QWidget* widget)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->textFormat() == Qt::RichText ? QString() : label->text();
    return QString();
}

// One piece of the warm-up: a text measured in a font, or a widget's own
// paint.
struct Piece
{
    QPointer<QWidget> widget; // to paint; null for a text
    QRect tile;               // the part of the widget painted
    QFont font;
    QString text;
};

// Large widgets are painted a tile at a time, into one small image for all:
// a picture's first drawing is cut into pieces, and no large image is made
// (a fresh one costs a page fault every 4 KiB the first time it is drawn on).
constexpr int kTile = 192;

} // namespace

struct FirstUseWarmUp::State
{
    QPointer<QWidget> window;
    QList<QPointer<QWidget>> shown;
    QList<QPointer<QWidget>> skipped;
    QList<FirstUseWarmUp::LaterTexts> laterTexts;
    bool textsCollected = false;
    bool collected = false;
    std::vector<Piece> pieces;
    size_t next = 0;
    QPixmap tileImage;

    bool isSkipped(const QWidget* widget) const
    {
        for (const QPointer<QWidget>& skip : skipped)
            if (skip == widget)
                return true;
        return false;
    }

    // Every fitted text in each size it may take (its form's size down to
    // the floor), with its texts to come.
    void collectTexts()
    {
        QSet<QString> seen;
        const QList<QWidget*> widgets = window->findChildren<QWidget*>();
        for (QWidget* widget : widgets) {
            // A fitted text is measured again in several sizes whenever it
            // changes (the pages take the mouse's model), shown or not; the
            // texts of the painted widgets are measured by their paint.
            if (widget->isWindow() || !isTextFitted(widget))
                continue;
            QStringList texts{shownText(widget), widget->toolTip()};
            for (const FirstUseWarmUp::LaterTexts& later : laterTexts)
                if (later.widget == widget)
                    texts << later.texts;
            texts.removeAll(QString());
            texts.removeDuplicates();
            const int form = fittedFormSize(widget);
            for (int size = fontSizeFloor(form); size <= form; ++size) {
                QFont sized = widget->font();
                sized.setPixelSize(size);
                for (const QString& text : qAsConst(texts)) {
                    const QString key = sized.key() + QLatin1Char('\n') + text;
                    if (seen.contains(key))
                        continue;
                    seen.insert(key);
                    pieces.push_back({nullptr, QRect(), sized, text});
                }
            }
        }
    }

    // Every widget under root that shows with it: not hidden by itself, not
    // a window of its own, not skipped.
    void collectPaints(QWidget* root)
    {
        for (int y = 0; y < root->height(); y += kTile)
            for (int x = 0; x < root->width(); x += kTile)
                pieces.push_back({root, QRect(x, y, kTile, kTile) & root->rect(), QFont(), QString()});
        for (QObject* child : root->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (!widget || widget->isWindow() || widget->isHidden() || isSkipped(widget))
                continue;
            collectPaints(widget);
        }
    }

    void collect()
    {
        collected = true;
        if (!window)
            return;
        if (!textsCollected) {
            textsCollected = true;
            collectTexts();
        }
        for (const QPointer<QWidget>& root : shown)
            if (root)
                collectPaints(root);
    }

    // The first text of each font family and weight, now: the family's
    // files are opened and its fallbacks found at the first use, at any
    // size (tens of milliseconds for a large font with many glyphs, in one
    // piece); later sizes cost a fraction of it.
    void loadFontFaces()
    {
        if (!window || textsCollected)
            return;
        textsCollected = true;
        collectTexts();
        // Each family's characters, in its first size: its own files and
        // those of the fallbacks its texts need.
        QMap<QString, Piece> families;
        for (const Piece& piece : pieces) {
            const QString family = piece.font.family() + QLatin1Char('/') +
                                   QString::number(piece.font.weight()) +
                                   QLatin1Char('/') + QString::number(int(piece.font.style()));
            Piece& first = families[family];
            if (first.text.isEmpty())
                first.font = piece.font;
            for (const QChar c : piece.text)
                if (!first.text.contains(c))
                    first.text += c;
        }
        for (const Piece& family : qAsConst(families))
            run(family);
    }

    void run(const Piece& piece)
    {
        if (!piece.widget) {
            QFontMetrics(piece.font).horizontalAdvance(piece.text);
            return;
        }
        if (piece.tile.isEmpty())
            return;
        if (tileImage.isNull())
            tileImage = QPixmap(kTile, kTile);
        // The widget's own paint, its children left out: each is a piece of
        // its own.
        piece.widget->render(&tileImage, QPoint(), QRegion(piece.tile),
                             QWidget::DrawWindowBackground);
    }

    // One turn's share; true while there is more.
    bool step()
    {
        const double start = threadCpuMs();
        if (!collected) {
            collect();
            return true;
        }
        while (next < pieces.size()) {
            run(pieces[next++]);
            if (threadCpuMs() - start >= FirstUseWarmUp::kStepBudgetMs)
                break;
        }
        if (next < pieces.size())
            return true;
        pieces.clear();
        tileImage = QPixmap();
        return false;
    }
};

FirstUseWarmUp::FirstUseWarmUp(QWidget* window, const QList<QWidget*>& shown,
                               const QList<QWidget*>& skipped,
                               const QList<LaterTexts>& laterTexts)
    : m_state(std::make_shared<State>())
{
    m_state->window = window;
    for (QWidget* widget : shown)
        m_state->shown << widget;
    for (QWidget* widget : skipped)
        m_state->skipped << widget;
    m_state->laterTexts = laterTexts;
}

FirstUseWarmUp::~FirstUseWarmUp() = default;

void FirstUseWarmUp::loadFontFaces()
{
    m_state->loadFontFaces();
}

void FirstUseWarmUp::queueOnce(StepQueue* steps)
{
    if (m_queued)
        return;
    m_queued = true;
    steps->addDeferrable([state = m_state] { return state->step(); });
}
