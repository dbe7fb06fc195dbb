#include "TextFit.h"

#include "StyleSheetChange.h"
#include "TranslateArray.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextBoundaryFinder>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextEdit>
#include <QVector>
#include <QtMath>

namespace {

// Reply codes of the account service and the text numbers telling them; a
// range maps its codes in order onto consecutive text numbers.
struct ReplyCodeRange
{
    int firstCode;
    int lastCode;
    int firstText;
};

constexpr ReplyCodeRange kReplyCodeTexts[] = {
    {-2, -2, 299}, {-1, -1, 300}, {0, 7, 301}, {10001, 10031, 309}, {10050, 10050, 340},
};
constexpr int kUnknownReplyCodeText = 299;

// The widget's font as it will be drawn: a style sheet sets it only when the
// widget is polished, which may not have happened yet.
QFont drawnFont(QWidget* widget)
{
    widget->ensurePolished();
    return widget->font();
}

const QChar kTextFitEllipsis(0x2026);
const char* const kTextFitElidedProperty = "qzr07TextElided";
const char* const kRefitterName = "qzr07TextFitRefitter";

// The positions where a text may be cut: between its user-perceived
// characters, never inside one.
QVector<int> graphemeBoundaries(const QString& text)
{
    QVector<int> positions;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (int position = 0; position >= 0; position = finder.toNextBoundary())
        positions << position;
    if (positions.isEmpty() || positions.last() != text.size())
        positions << text.size();
    return positions;
}

// The longest start of the text (a whole number of characters) for which
// the shown form still fits: shown(start) measures at most the room. The
// empty start when none does.
template<typename Shown>
QString longestFittingStart(const QString& text, int room, const Shown& shown,
                            const TextMeasure& measure, int size)
{
    const QVector<int> cuts = graphemeBoundaries(text);
    int low = 0; // the index of a cut that fits (or the empty start)
    int high = cuts.size() - 1;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (measure(shown(text.left(cuts.at(middle))), size) <= room)
            low = middle;
        else
            high = middle - 1;
    }
    return text.left(cuts.at(low));
}

// A part of a text cut at its end, with the blanks it ended in kept after
// the ellipsis ("Wheel " becomes "Wh… ") so that the words around stay apart.
QString cutEnd(const QString& start, const QString& part)
{
    int blanks = 0;
    while (blanks < part.size() && part.at(part.size() - 1 - blanks).isSpace())
        ++blanks;
    return start + kTextFitEllipsis + part.right(blanks);
}

// The text cut in its middle to the room: as many of its characters as fit,
// shared between its start and its end. Empty when not even the ellipsis fits.
QString cutMiddle(const QString& text, int room, int size, const TextMeasure& measure)
{
    const QVector<int> cuts = graphemeBoundaries(text);
    const int characters = int(cuts.size()) - 1;
    for (int dropped = 1; dropped <= characters; ++dropped) {
        const int left = (characters - dropped + 1) / 2;
        const QString shown = text.left(cuts.at(left)) + kTextFitEllipsis +
                              text.mid(cuts.at(left + dropped));
        if (measure(shown, size) <= room)
            return shown;
    }
    return QString();
}

// The text cut to the room at the given size with the kept part whole:
// first the characters before it are cut from their end; when even an
// ellipsis alone before it is too much, those after it as well; a kept part
// too wide on its own is cut in its middle.
QString cutAroundKeptPart(const QString& text, int room, int size, const TextMeasure& measure,
                          KeptPart keep)
{
    const QString head = text.left(keep.start);
    const QString kept = text.mid(keep.start, keep.length);
    const QString tail = text.mid(keep.start + keep.length);
    const auto headCut = [&](const QString& start) { return cutEnd(start, head) + kept + tail; };
    if (!head.isEmpty() && measure(headCut(QString()), size) <= room)
        return headCut(longestFittingStart(head, room, headCut, measure, size));
    const QString shortHead = head.isEmpty() ? QString() : cutEnd(QString(), head);
    const auto tailCut = [&](const QString& start) {
        return shortHead + kept + start + kTextFitEllipsis;
    };
    if (!tail.isEmpty() && measure(tailCut(QString()), size) <= room)
        return tailCut(longestFittingStart(tail, room, tailCut, measure, size));
    return cutMiddle(shortHead + kept, room, size, measure);
}

// Whether a character belongs to a word that only blanks or punctuation end
// (Latin, Cyrillic, Hangul, digits); in Chinese and Japanese every
// character is a word of its own.
bool isWordInside(QChar character)
{
    if (!character.isLetterOrNumber())
        return false;
    switch (character.script()) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
        return false;
    default:
        return true;
    }
}

// Whether the text may be split between position - 1 and position.
bool isWordBoundary(const QString& text, int position)
{
    if (position <= 0 || position >= text.size())
        return true;
    return !(isWordInside(text.at(position - 1)) && isWordInside(text.at(position)));
}

// Pixel size of a font, also for one whose size is given in points.
int pixelSizeOf(const QFont& font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

// What a widget's fitted text was made from, kept beside the widget. A
// style sheet's font size wins over any font set on the widget, so a smaller
// size is given through a rule appended to the widget's own style sheet
// (which wins over the inherited ones); when the widget's owner sets a style
// sheet of its own, the rule is appended to that one and the text fitted
// again.
class TextFitRefitter : public QObject
{
public:
    enum class Kind
    {
        Button,
        Label
    };

    // By its name: the class has no meta-object of its own, so a search by
    // type would take any child object for one.
    static const TextFitRefitter* find(const QWidget* widget)
    {
        return dynamic_cast<const TextFitRefitter*>(
            widget->findChild<QObject*>(QLatin1String(kRefitterName), Qt::FindDirectChildrenOnly));
    }

    // The owner's style sheet, when the one in place is still the one set
    // here last.
    QString ownerSheet(const QWidget* widget) const
    {
        return widget->styleSheet() == m_fittedSheet ? m_ownerSheet : widget->styleSheet();
    }

    static TextFitRefitter* of(QWidget* widget)
    {
        auto* refitter = const_cast<TextFitRefitter*>(find(widget));
        return refitter ? refitter : new TextFitRefitter(widget);
    }

    void fit(Kind kind, const QString& text, double factor, KeptPart keep)
    {
        m_kind = kind;
        m_text = text;
        m_factor = factor;
        m_keep = keep;
        apply();
    }

    // The largest size the text may take (0: the form's); the sizes of a
    // row of siblings are made one this way.
    void setSizeCap(int pixelSize)
    {
        m_sizeCap = pixelSize;
        if (m_fitted)
            apply();
    }
    int fittedSize() const { return m_fittedSize; }
    int formSize() const { return m_formSize; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::StyleChange && m_fitted &&
            !m_applying)
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    explicit TextFitRefitter(QWidget* widget) : QObject(widget)
    {
        setObjectName(QLatin1String(kRefitterName));
        widget->installEventFilter(this);
    }

    // The rule that gives the widget, and only it, a font size.
    static QString sizeRule(const QWidget* widget, int pixelSize)
    {
        QString selector = QLatin1String(widget->metaObject()->className());
        if (!widget->objectName().isEmpty())
            selector += QLatin1Char('#') + widget->objectName();
        return QStringLiteral("\n%1 { font-size: %2px; }").arg(selector).arg(pixelSize);
    }

    void apply()
    {
        auto* widget = static_cast<QWidget*>(parent());
        const QFont current = drawnFont(widget);
        const QString sheet = widget->styleSheet();
        // A style sheet that is not the one set here last is the owner's,
        // and the font it gives is the form's.
        if (!m_fitted || sheet != m_fittedSheet) {
            m_ownerSheet = sheet;
            m_formSize = pixelSizeOf(current);
        }
        QFont form = current;
        form.setPixelSize(m_formSize);
        const TextMeasure measure = [&form](const QString& text, int size) {
            QFont font = form;
            font.setPixelSize(size);
            return QFontMetrics(font).horizontalAdvance(text);
        };
        const int room = int(int(widget->width() * m_factor) * kElideShare);
        FittedText fitted = fitText(m_text, room, m_formSize, measure, m_keep);
        // Rather than cut, a text at the floor may come closer to the
        // widget's edges.
        const int wideRoom = int(widget->width() * kWideShare);
        if (fitted.elided && wideRoom > room) {
            const FittedText wide = fitText(m_text, wideRoom, m_formSize, measure, m_keep);
            fitted = wide.elided ? wide : FittedText{m_text, fontSizeFloor(m_formSize), false};
        }
        // A text that fits at a size fits at any smaller one.
        if (m_sizeCap > 0 && fitted.pixelSize > m_sizeCap)
            fitted.pixelSize = m_sizeCap;
        m_fittedSize = fitted.pixelSize;
        m_fittedSheet = fitted.pixelSize == m_formSize
                            ? m_ownerSheet
                            : m_ownerSheet + sizeRule(widget, fitted.pixelSize);
        m_fitted = true;
        if (sheet != m_fittedSheet) {
            m_applying = true;
            setStyleSheetWhenChanged(widget, m_fittedSheet);
            m_applying = false;
        }
        if (m_kind == Kind::Button)
            static_cast<QAbstractButton*>(widget)->setText(fitted.text);
        else
            static_cast<QLabel*>(widget)->setText(fitted.text);
        widget->setToolTip(m_text);
        widget->setProperty(kTextFitElidedProperty, fitted.elided);
    }

    Kind m_kind = Kind::Label;
    QString m_text;
    double m_factor = 1.0;
    KeptPart m_keep;
    QString m_ownerSheet;
    QString m_fittedSheet;
    int m_formSize = 0;
    int m_sizeCap = 0;
    int m_fittedSize = 0;
    bool m_fitted = false;
    bool m_applying = false;
};

// The height of the text wrapped to the box's width at a font size.
int textEditTextHeight(const QTextEdit* edit, const QFont& font, int size, const QString& text)
{
    QTextDocument probe;
    QFont probeFont = font;
    probeFont.setPixelSize(size);
    probe.setDefaultFont(probeFont);
    probe.setDocumentMargin(edit->document()->documentMargin());
    probe.setDefaultTextOption(edit->document()->defaultTextOption());
    probe.setPlainText(text);
    probe.setTextWidth(edit->contentsRect().width());
    return qCeil(probe.size().height());
}

// The largest font size from the form's down to the floor at which the text,
// wrapped to the box's width, is no taller than the box (the floor when none).
int textEditFittingSize(const QTextEdit* edit, const QFont& font, const QString& text)
{
    const int formSize = pixelSizeOf(font);
    const int floor = fontSizeFloor(formSize);
    for (int size = formSize; size > floor; --size) {
        if (textEditTextHeight(edit, font, size, text) <= edit->contentsRect().height())
            return size;
    }
    return floor;
}

} // namespace

int fontSizeFloor(int formSize)
{
    // Two pixels below the form's size: smaller, a text no longer reads as
    // one of the form's.
    return qMax(1, formSize - kFontShrinkLimit);
}

FittedText fitText(const QString& text, int room, int formSize, const TextMeasure& measure,
                   KeptPart keep)
{
    if (text.isEmpty())
        return {text, formSize, false};
    const int floor = fontSizeFloor(formSize);
    for (int size = formSize; size >= floor; --size) {
        if (measure(text, size) < room)
            return {text, size, false};
    }
    keep.start = qBound(0, keep.start, text.size());
    keep.length = qBound(0, keep.length, text.size() - keep.start);
    if (keep.length == 0) {
        const auto cut = [](const QString& start) { return start + kTextFitEllipsis; };
        if (measure(cut(QString()), floor) > room)
            return {QString(), floor, true};
        return {cut(longestFittingStart(text, room, cut, measure, floor)), floor, true};
    }
    return {cutAroundKeptPart(text, room, floor, measure, keep), floor, true};
}

KeptPart distinguishingPart(const QString& text, const QStringList& group)
{
    int shared = 0;    // the longest shared start
    int sharedEnd = 0; // the longest shared end
    for (const QString& other : group) {
        if (other == text)
            continue;
        int start = 0;
        while (start < text.size() && start < other.size() && text.at(start) == other.at(start))
            ++start;
        while (start > 0 && !isWordBoundary(text, start))
            --start;
        int end = 0;
        while (end < text.size() - start && end < other.size() &&
               text.at(text.size() - 1 - end) == other.at(other.size() - 1 - end))
            ++end;
        while (end > 0 && !isWordBoundary(text, text.size() - end))
            --end;
        // A text that is the other's start or end tells nothing from it.
        if (start + end >= text.size())
            continue;
        shared = qMax(shared, start);
        sharedEnd = qMax(sharedEnd, end);
    }
    // Nothing shared: the end of the text may go as with any other.
    if (shared == 0 && sharedEnd == 0)
        return {};
    if (shared + sharedEnd >= text.size())
        sharedEnd = 0;
    if (shared >= text.size())
        return {};
    return {shared, int(text.size()) - shared - sharedEnd};
}

QString elideToWidth(const QString& text, const QFont& font, int width)
{
    const int limit = int(width * kElideShare);
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) >= limit)
        return metrics.elidedText(text, Qt::ElideRight, limit);
    return text;
}

void setElidedButtonText(QAbstractButton* button, const QString& text, double factor,
                         KeptPart keep)
{
    TextFitRefitter::of(button)->fit(TextFitRefitter::Kind::Button, text, factor, keep);
}

void setElidedRadioButtonText(QRadioButton* button, const QString& text)
{
    setElidedButtonText(button, text, 1.0);
}

void setElidedLabelText(QLabel* label, const QString& text, KeptPart keep)
{
    TextFitRefitter::of(label)->fit(TextFitRefitter::Kind::Label, text, 1.0, keep);
}

void setElidedPlaceholderText(QLineEdit* edit, const QString& text)
{
    const QString shown = elideToWidth(text, drawnFont(edit), int(edit->width() * 1.2));
    edit->setPlaceholderText(shown);
    edit->setToolTip(text);
    edit->setProperty(kTextFitElidedProperty, shown != text);
}

void shareFittedSize(const QList<QWidget*>& siblings)
{
    QList<TextFitRefitter*> fitted;
    for (QWidget* widget : siblings) {
        if (!widget)
            continue;
        auto* refitter = const_cast<TextFitRefitter*>(TextFitRefitter::find(widget));
        if (refitter && isTextFitted(widget))
            fitted << refitter;
    }
    // Each at its own size first (the texts may have changed since the last
    // call), then all at the smallest.
    int smallest = 0;
    for (TextFitRefitter* refitter : qAsConst(fitted)) {
        refitter->setSizeCap(0);
        if (smallest == 0 || refitter->fittedSize() < smallest)
            smallest = refitter->fittedSize();
    }
    for (TextFitRefitter* refitter : qAsConst(fitted))
        refitter->setSizeCap(smallest);
}

QString ownerStyleSheet(const QWidget* widget)
{
    const TextFitRefitter* refitter = TextFitRefitter::find(widget);
    return refitter ? refitter->ownerSheet(widget) : widget->styleSheet();
}

bool isTextFitted(const QWidget* widget)
{
    return widget->property(kTextFitElidedProperty).isValid();
}

bool isTextElided(const QWidget* widget)
{
    return widget->property(kTextFitElidedProperty).toBool();
}

int fittedFormSize(const QWidget* widget)
{
    const TextFitRefitter* refitter = TextFitRefitter::find(widget);
    return refitter ? refitter->formSize() : 0;
}

int fittedShownSize(const QWidget* widget)
{
    const TextFitRefitter* refitter = TextFitRefitter::find(widget);
    return refitter ? refitter->fittedSize() : 0;
}

int replyCodeTextNumber(int code)
{
    for (const ReplyCodeRange& range : kReplyCodeTexts) {
        if (code >= range.firstCode && code <= range.lastCode)
            return range.firstText + (code - range.firstCode);
    }
    return kUnknownReplyCodeText;
}

QString replyCodeText(int code)
{
    return translatedText(replyCodeTextNumber(code));
}

void setReplyCodeText(QLabel* label, int code)
{
    setElidedLabelText(label, replyCodeText(code));
}

void setTextEditText(QTextEdit* edit, const QString& text)
{
    const QFont font = drawnFont(edit);
    const int measured = QFontMetrics(font).horizontalAdvance(text);
    edit->setPlainText(text);
    // A text taller than its box gets a smaller font, down to the floor,
    // before the box has to scroll.
    const int formSize = pixelSizeOf(font);
    const int size = textEditFittingSize(edit, font, text);
    if (size != formSize) {
        QTextCursor cursor(edit->document());
        cursor.select(QTextCursor::Document);
        QTextCharFormat format;
        format.setProperty(QTextFormat::FontPixelSize, size);
        cursor.mergeCharFormat(format);
    }
    if (edit->width() < measured)
        return;
    QTextCursor cursor(edit->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(Qt::AlignHCenter);
    cursor.mergeBlockFormat(format);
}

int textEditOverflow(const QTextEdit* edit, const QString& text)
{
    const QFont font = drawnFont(const_cast<QTextEdit*>(edit));
    const int height = textEditTextHeight(edit, font, fontSizeFloor(pixelSizeOf(font)), text);
    return qMax(0, height - edit->contentsRect().height());
}

void disableInputMethod(QWidget* widget)
{
    widget->setAttribute(Qt::WA_InputMethodEnabled, false);
}
