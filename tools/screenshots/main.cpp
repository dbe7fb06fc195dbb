// Renders every screen of the program offscreen into PNG files, in the
// languages asked for, so that anyone can look at them without a display:
//
//   screenshots <output folder> [row,row,...]     (rows of translate.json; default 1)
//
// Each language row gets a folder of its own (row-1/warning-00.png, ...) and a
// list of the texts that had to be cut to fit or that scroll in their box
// (elided.txt). The exit code is
// not 0 when a screen could not be rendered.
#include "HidSystem.h"
#include "ScreenCatalog.h"
#include "SimHidBus.h"
#include "StartUp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QTextEdit>
#include <QTextStream>
#include <QWidget>

#include <cstdio>

namespace {

const QChar kEllipsis(0x2026);

// The texts of the screen that were cut, as "name: shown | tool tip".
QStringList elidedTexts(const QWidget* screen)
{
    QStringList cut;
    for (const QWidget* widget : screen->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(screen))
            continue;
        QString shown;
        if (auto* label = qobject_cast<const QLabel*>(widget))
            shown = label->text();
        else if (auto* button = qobject_cast<const QAbstractButton*>(widget))
            shown = button->text();
        if (shown.endsWith(kEllipsis) && shown != widget->toolTip())
            cut << QStringLiteral("%1: %2 | %3")
                       .arg(widget->objectName(), shown, widget->toolTip());
        if (auto* edit = qobject_cast<const QTextEdit*>(widget);
            edit && edit->verticalScrollBar()->maximum() > 0)
            cut << QStringLiteral("%1 scrolls: %2").arg(widget->objectName(), edit->toPlainText());
    }
    return cut;
}

bool renderRow(int row, const QDir& output)
{
    setLanguageRow(row);
    const QString folder = QStringLiteral("row-%1").arg(row);
    output.mkpath(folder);
    const QDir rowDir(output.filePath(folder));
    QFile report(rowDir.filePath(QStringLiteral("elided.txt")));
    if (!report.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream elided(&report);
    bool ok = true;
    for (const Screen& screen : screenCatalog()) {
        // The host stands for the main window's central widget: its size
        // and its black background, set as the window's form sets it (the
        // style sheet is the application's, as in the program).
        QWidget window;
        window.setObjectName(QStringLiteral("centralWidget"));
        window.setFixedSize(960, 640);
        window.setStyleSheet(QStringLiteral("QWidget#centralWidget{background:#000000;}"));
        window.setAutoFillBackground(true);
        window.setPalette(QPalette(Qt::black));
        QWidget* widget = screen.build(&window);
        widget->move(0, 0);
        widget->show();
        window.show();
        QApplication::processEvents();
        const QImage image = window.grab().toImage();
        const QString file = rowDir.filePath(screen.name + QStringLiteral(".png"));
        if (image.isNull() || !image.save(file)) {
            std::fprintf(stderr, "could not render %s\n", qPrintable(file));
            ok = false;
        }
        for (const QString& line : elidedTexts(widget))
            elided << screen.name << " " << line << "\n";
    }
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QZR07_APP_DIR", QZR07_APP_OUTPUT_DIR);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The windows look at the simulated bus only: no mouse unless a screen
    // plugs one.
    HidSystem::setMode(HidBackendMode::Sim);
    SimHidBus::instance().clear();
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: screenshots <output folder> [row,row,...]\n");
        return 2;
    }
    QList<int> rows{1};
    if (arguments.size() > 2) {
        rows.clear();
        for (const QString& row : arguments.at(2).split(QLatin1Char(',')))
            rows << row.toInt();
    }
    substituteMissingFonts();
    loadFontFolder();
    // As the program does: the application's, before any widget is made.
    app.setStyleSheet(readStyleSheet());
    const QDir output(arguments.at(1));
    output.mkpath(QStringLiteral("."));
    bool ok = true;
    for (const int row : rows)
        ok = renderRow(row, output) && ok;
    return ok ? 0 : 1;
}
