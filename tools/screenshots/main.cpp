// Renders every screen of the program offscreen into PNG files, in the
// languages asked for, so that anyone can look at them without a display:
//
//   screenshots <output folder> [row,row,...|all] [screen]  (rows of translate.json; default 1)
//   screenshots --check [row,row,...|all]                    (default all)
//
// Given a screen's name, only that screen is rendered (the build takes the
// software catalogue's picture of the main page so).
// Each language row gets a folder of its own (row-1/warning-00.png, ...) and a
// list of the texts that had to be cut to fit or that scroll in their box
// (elided.txt). With --check nothing is written: every screen is built and
// shown in every row asked for (and painted in the first), and each text that had to be cut, and is not
// one of the accepted cases (AcceptedCuts.cpp), is printed; the exit code is
// then 1. The painted row also checks that every check box and radio button
// shows its indicator whether ticked or not, enabled or not; one that shows
// none is printed and fails the check too, and so does, in every row, a
// picture whose words are in another language, a message box whose text
// reaches out of its panel (a path's last line), and a word written in both
// of its language's variants (RowChecks.cpp). Otherwise the exit code is not 0
// when a screen could not be rendered. QZR07_SCREEN_TIMES=1 prints the time
// each screen took.
#include "AcceptedCuts.h"
#include "HidSystem.h"
#include "RowChecks.h"
#include "ScreenCatalog.h"
#include "SimHidBus.h"
#include "StartUp.h"
#include "TextFit.h"
#include "TranslateArray.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMap>
#include <QtMath>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QFontInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextStream>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kLanguageRows = 12;
const QChar kEllipsis(0x2026);

// One text of a screen that does not show whole.
struct CutText
{
    QString objectName;
    QString line; // "name: shown | full text"
};

// Whether a one-line text set without the fitting helpers is wider than the
// room its widget draws it in.
bool overflows(const QWidget* widget, const QString& shown)
{
    if (shown.contains(QLatin1Char('\n')))
        return false;
    const int advance = widget->fontMetrics().horizontalAdvance(shown);
    if (auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->wordWrap() || label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(shown)))
            return false;
        return advance > label->contentsRect().width();
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        // What the entry shows, its text or else its placeholder, within
        // its frame and margins (a placeholder too wide is cut by the entry).
        const QString& text = shown;
        QStyleOptionFrame option;
        option.initFrom(edit);
        const QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                               .marginsRemoved(edit->textMargins());
        return edit->fontMetrics().horizontalAdvance(text) > room.width() - 4;
    }
    if (qobject_cast<const QAbstractButton*>(widget)) {
        // A check box's or radio button's indicator and its spacing.
        const bool indicator = widget->inherits("QCheckBox") || widget->inherits("QRadioButton");
        return advance > widget->width() - (indicator ? 20 : 0);
    }
    return false;
}

// The height a label's text takes at its width: its lines as the label
// draws them, wrapped where the label wraps.
int labelTextHeight(const QLabel* label, const QString& shown)
{
    const QRect room = label->contentsRect();
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(shown));
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(shown);
        if (label->wordWrap())
            document.setTextWidth(room.width());
        return qCeil(document.size().height());
    }
    const int flags = label->wordWrap() ? Qt::TextWordWrap : 0;
    return label->fontMetrics()
        .boundingRect(QRect(0, 0, room.width(), 100000), flags | Qt::AlignLeft, shown)
        .height();
}

// Whether the ink of a block of text lines, as tall as the given height and
// placed in the room as the alignment places it, stands out of the room at
// the top or the bottom. The line box is taller than the letters: only the
// blank above the first line's letters and below the last's may leave the
// room (a pixel more for antialiasing).
bool inkOutside(const QFontMetrics& metrics, const QString& shown, int blockHeight, int room,
                Qt::Alignment alignment)
{
    QString letters = shown;
    letters.remove(QLatin1Char('\n'));
    const QRect ink = metrics.tightBoundingRect(letters);
    const int blankAbove = qMax(0, metrics.ascent() + ink.top());
    const int blankBelow = qMax(0, metrics.descent() - ink.bottom());
    int top = 0;
    if (alignment & Qt::AlignBottom)
        top = room - blockHeight;
    else if (alignment & Qt::AlignVCenter)
        top = (room - blockHeight) / 2;
    return top + blankAbove < -1 || top + blockHeight - blankBelow > room + 1;
}

// Whether a text's lines stand out of its box at the top or the bottom: a
// label whose lines are taller than its room, a button whose line is.
bool cutVertically(const QWidget* widget, const QString& shown)
{
    if (shown.trimmed().isEmpty())
        return false;
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return inkOutside(label->fontMetrics(), shown, labelTextHeight(label, shown),
                          label->contentsRect().height(), label->alignment());
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        const QFontMetrics metrics = button->fontMetrics();
        const int lines = int(shown.count(QLatin1Char('\n'))) + 1;
        return inkOutside(metrics, shown, lines * metrics.lineSpacing() - metrics.leading(),
                          button->height(), Qt::AlignVCenter);
    }
    return false;
}

// Whether a text box needs a scroll bar for its text, or shows it scrolled:
// the laid-out text taller or wider than the box's view.
bool textBoxScrolls(const QTextEdit* edit)
{
    const QSizeF text = edit->document()->size();
    const QSize view = edit->viewport()->size();
    return text.height() > view.height() || text.width() > view.width() + 1 ||
           edit->verticalScrollBar()->value() > 0 || edit->horizontalScrollBar()->value() > 0 ||
           edit->verticalScrollBar()->maximum() > 0;
}

// Whether a message box shows its text smaller than two pixels below the
// box's own font (the size a long message is given, see setTextEditText).
bool textEditShrunk(const QTextEdit* edit)
{
    const QFontInfo form(edit->font());
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next())
        for (auto run = block.begin(); !run.atEnd(); ++run) {
            const QTextCharFormat format = run.fragment().charFormat();
            const int size = format.intProperty(QTextFormat::FontPixelSize);
            if (size > 0 && size < fontSizeFloor(form.pixelSize()))
                return true;
        }
    return false;
}

QString shownText(const QWidget* widget)
{
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal
                   ? edit->placeholderText()
                   : edit->text();
    return QString();
}

// Fitted texts of one row (same parent, kind, line, size and form size)
// shown in different sizes: the row does not read in one size.
QVector<CutText> mixedRows(const QWidget* screen)
{
    QMap<QString, QList<const QWidget*>> rows;
    for (const QWidget* widget : screen->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(screen) || !isTextFitted(widget) || shownText(widget).isEmpty())
            continue;
        const QString key = QStringLiteral("%1 %2 %3 %4 %5 %6")
                                .arg(quintptr(widget->parentWidget()))
                                .arg(QLatin1String(widget->metaObject()->className()))
                                .arg(widget->y())
                                .arg(widget->height())
                                .arg(widget->width())
                                .arg(fittedFormSize(widget));
        rows[key] << widget;
    }
    QVector<CutText> mixed;
    for (const QList<const QWidget*>& row : qAsConst(rows)) {
        QStringList sizes;
        bool differ = false;
        for (const QWidget* widget : row) {
            sizes << QStringLiteral("%1 %2px").arg(widget->objectName()).arg(fittedShownSize(widget));
            differ = differ || fittedShownSize(widget) != fittedShownSize(row.first());
        }
        if (differ)
            mixed.push_back({row.first()->objectName(),
                             QStringLiteral("%1 row in mixed sizes: %2")
                                 .arg(row.first()->objectName(), sizes.join(QStringLiteral(", ")))});
    }
    return mixed;
}

// The texts of the screen that were cut, or that scroll in their box, that
// stand out of their box at the top or bottom, that shrank too far, and the
// rows whose fitted texts differ in size.
QVector<CutText> cutTexts(const QWidget* screen)
{
    QVector<CutText> cut;
    for (const QWidget* widget : screen->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(screen))
            continue;
        const QString shown = shownText(widget);
        // Cut by the fitting helpers, or by hand with an ellipsis.
        if (isTextElided(widget) || (shown.endsWith(kEllipsis) && shown != widget->toolTip()))
            cut.push_back({widget->objectName(), QStringLiteral("%1: %2 | %3")
                                                     .arg(widget->objectName(), shown,
                                                          widget->toolTip())});
        // Set by hand and wider than the widget: clipped without an ellipsis.
        if (!shown.isEmpty() && !isTextFitted(widget) &&
            overflows(widget, shown))
            cut.push_back({widget->objectName(), QStringLiteral("%1 overflows: %2")
                                                     .arg(widget->objectName(), shown)});
        if (cutVertically(widget, shown))
            cut.push_back({widget->objectName(), QStringLiteral("%1 cut at top or bottom: %2")
                                                     .arg(widget->objectName(), shown)});
        if (fittedFormSize(widget) > 0 && !shown.isEmpty() &&
            fittedShownSize(widget) < fittedFormSize(widget) - 2)
            cut.push_back({widget->objectName(),
                           QStringLiteral("%1 shrunk to %2px from %3px: %4")
                               .arg(widget->objectName())
                               .arg(fittedShownSize(widget))
                               .arg(fittedFormSize(widget))
                               .arg(widget->toolTip())});
        if (auto* edit = qobject_cast<const QTextEdit*>(widget); edit && textEditShrunk(edit))
            cut.push_back({widget->objectName(), QStringLiteral("%1 shrunk below its floor: %2")
                                                     .arg(widget->objectName(),
                                                          edit->toPlainText())});
        if (auto* edit = qobject_cast<const QTextEdit*>(widget); edit && textBoxScrolls(edit))
            cut.push_back({widget->objectName(), QStringLiteral("%1 scrolls: %2")
                                                     .arg(widget->objectName(),
                                                          edit->toPlainText())});
    }
    cut << mixedRows(screen);
    for (const QString& line : textBoxesClipped(screen))
        cut.push_back({line.section(QLatin1Char(' '), 0, 0), line});
    return cut;
}

// Whether the indicator of a check box or radio button, as the window shows
// it, can be seen: its lightest and darkest pixels differ clearly (the
// palette's grey ring on the pages' dark grounds differs by some 0x40). An
// indicator whose picture is missing is the ground behind it alone.
bool indicatorDrawn(QWidget* window, QAbstractButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.state |= button->isChecked() ? QStyle::State_On : QStyle::State_Off;
    const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
    const QRect indicator = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button);
    if (indicator.isEmpty())
        return false;
    const QImage image =
        window->grab(QRect(button->mapTo(window, indicator.topLeft()), indicator.size())).toImage();
    constexpr int kVisibleContrast = 0x30;
    int lightest = 0;
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            lightest = qMax(lightest, grey);
            darkest = qMin(darkest, grey);
        }
    return lightest - darkest >= kVisibleContrast;
}

// The check boxes and radio buttons of the screen that show no indicator in
// one of their states (ticked or not, enabled or not). Each state is set
// for the picture alone, without signals, and the button's own state is
// given back.
QStringList hiddenIndicators(QWidget* window, const QWidget* screen)
{
    QStringList hidden;
    for (QAbstractButton* button : screen->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(screen) ||
            (!qobject_cast<QCheckBox*>(button) && !qobject_cast<QRadioButton*>(button)))
            continue;
        const bool wasChecked = button->isChecked();
        const bool wasEnabled = button->isEnabled();
        const bool wasExclusive = button->autoExclusive();
        QButtonGroup* group = button->group();
        const bool groupExclusive = group && group->exclusive();
        const QSignalBlocker blocker(button);
        button->setAutoExclusive(false);
        if (group)
            group->setExclusive(false);
        for (const bool enabled : {true, false}) {
            button->setEnabled(enabled);
            for (const bool checked : {false, true}) {
                button->setChecked(checked);
                if (!indicatorDrawn(window, button))
                    hidden << QStringLiteral("%1 %2, %3").arg(
                        button->objectName(), checked ? QStringLiteral("ticked")
                                                      : QStringLiteral("not ticked"),
                        enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"));
            }
        }
        button->setChecked(wasChecked);
        button->setEnabled(wasEnabled);
        button->setAutoExclusive(wasExclusive);
        if (group)
            group->setExclusive(groupExclusive);
    }
    return hidden;
}

// A host standing for the main window's central widget: its size and its
// black background, set as the window's form sets it (the style sheet is the
// application's, as in the program).
class ScreenHost : public QWidget
{
public:
    ScreenHost()
    {
        setObjectName(QStringLiteral("centralWidget"));
        setFixedSize(960, 640);
        setStyleSheet(QStringLiteral("QWidget#centralWidget{background:#000000;}"));
        setAutoFillBackground(true);
        setPalette(QPalette(Qt::black));
    }
};

struct RowResult
{
    bool rendered = true;
    QStringList unexpected; // cut texts that are not accepted
};

// Builds and shows every screen in one language row; with an output folder
// each screen is saved as a PNG and its cut texts listed in elided.txt.
RowResult renderRow(int row, const QDir* output, bool paint, const QString& only)
{
    setLanguageRow(row);
    RowResult result;
    QFile report;
    QTextStream elided;
    QDir rowDir;
    if (output) {
        const QString folder = QStringLiteral("row-%1").arg(row);
        output->mkpath(folder);
        rowDir = QDir(output->filePath(folder));
        report.setFileName(rowDir.filePath(QStringLiteral("elided.txt")));
        if (!report.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            result.rendered = false;
            return result;
        }
        elided.setDevice(&report);
    }
    const bool times = qEnvironmentVariableIntValue("QZR07_SCREEN_TIMES") != 0;
    bool found = false;
    for (const Screen& screen : screenCatalog()) {
        if (!only.isEmpty() && screen.name != only)
            continue;
        found = true;
        QElapsedTimer clock;
        clock.start();
        ScreenHost window;
        QWidget* widget = screen.build(&window);
        widget->move(0, 0);
        widget->show();
        window.show();
        QApplication::processEvents();
        if (output || paint) {
            const QImage image = window.grab().toImage();
            const QString file = output ? rowDir.filePath(screen.name + QStringLiteral(".png"))
                                        : screen.name;
            if (image.isNull() || (output && !image.save(file))) {
                std::fprintf(stderr, "could not render %s\n", qPrintable(file));
                result.rendered = false;
            }
            for (const QString& button : hiddenIndicators(&window, widget))
                result.unexpected << QStringLiteral("indicator: row %1 %2: none on %3")
                                         .arg(row)
                                         .arg(screen.name, button);
        }
        for (const QString& picture : picturesInAnotherLanguage(widget))
            result.unexpected << QStringLiteral("picture: row %1 (%2) %3 %4")
                                     .arg(row)
                                     .arg(translatedText(0), screen.name, picture);
        for (const CutText& cut : cutTexts(widget)) {
            if (output)
                elided << screen.name << " " << cut.line << "\n";
            if (!isAcceptedCut(row, screen.name, cut.objectName))
                result.unexpected << QStringLiteral("cut: row %1 (%2) %3 %4")
                                         .arg(row)
                                         .arg(translatedText(0), screen.name, cut.line);
        }
        if (times)
            std::fprintf(stderr, "row %d %s: %lld ms\n", row, qPrintable(screen.name),
                         static_cast<long long>(clock.elapsed()));
    }
    for (const QString& mixed : mixedVariants(row))
        result.unexpected << QStringLiteral("variants: row %1 (%2) %3")
                                 .arg(row)
                                 .arg(translatedText(0), mixed);
    if (!found) {
        std::fprintf(stderr, "no screen is named %s\n", qPrintable(only));
        result.rendered = false;
    }
    return result;
}

QList<int> parseRows(const QString& argument)
{
    QList<int> rows;
    if (argument == QLatin1String("all")) {
        for (int row = 0; row < kLanguageRows; ++row)
            rows << row;
        return rows;
    }
    for (const QString& row : argument.split(QLatin1Char(',')))
        rows << row.toInt();
    return rows;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QZR07_APP_DIR", QZR07_APP_OUTPUT_DIR);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The pages' debug messages are not what this tool reports.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    // The windows look at the simulated bus only: no mouse unless a screen
    // plugs one.
    HidSystem::setMode(HidBackendMode::Sim);
    SimHidBus::instance().clear();
    const QStringList arguments = QApplication::arguments();
    const bool check = arguments.size() > 1 && arguments.at(1) == QLatin1String("--check");
    // An option this tool does not know is not an output folder: a folder
    // named "--help" would be made in the working directory.
    const bool unknownOption =
        std::any_of(arguments.cbegin() + 1, arguments.cend(), [&](const QString& argument) {
            return argument.startsWith(QLatin1Char('-')) &&
                   !(check && &argument == &arguments.at(1));
        });
    if (arguments.size() < 2 || unknownOption) {
        const bool asked = arguments.size() == 2 && (arguments.at(1) == QLatin1String("--help") ||
                                                     arguments.at(1) == QLatin1String("-h"));
        std::fprintf(asked ? stdout : stderr,
                     "usage: screenshots <output folder> [row,row,...|all] [screen]\n"
                     "       screenshots --check [row,row,...|all]\n");
        return asked ? 0 : 2;
    }
    const QList<int> rows =
        parseRows(arguments.size() > 2 ? arguments.at(2)
                                       : (check ? QStringLiteral("all") : QStringLiteral("1")));
    substituteMissingFonts();
    loadFontFolder();
    // As the program does: the application's, before any widget is made.
    app.setStyleSheet(readStyleSheet());
    const QString only = !check && arguments.size() > 3 ? arguments.at(3) : QString();
    QDir output(check ? QString() : arguments.at(1));
    if (!check)
        output.mkpath(QStringLiteral("."));
    bool rendered = true;
    QStringList unexpected;
    for (const int row : rows) {
        // A check paints each screen once, in its first row, so that a
        // screen that cannot be drawn fails it too.
        const RowResult result =
            renderRow(row, check ? nullptr : &output, !check || row == rows.first(), only);
        rendered = rendered && result.rendered;
        unexpected << result.unexpected;
    }
    if (!check)
        return rendered ? 0 : 1;
    for (const QString& line : unexpected)
        std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fprintf(stderr, "%lld texts cut that are not accepted, or indicators not shown\n",
                 static_cast<long long>(unexpected.size()));
    return rendered && unexpected.isEmpty() ? 0 : 1;
}
