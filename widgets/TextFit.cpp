#include "TextFit.h"

#include "TranslateArray.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>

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

} // namespace

QString elideToWidth(const QString& text, const QFont& font, int width)
{
    const int limit = int(width * kElideShare);
    const QFontMetrics metrics(font);
    if (metrics.horizontalAdvance(text) >= limit)
        return metrics.elidedText(text, Qt::ElideRight, limit);
    return text;
}

void setElidedButtonText(QAbstractButton* button, const QString& text, double factor)
{
    button->setText(elideToWidth(text, drawnFont(button), int(button->width() * factor)));
    button->setToolTip(text);
}

void setElidedRadioButtonText(QRadioButton* button, const QString& text)
{
    setElidedButtonText(button, text, 1.0);
}

void setElidedLabelText(QLabel* label, const QString& text)
{
    label->setText(elideToWidth(text, drawnFont(label), label->width()));
    label->setToolTip(text);
}

void setElidedPlaceholderText(QLineEdit* edit, const QString& text)
{
    edit->setPlaceholderText(elideToWidth(text, drawnFont(edit), int(edit->width() * 1.2)));
    edit->setToolTip(text);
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
    const int measured = QFontMetrics(drawnFont(edit)).horizontalAdvance(text);
    edit->setPlainText(text);
    if (edit->width() < measured)
        return;
    QTextCursor cursor(edit->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(Qt::AlignHCenter);
    cursor.mergeBlockFormat(format);
}

void disableInputMethod(QWidget* widget)
{
    widget->setAttribute(Qt::WA_InputMethodEnabled, false);
}
