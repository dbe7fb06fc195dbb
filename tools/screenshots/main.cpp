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
// none is printed and fails the check too. Otherwise the exit code is not 0
// when a screen could not be rendered. QZR07_SCREEN_TIMES=1 prints the time
// each screen took.
#include "AcceptedCuts.h"
#include "HidSystem.h"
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
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextEdit>
#include <QTextStream>
#include <QWidget>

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
    if (qobject_cast<const QAbstractButton*>(widget)) {
        // A check box's or radio button's indicator and its spacing.
        const bool indicator = widget->inherits("QCheckBox") || widget->inherits("QRadioButton");
        return advance > widget->width() - (indicator ? 20 : 0);
    }
    return false;
}

// The texts of the screen that were cut, or that scroll in their box.
QVector<CutText> cutTexts(const QWidget* screen)
{
    QVector<CutText> cut;
    for (const QWidget* widget : screen->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(screen))
            continue;
        QString shown;
        if (auto* label = qobject_cast<const QLabel*>(widget))
            shown = label->text();
        else if (auto* button = qobject_cast<const QAbstractButton*>(widget))
            shown = button->text();
        else if (auto* edit = qobject_cast<const QLineEdit*>(widget))
            shown = edit->placeholderText();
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
        if (auto* edit = qobject_cast<const QTextEdit*>(widget);
            edit && edit->verticalScrollBar()->maximum() > 0)
            cut.push_back({widget->objectName(), QStringLiteral("%1 scrolls: %2")
                                                     .arg(widget->objectName(),
                                                          edit->toPlainText())});
    }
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
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: screenshots <output folder> [row,row,...|all] [screen]\n"
                             "       screenshots --check [row,row,...|all]\n");
        return 2;
    }
    const bool check = arguments.at(1) == QLatin1String("--check");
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
