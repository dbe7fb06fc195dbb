#pragma once
// The one list of the program's pictures: for each, the resource path the code
// uses, the SVG source it is drawn from and the size it is rendered at.
//
// One row per picture, fields separated by "|":
//
//   :/picture/picture/bg_pop.png | pop/panel.svg | 330x179 | title=1; @dark
//
// The source is relative to the source tree's root, or "generated:<name>" for a
// picture computed at build time rather than drawn (the colour wheel's disc,
// "generated:colordisc", from picture/ColorDisc.h). The optional fourth field
// gives template parameters: "name=value" pairs separated by ";", and "@group"
// for the pairs of a group defined earlier by a line
//
//   @group dark: fill=#000000; stroke=#616161
//
// A source refers to a parameter as {{name}}, or {{name+N}}, {{name-N}},
// {{name*N}}, {{name/N}} for a number computed from a numeric parameter. Every
// row also has the parameters w and h (the rendered size). Lines starting with
// "#" and blank lines are ignored. Paths may contain blanks.
#include <QMap>
#include <QSize>
#include <QString>
#include <QVector>

struct PictureEntry
{
    QString resourcePath; // ":/picture/picture/bg_pop.png"
    QString source;       // "picture/pop/panel.svg"
    QSize size;
    QMap<QString, QString> parameters;
    int line = 0;

    // The path below the resource root: "picture/picture/bg_pop.png".
    QString relativePath() const { return resourcePath.mid(2); }
};

struct PictureManifest
{
    QVector<PictureEntry> entries;
    QString error; // empty when the whole manifest was read

    static PictureManifest parse(const QString& text);
    static PictureManifest load(const QString& fileName);
};

// The source text with every {{...}} replaced; the names left unresolved are
// added to `missing`.
QString expandTemplate(const QString& source, const QMap<QString, QString>& parameters,
                       QStringList* missing);
