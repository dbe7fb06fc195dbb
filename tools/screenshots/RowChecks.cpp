/*
 * Checks the language row in effect for pictures worded in another language, for two variants of
 * one word used side by side, and for message text that its panels cut off. The first two join the
 * picture manifest, loaded once, with the row's texts; the third needs only the laid-out widgets.
 * Each check returns readable lines, and an empty list means nothing was found. The row's language
 * comes from text 0, so the translation must be set to the wanted row before the first two are
 * called.
 */
#include "RowChecks.h"

#include "PictureManifest.h"
#include "TranslateArray.h"

#include <QAbstractTextDocumentLayout>
#include <QMap>
#include <QRegularExpression>
#include <QTextEdit>
#include <QWidget>

namespace {

constexpr int kLanguageNameText = 0;

const PictureManifest& manifest()
{
    // Loaded at the first call and kept to the end of the program, so pointers to its entries stay
    // valid between calls.
    static const PictureManifest pictures =
        PictureManifest::load(QStringLiteral(QZR07_PICTURE_MANIFEST));
    return pictures;
}

// The words a picture carries: the texts its template draws.
QString wordsOf(const PictureEntry& entry)
{
    // Trimming removes the joining blank when one text is missing; with both missing the result is
    // empty, which marks a picture without words.
    return (entry.parameters.value(QStringLiteral("text")) + QLatin1Char(' ') +
            entry.parameters.value(QStringLiteral("text2")))
        .trimmed();
}

// Words a language writes in two ways; a row takes one of each pair. By the
// row's language name (text 0).
struct Variants
{
    const char* language;
    const char* one;
    const char* other;
};

// Entries may be stems, such as "salv", to cover several endings. The language must equal text 0
// exactly, blanks included, or its pairs are skipped.
constexpr Variants kVariants[] = {
    // European Portuguese, the row's choice ("rato", not "mouse").
    {"Portuguese", "mouse", "rato"},
    {"Portuguese", "arquivo", "ficheiro"},
    {"Portuguese", "tela", "ecrã"},
    {"Portuguese", "senha", "palavra-passe"},
    {"Portuguese", "salv", "guard"},
    {"Portuguese", "usuário", "utilizador"},
    {"Portuguese", "baixar", "transferir"},
    {"Portuguese", "ajustes", "definições"},
    {"Portuguese", "conectad", "ligad"},
    // Spain's Spanish ("ratón").
    {"Spanish", "mouse", "ratón"},
    {"Spanish", "archivo", "fichero"},
    {"Spanish", "computadora", "ordenador"},
    // Simplified characters and the mainland's words.
    {"Simplified Chinese", "滑鼠", "鼠标"},
    {"Simplified Chinese", "韌體", "固件"},
    {"Simplified Chinese", "檔案", "文件"},
    {"Russian", "микропрограмм", "прошивк"},
    {"Ukrainian", "мікропрограм", "прошивк"},
    {"German", "Mouse", "Maus"},
    {"German", "Kennwort", "Passwort"},
    {"Dutch", "paswoord", "wachtwoord"},
    {"Italian", "parola d'ordine", "password"},
};

// A word as the start of a word of the text (any ending: "salva",
// "salvar"); a word of characters without blanks anywhere.
QRegularExpression wordPattern(const QString& word)
{
    // The first character decides for the whole word. With the look-behind "rato" finds "ratos"
    // but not "contrato". Chinese runs its words together, so the same condition there would miss
    // a word that follows another character.
    const bool latin = word.at(0).script() == QChar::Script_Latin ||
                       word.at(0).script() == QChar::Script_Cyrillic;
    return QRegularExpression((latin ? QStringLiteral("(?<!\\p{L})") : QString()) +
                                  QRegularExpression::escape(word),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::UseUnicodePropertiesOption);
}

} // namespace

QString rowLanguage()
{
    QString language = translatedText(kLanguageNameText);
    // Picture entries name languages without blanks: "Simplified Chinese" becomes
    // "SimplifiedChinese".
    language.remove(QLatin1Char(' '));
    return language;
}

QStringList picturesInAnotherLanguage(const QWidget* screen)
{
    QMap<QString, const PictureEntry*> worded;
    for (const PictureEntry& entry : manifest().entries)
        if (!wordsOf(entry).isEmpty())
            worded.insert(entry.resourcePath, &entry);
    const QRegularExpression url(QStringLiteral("url\\(\\s*([^)\\s]+)\\s*\\)"));
    const QString language = rowLanguage();
    QStringList found;
    // findChildren leaves out the screen itself, whose style sheet may name pictures too.
    QList<const QWidget*> widgets{screen};
    for (const QWidget* child : screen->findChildren<QWidget*>())
        widgets << child;
    for (const QWidget* widget : qAsConst(widgets)) {
        // Visibility is judged relative to the screen, so a screen that is not shown itself can
        // still be checked; its hidden children are passed over.
        if (!widget->isVisibleTo(screen) && widget != screen)
            continue;
        for (auto it = url.globalMatch(widget->styleSheet()); it.hasNext();) {
            const QString path = it.next().captured(1);
            const PictureEntry* entry = worded.value(path);
            if (!entry)
                continue;
            const QString words = entry->parameters.value(QStringLiteral("lang"));
            // An entry that names no language differs as well and is reported.
            if (words != language)
                found << QStringLiteral("%1 shows %2, words in %3: %4")
                             .arg(widget->objectName(), path,
                                  words.isEmpty() ? QStringLiteral("no language named") : words,
                                  wordsOf(*entry));
        }
    }
    // A style sheet may name the same picture for several states, which would repeat the line.
    found.removeDuplicates();
    return found;
}

QStringList mixedVariants(int row)
{
    // translatedText takes no row, so the texts come from the row in effect at the call, whatever
    // number is passed.
    Q_UNUSED(row)
    const QString language = translatedText(kLanguageNameText);
    // The row's texts by number, and its pictures' words by resource path.
    QMap<QString, QString> texts;
    for (int n = 0; n < TranslateArray.size(); ++n)
        if (!translatedText(n).isEmpty())
            texts.insert(QStringLiteral("text %1").arg(n), translatedText(n));
    // Resource paths serve as keys beside "text 12", so a report can name either source.
    for (const PictureEntry& entry : manifest().entries)
        if (entry.parameters.value(QStringLiteral("lang")) == rowLanguage())
            texts.insert(entry.resourcePath, wordsOf(entry));
    QStringList mixed;
    for (const Variants& pair : kVariants) {
        if (language != QLatin1String(pair.language))
            continue;
        // Index 0 collects the places that use the first variant, index 1 the second. With "mouse"
        // in text 12 and "rato" in text 40 both lists fill and the pair is reported; one variant
        // alone is accepted. A text holding both counts on each side.
        QStringList uses[2];
        const QRegularExpression patterns[2] = {wordPattern(QString::fromUtf8(pair.one)),
                                                wordPattern(QString::fromUtf8(pair.other))};
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            for (int i = 0; i < 2; ++i)
                if (patterns[i].match(it.value()).hasMatch())
                    uses[i] << it.key();
        if (!uses[0].isEmpty() && !uses[1].isEmpty())
            mixed << QStringLiteral("\"%1\" in %2 and \"%3\" in %4")
                         .arg(QString::fromUtf8(pair.one), uses[0].join(QStringLiteral(", ")),
                              QString::fromUtf8(pair.other), uses[1].join(QStringLiteral(", ")));
    }
    return mixed;
}

QStringList textBoxesClipped(const QWidget* screen)
{
    QStringList clipped;
    for (const QTextEdit* edit : screen->findChildren<QTextEdit*>()) {
        if (!edit->isVisibleTo(screen) || edit->toPlainText().trimmed().isEmpty())
            continue;
        // The laid-out text within the box's view, in the screen's terms,
        // against what each panel around it shows.
        const QSizeF size = edit->document()->documentLayout()->documentSize();
        const QWidget* view = edit->viewport();
        // The smaller of document and view is taken per direction: a 300 by 180 document in a 320
        // by 120 view gives 300 by 120. Text that merely scrolls inside its box is therefore not
        // reported.
        QRect text(view->mapTo(screen, QPoint(0, 0)),
                   QSize(qMin(int(size.width()), view->width()),
                         qMin(int(size.height()), view->height())));
        // Climbs from the box's parent up to and including the screen; going further would break
        // mapTo, which needs the screen as the panel's ancestor or the panel itself.
        for (const QWidget* panel = edit->parentWidget(); panel && panel != screen->parentWidget();
             panel = panel->parentWidget()) {
            const QRect shown(panel->mapTo(screen, QPoint(0, 0)), panel->size());
            if (!shown.contains(text)) {
                clipped << QStringLiteral("%1 reaches out of %2: %3")
                               .arg(edit->objectName(), panel->objectName(), edit->toPlainText());
                // The innermost panel that cuts the text is enough, so each box gives at most one
                // line.
                break;
            }
        }
    }
    return clipped;
}
