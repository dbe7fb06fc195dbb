#pragma once
// Putting translated texts into fixed-size widgets. Texts differ widely in
// length between languages while every widget has a fixed size, so a text
// that would take more than a share of its widget's width is cut at the end
// with an ellipsis, and the full text always becomes the widget's tool tip.
//
// Widths are read at the moment of the call: call these once the widget has
// its final size. Fonts are the widget's own, after its style sheet applied.
#include <QString>

class QAbstractButton;
class QFont;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTextEdit;
class QWidget;

// The share of the given width that a text may fill before it is cut.
constexpr double kElideShare = 0.8;

// The text, cut at its right end with an ellipsis to int(width * 0.8) pixels
// of the font when it measures at least that much; otherwise unchanged.
QString elideToWidth(const QString& text, const QFont& font, int width);

// Button text cut to its width times the factor (0.8 for the window's tabs and
// configuration buttons, 1.0 for most buttons, 1.2 for text links).
void setElidedButtonText(QAbstractButton* button, const QString& text, double factor);
void setElidedRadioButtonText(QRadioButton* button, const QString& text);
void setElidedLabelText(QLabel* label, const QString& text);
// Placeholder cut to the edit's width times 1.2.
void setElidedPlaceholderText(QLineEdit* edit, const QString& text);

// The text number that tells the user what a reply code of the account
// service means, and that text.
int replyCodeTextNumber(int code);
QString replyCodeText(int code);
void setReplyCodeText(QLabel* label, int code);

// Plain text into a read-only text box, centred when it fits the box's width.
void setTextEditText(QTextEdit* edit, const QString& text);

// Keeps the input method away from a field (password fields).
void disableInputMethod(QWidget* widget);
