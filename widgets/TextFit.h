#pragma once
// Putting translated texts into fixed-size widgets. Texts differ widely in
// length between languages while every widget has a fixed size. A text may
// fill a share of its widget's width (the room, see below); one that does
// not fit first gets a smaller font, a pixel at a time down to a floor two
// pixels below the size the form gives it; one that does not fit even at
// the floor may fill 92 % of the widget's width at the floor, and only a
// text that does not fit there either is cut with an ellipsis (to that
// width). The part of a text that
// tells it apart from its siblings (the number of "Config 3", the "down" of
// "Wheel down") is never the part cut. The full text always becomes the
// widget's tool tip.
//
// The rule is one pure function, fitText, over a measure of text widths;
// the setters below apply it to widgets with their fonts and widths, and
// apply it again whenever a style sheet gives the widget its font anew.
// Widths are read at the moment of the call: call them once the widget has
// its final size.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QFont;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTextEdit;
class QWidget;

// The share of the given width that a text may fill.
constexpr double kElideShare = 0.8;

// How many pixels below the form's size a text may shrink (its floor).
constexpr int kFontShrinkLimit = 2;

// The share of a widget's whole width that a text which fits its room
// nowhere down to the floor may fill before it is cut.
constexpr double kWideShare = 0.92;

// The width in pixels of a text drawn at a font size in pixels.
using TextMeasure = std::function<int(const QString& text, int pixelSize)>;

// The characters of a text that must be shown whole: those that tell it
// apart from the other texts of its group. Length 0: none.
struct KeptPart
{
    int start = 0;
    int length = 0;
};

struct FittedText
{
    QString text;      // what the widget shows
    int pixelSize = 0; // the font size it shows it in
    bool elided = false;
};

// The smallest font size a text of the form's size is shrunk to.
int fontSizeFloor(int formSize);

// Fits a text into a room of the given width. A text narrower than the room
// is shown whole at the largest size from the form's size down to the floor
// that makes it so; otherwise it is shown at the floor, cut with an ellipsis
// to at most the room: at its end, or, with a kept part, in the characters
// before the kept part (then after it) while the kept part stays whole.
FittedText fitText(const QString& text, int room, int formSize, const TextMeasure& measure,
                   KeptPart keep = {});

// What tells the text apart from the others of its group: the text without
// the longest start and the longest end, word by word, that it shares with
// any other text of the group ("Config 3" among "Config 1".."Config 5": the
// "3"). None when the text equals another or the group tells nothing.
KeptPart distinguishingPart(const QString& text, const QStringList& group);

// The text, cut at its right end with an ellipsis to int(width * 0.8) pixels
// of the font when it measures at least that much; otherwise unchanged. No
// font change: for texts whose widget cannot change its font.
QString elideToWidth(const QString& text, const QFont& font, int width);

// A text fitted into a button whose room is int(int(width x factor) x 0.8)
// (factor 1.0 for most buttons, 1.2 for text links).
void setElidedButtonText(QAbstractButton* button, const QString& text, double factor,
                         KeptPart keep = {});
void setElidedRadioButtonText(QRadioButton* button, const QString& text);
// A text fitted into a label whose room is int(width x 0.8).
void setElidedLabelText(QLabel* label, const QString& text, KeptPart keep = {});
// Siblings of one row (the key buttons of a row, "Slow" and "Fast") whose
// texts were fitted by the setters above all take the size of the one that
// had to shrink most, so the row reads in one size. Call it again after any
// of their texts changed.
void shareFittedSize(const QList<QWidget*>& siblings);
// Placeholder cut to the edit's width times 1.2; the font stays, since it
// is the font of what the user types as well.
void setElidedPlaceholderText(QLineEdit* edit, const QString& text);

// The widget's style sheet as its owner set it, without the font size rule
// the setters above may have appended.
QString ownerStyleSheet(const QWidget* widget);

// Whether the widget's text was set by one of the setters above, and
// whether it had to be cut to fit.
bool isTextFitted(const QWidget* widget);
bool isTextElided(const QWidget* widget);
// The font sizes in pixels of a widget whose text a setter above fitted: the
// size its form (the style sheet) gives it, and the size it shows. 0 for
// another widget.
int fittedFormSize(const QWidget* widget);
int fittedShownSize(const QWidget* widget);

// The text number that tells the user what a reply code of the account
// service means, and that text.
int replyCodeTextNumber(int code);
QString replyCodeText(int code);
void setReplyCodeText(QLabel* label, int code);

// Plain text into a read-only text box, centred when it fits the box's width.
void setTextEditText(QTextEdit* edit, const QString& text);
// How many pixels taller than the box the text is at the smallest font the
// box may give it (0: it fits).
int textEditOverflow(const QTextEdit* edit, const QString& text);

// Keeps the input method away from a field (password fields).
void disableInputMethod(QWidget* widget);
