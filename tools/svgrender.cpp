// Renders the program's pictures from their SVG sources and lists them in the
// resource collection file that is compiled into the program.
//
//   svgrender render <manifest> <source root> <output folder> <qrc file>
//   svgrender sheet <manifest> <output folder> <sheet file prefix>
//
// "render" draws every picture of the manifest (picture/PictureManifest.h) at
// its size into <output folder>/<resource path> and writes the .qrc that names
// them. A row whose source is "generated:<name>" is computed rather than drawn
// from SVG: "generated:colordisc" is the colour wheel's disc (ColorDisc.h). "sheet" composes the
// rendered pictures onto contact sheets
// (<prefix>-1.png, ...) with their names, on a checkerboard that shows
// transparency, for looking at all of them at once.
#include "ColorDisc.h"
#include "PictureManifest.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTextStream>

namespace {
// Goes to stderr, so stdout carries only the sheet names that sheet() prints. The result is 1 so
// that callers can write "return fail(...)" and main hands it on as the exit code.
int fail(const QString& message)
{
    QTextStream(stderr) << "svgrender: " << message << "\n";
    return 1;
}

// Tested against the start of a row's source; what follows it is the generator's name, so
// "generated:colordisc" asks for "colordisc".
const QString kGeneratedPrefix = QStringLiteral("generated:");

// The picture of a generated row; a null image for an unknown name.
QImage generatedPicture(const QString& name, const QSize& size)
{
    if (name == QLatin1String("colordisc"))
        return ColorDisc::image(size);
    return QImage();
}

// Returns a null image when the text does not load as SVG, which render() reports with the
// manifest row. The drawing is fitted to the whole of size, so a source with other proportions is
// stretched.
QImage drawnPicture(const QString& svg, const QSize& size)
{
    QSvgRenderer renderer(svg.toUtf8());
    if (!renderer.isValid())
        return QImage();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels; without this, leftovers would show wherever the SVG
    // paints nothing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

// Leaves a file that already holds the same bytes untouched, so its modification time does not
// change. A missing or unreadable file counts as changed. The folder must exist, since QSaveFile
// does not create it.
bool writeIfChanged(const QString& fileName, const QByteArray& content)
{
    QFile existing(fileName);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return true;
    // The read handle is released before the file of the same name is replaced; some platforms
    // refuse to replace an open file.
    existing.close();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result of write() need not be checked here: QSaveFile remembers a write error and
    // commit() then returns false, leaving the old file in place.
    file.write(content);
    return file.commit();
}

QString xmlEscaped(QString text)
{
    // The ampersand has to go first. Done last, it would escape the entities just made: "<" would
    // become "&lt;" and then "&amp;lt;".
    return text.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"));
}

// Stops at the first row that fails. Pictures written before it stay on disk, but the .qrc is
// written only after the last row, so a failed run leaves the previous .qrc as it was.
int render(const PictureManifest& manifest, const QString& sourceRoot, const QString& outDir,
           const QString& qrcFile)
{
    // Template text by source path, read once however many rows share it. The unexpanded text is
    // kept because each row fills in its own parameters.
    QHash<QString, QString> sources;
    QString qrc =
        QStringLiteral("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/\">\n");
    // Files in a .qrc are looked up from the folder of the .qrc itself. With absolute paths,
    // /b/p.qrc lists the picture /b/out/a.png as out/a.png.
    const QDir qrcDir = QFileInfo(qrcFile).absoluteDir();
    for (const PictureEntry& entry : manifest.entries) {
        const QString where =
            QStringLiteral("%1 (manifest line %2)").arg(entry.resourcePath).arg(entry.line);
        QImage image;
        if (entry.source.startsWith(kGeneratedPrefix)) {
            image = generatedPicture(entry.source.mid(kGeneratedPrefix.size()), entry.size);
            if (image.isNull())
                return fail(QStringLiteral("%1: no generator %2").arg(where, entry.source));
        } else {
            if (!sources.contains(entry.source)) {
                QFile file(sourceRoot + QLatin1Char('/') + entry.source);
                if (!file.open(QIODevice::ReadOnly))
                    return fail(QStringLiteral("%1: cannot read %2").arg(where, entry.source));
                sources.insert(entry.source, QString::fromUtf8(file.readAll()));
            }
            QStringList missing;
            const QString svg = expandTemplate(sources[entry.source], entry.parameters, &missing);
            // Checked before drawing, so a template with unfilled names is reported by those names
            // and not as invalid SVG.
            if (!missing.isEmpty())
                return fail(QStringLiteral("%1: no value for %2").arg(where, missing.join(", ")));
            image = drawnPicture(svg, entry.size);
            if (image.isNull())
                return fail(QStringLiteral("%1: %2 is not valid SVG").arg(where, entry.source));
        }
        const QString target = outDir + QLatin1Char('/') + entry.relativePath();
        // Resource paths may have subfolders, and writeIfChanged() needs them to exist. If they
        // cannot be made, the write below fails and reports it.
        QDir().mkpath(QFileInfo(target).absolutePath());
        // Encoded in memory first, so that the finished bytes can be compared with the file
        // already on disk.
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            // PNG stores straight alpha, while drawnPicture() paints in premultiplied form.
            if (!image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG"))
                return fail(QStringLiteral("%1: cannot encode").arg(where));
        }
        if (!writeIfChanged(target, png))
            return fail(QStringLiteral("%1: cannot write %2").arg(where, target));
        // The alias, under the prefix "/", is the name the program opens: an alias
        // picture/picture/load.png becomes :/picture/picture/load.png. Passing both strings to one
        // arg() call keeps a percent sign in the first from being taken as a placeholder.
        qrc +=
            QStringLiteral("  <file alias=\"%1\">%2</file>\n")
                .arg(xmlEscaped(entry.relativePath()), xmlEscaped(qrcDir.relativeFilePath(target)));
    }
    qrc += QStringLiteral("</qresource>\n</RCC>\n");
    if (!writeIfChanged(qrcFile, qrc.toUtf8()))
        return fail(QStringLiteral("cannot write %1").arg(qrcFile));
    return 0;
}

void drawChecker(QPainter& painter, const QRect& rect)
{
    const int step = 6;
    for (int y = rect.top(); y < rect.bottom(); y += step)
        for (int x = rect.left(); x < rect.right(); x += step) {
            // Squares are counted from the corner of rect, so the pattern starts with a light one
            // wherever the picture lies. Offset (6, 0) gives 1 + 0, odd and dark; (6, 6) gives 1 +
            // 1, even and light.
            const bool dark = ((x - rect.left()) / step + (y - rect.top()) / step) % 2;
            // Squares at the right and bottom edges are trimmed so as not to spill outside the
            // picture: at a width of 16 the third square is 4 pixels wide.
            painter.fillRect(QRect(x, y, step, step).intersected(rect),
                             dark ? QColor(58, 58, 58) : QColor(88, 88, 88));
        }
}

// Reads the PNG files back from outDir and draws nothing from SVG, so "render" must have filled
// that folder from the same manifest first.
int sheet(const PictureManifest& manifest, const QString& outDir, const QString& prefix)
{
    const int columns = 6;
    const int cell = 260;
    const int labelHeight = 30;
    // Six rows of six columns, which makes a full page 1560 by 1740 pixels. With 40 entries the
    // first sheet takes 36 and the second 4.
    const int perSheet = 36;
    for (int first = 0, number = 1; first < manifest.entries.size(); first += perSheet, ++number) {
        const int count = qMin(perSheet, manifest.entries.size() - first);
        // Rounded up, so a partly filled row still gets its space: 13 pictures need (13 + 5) / 6 =
        // 3 rows.
        const int rows = (count + columns - 1) / columns;
        QImage page(columns * cell, rows * (cell + labelHeight), QImage::Format_RGB32);
        page.fill(QColor(24, 24, 24));
        QPainter painter(&page);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(11);
        painter.setFont(font);
        for (int i = 0; i < count; ++i) {
            const PictureEntry& entry = manifest.entries[first + i];
            // A margin of 4 pixels on each side leaves 252 by 252 for the picture. Entry 8 is in
            // column 2, row 1, so its box starts at (524, 294).
            const QRect box((i % columns) * cell + 4, (i / columns) * (cell + labelHeight) + 4,
                            cell - 8, cell - 8);
            QImage picture(outDir + QLatin1Char('/') + entry.relativePath());
            // Small pictures are enlarged by a whole factor (pixels stay sharp),
            // large ones reduced to the cell.
            QSize shown = picture.size();
            int zoom = 1;
            if (shown.width() > box.width() || shown.height() > box.height()) {
                // For example, 504x252 is shown as 252x126. The zoom stays 1, so the label gives
                // no factor.
                shown.scale(box.size(), Qt::KeepAspectRatio);
            } else {
                // Integer division yields the largest whole factor that fits, capped at 4: 64x32
                // gives min(3, 7) = 3 and is shown as 192x96, while 16x16 would fit 15 times but
                // stops at 4.
                zoom =
                    qBound(1, qMin(box.width() / shown.width(), box.height() / shown.height()), 4);
                shown *= zoom;
            }
            const QRect target(box.topLeft(), shown);
            drawChecker(painter, target);
            // Drawn over the checkerboard, which shows through the transparent parts. Without the
            // smooth transform hint, enlarged pixels keep hard edges.
            painter.drawImage(target, picture);
            painter.setPen(Qt::white);
            // The last two parts of the path, to keep labels short:
            // picture/picture/Slider/knob.png becomes Slider/knob.png.
            const QString name = entry.relativePath().section(QLatin1Char('/'), -2);
            painter.drawText(QRect(box.left(), box.bottom() + 2, box.width(), labelHeight),
                             Qt::AlignLeft | Qt::TextWordWrap,
                             QStringLiteral("%1 %2x%3%4")
                                 .arg(name)
                                 .arg(entry.size.width())
                                 .arg(entry.size.height())
                                 .arg(zoom > 1 ? QStringLiteral(" (x%1)").arg(zoom) : QString()));
        }
        // Painting has to be finished before the page is saved; the painter's destructor would run
        // only at the end of this pass.
        painter.end();
        const QString file = QStringLiteral("%1-%2.png").arg(prefix).arg(number);
        if (!page.save(file))
            return fail(QStringLiteral("cannot write %1").arg(file));
        QTextStream(stdout) << file << "\n";
    }
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    // Text in the pictures needs the font database of a GUI application; no
    // display is needed to draw into an image.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is chosen here, so the variable must be set before this line. The event
    // loop is never started, as all the work is done in direct calls.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The count includes the program name and the command, so 6 means four paths. A known command
    // with a wrong count falls through to the usage text.
    if (args.size() >= 2 && args[1] == QLatin1String("render") && args.size() == 6) {
        const PictureManifest manifest = PictureManifest::load(args[2]);
        if (!manifest.error.isEmpty())
            return fail(args[2] + QStringLiteral(": ") + manifest.error);
        return render(manifest, args[3], args[4], args[5]);
    }
    if (args.size() >= 2 && args[1] == QLatin1String("sheet") && args.size() == 5) {
        const PictureManifest manifest = PictureManifest::load(args[2]);
        if (!manifest.error.isEmpty())
            return fail(args[2] + QStringLiteral(": ") + manifest.error);
        return sheet(manifest, args[3], args[4]);
    }
    return fail(QStringLiteral("usage: svgrender render <manifest> <source root> <output> <qrc>\n"
                               "       svgrender sheet <manifest> <output> <sheet prefix>"));
}
