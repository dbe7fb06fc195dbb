/*
 * Checks that the pictures the program names are present as Qt resources, and tests the manifest
 * parser and the template expander. Paths come from three places: literals found by scanning the
 * source tree, a hand-kept table of run-time patterns, and the picture manifest. Each `_data` slot
 * turns its source into rows, and the slot of the same name checks one row at a time. The ":/"
 * lookups rely on initTestCase having registered the resources first.
 */
#include "Paths.h"
#include "PictureManifest.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>

namespace {
// The build must define QZR07_SOURCE_DIR as a quoted string, since QStringLiteral accepts only a
// literal. The tree is read at run time, so it must still be there when the test runs.
const QString kSourceDir = QStringLiteral(QZR07_SOURCE_DIR);

// A resource path as it appears in code, a form or a style sheet: ":/" not
// glued to a word (so "C:/..." and "file:///..." are not taken), up to the
// file's extension. Literals that are cut by a quote, "%" or "+" are patterns
// completed at run time; they are checked through the pattern table below.
const QRegularExpression
    kResourceLiteral(QStringLiteral("(?<![A-Za-z0-9_]):/[A-Za-z][^\"'()<>\\n;%*+\\\\]*?"
                                    "\\.(?:png|qss|jpg|jpeg|bmp|svg|gif|ico)"));

// One occurrence, not one distinct path: a picture named on two lines gives two entries, so a
// failure points at each place.
struct Use
{
    QString path;
    QString where; // file:line
};

// Scans line by line, so a path broken over two lines is not found, while one inside a comment is.
QVector<Use> resourceUsesInSources()
{
    QVector<Use> uses;
    const QStringList filters{"*.cpp", "*.h", "*.ui", "*.qss"};
    QDirIterator it(kSourceDir, filters, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The prefixes are tested against the path below kSourceDir, so "build-debug/x.cpp" is
        // skipped but "src/build/x.cpp" is still scanned.
        const QString relative = QDir(kSourceDir).relativeFilePath(file);
        // Build folders, and this test whose own table holds the patterns.
        if (relative.startsWith(QLatin1String("build")) || relative.startsWith(QLatin1Char('.')) ||
            relative.startsWith(QLatin1String("tests/picture/")))
            continue;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            // One line can hold several paths. The lazy "*?" in the expression ends each match at
            // the first extension, so ":/a.png, :/b.png" gives two uses instead of one long one.
            auto matches = kResourceLiteral.globalMatch(lines[i]);
            while (matches.hasNext())
                uses.append(
                    {matches.next().captured(0), QStringLiteral("%1:%2").arg(relative).arg(i + 1)});
        }
    }
    return uses;
}

// Gives three paths per set: ":/p/a" becomes ":/p/a.png", ":/p/a_hl.png" and ":/p/a_s.png". Sets
// must come without the extension.
QStringList withStates(const QStringList& sets)
{
    QStringList paths;
    for (const QString& set : sets)
        for (const char* state : {"", "_hl", "_s"})
            paths << set + QLatin1String(state) + QStringLiteral(".png");
    return paths;
}

// Every family key a mouse type can give, over the supported types and a few
// outside them.
QStringList familyKeys()
{
    QStringList keys;
    // Several types may share a key; keeping only the first occurrence avoids checking the same
    // pictures again under equal row names.
    for (int type = 0; type <= 20; ++type)
        if (!keys.contains(MouseFamilyName(type)))
            keys << MouseFamilyName(type);
    return keys;
}

// The pictures whose paths the program builds at run time: each pattern with
// every value it can take.
QMap<QString, QStringList> runtimePatterns()
{
    // The key is only the label shown in a row's name, but it must be unique: a second insert
    // under the same key would replace the first list, and those pictures would go unchecked.
    QMap<QString, QStringList> patterns;
    QStringList mouse, logo;
    for (const QString& family : familyKeys()) {
        // The family appears twice, as it is and in upper case: "kx860" gives
        // ":/picture/kx860/picture/KX860/". Resource paths are case-sensitive, so both spellings
        // matter.
        const QString base =
            QStringLiteral(":/picture/%1/picture/%2/").arg(family, family.toUpper());
        mouse << base + QStringLiteral("bg_main_mouse.png");
        logo << base + QStringLiteral("logo_talvo.png");
    }
    patterns.insert(QStringLiteral("main page mouse per family"), mouse);
    patterns.insert(QStringLiteral("title logo per family"), logo);

    QStringList markers;
    for (int n = 1; n <= 12; ++n)
        markers << QStringLiteral(":/picture/picture/icon_um%1.png").arg(n);
    patterns.insert(QStringLiteral("key markers"), markers);

    QStringList banners;
    for (const char* language :
         {"English", "Spanish", "Portuguese", "German", "French", "Ukrainian", "TraditionalChinese",
          "SimplifiedChinese", "Dutch", "Korean", "Italian", "Russian"})
        banners << QStringLiteral(":/picture/banner/picture/UpdateWarning/%1.png")
                       .arg(QLatin1String(language));
    patterns.insert(QStringLiteral("firmware banners"), banners);

    // The first swatch carries no number, so the loop starts at 2 and the list ends up with 25
    // paths.
    QStringList swatches{QStringLiteral(":/picture/color/picture/color/color_btn.png")};
    for (int n = 2; n <= 25; ++n)
        swatches << QStringLiteral(":/picture/color/picture/color/color_btn%1.png").arg(n);
    patterns.insert(QStringLiteral("palette swatches"), swatches);

    // Eight sets with three states each, plus one picture checked in its "_hl" form only, make 25
    // paths. That one is added after withStates, which would otherwise demand its other two states
    // as well.
    patterns.insert(
        QStringLiteral("key button sets"),
        withStates({":/picture/picture/main_btn_key1", ":/picture/picture/main_btn_key_in",
                    ":/picture/picture/main_btn_key_r",
                    ":/picture/kx860/picture/KX860/main_btn_key_in",
                    ":/picture/kx860/picture/KX860/main_btn_key2_in",
                    ":/picture/kx860/picture/KX860/main_btn_key2",
                    ":/picture/kx860/picture/KX860/main_btn_key_r",
                    ":/picture/kx520/picture/KX520/main_btn_key2_r"}) +
            QStringList{":/picture/kx520/picture/KX520/main_btn_key_in_hl.png"});
    // Three styles times four sizes give 12 paths; the style is a folder and the size is the file
    // name, as in "BlueBorder/192_z.png".
    QStringList eight;
    for (const char* state : {"BlueBorder", "WhiteBorder", "BlueBackground"})
        for (const char* size : {"186", "192", "192_z", "195"})
            eight << QStringLiteral(":/picture/eightbutton/picture/EightButton/%1/%2.png")
                         .arg(QLatin1String(state), QLatin1String(size));
    patterns.insert(QStringLiteral("eight-button key sets"), eight);

    patterns.insert(
        QStringLiteral("page tabs and configuration buttons"),
        withStates({":/picture/picture/tab_btn_left", ":/picture/picture/tab_btn_centre",
                    ":/picture/picture/tab_btn_right", ":/picture/picture/set_btn_1",
                    ":/picture/picture/set_btn_2"}));
    // The names are listed rather than counted because the series is uneven: "battery" without a
    // number stands between "battery0" and "battery2".
    QStringList battery;
    for (const char* name : {"battery0", "battery", "battery2", "battery3", "battery4", "battery5",
                             "charging", "charging_full"})
        battery << QStringLiteral(":/picture/picture/top_icon_%1.png").arg(QLatin1String(name));
    patterns.insert(QStringLiteral("battery levels"), battery);
    patterns.insert(QStringLiteral("connection"),
                    {":/picture/picture/KX860/wire.png", ":/picture/picture/KX860/wireless.png"});

    QStringList pairing;
    for (int n = 1; n <= 5; ++n)
        pairing << QStringLiteral(":/picture/picture/code/pair_bg%1.png").arg(n);
    patterns.insert(QStringLiteral("pairing steps"), pairing);

    // Side and step are joined by a hyphen, from "left-1.png" to "right-3.png", six in all.
    QStringList paging;
    for (const char* side : {"left", "right"})
        for (int n = 1; n <= 3; ++n)
            paging << QStringLiteral(":/picture/updatebutton/picture/UpdateButton/%1-%2.png")
                          .arg(QLatin1String(side))
                          .arg(n);
    patterns.insert(QStringLiteral("firmware tile paging"), paging);
    // The firmware dialog offers the product's tile (type 11) only.
    const QString tile = MouseFamilyName(11).toUpper();
    patterns.insert(QStringLiteral("firmware tile"),
                    {":/picture/picture/main_icon_title_biaoti.png",
                     ":/picture/picture/main_icon_title_biaoti copy.png",
                     QStringLiteral(":/picture/picture/%1.png").arg(tile),
                     QStringLiteral(":/picture/picture/%1_ash.png").arg(tile)});
    patterns.insert(QStringLiteral("macro page mouse"),
                    {":/picture/kx410/picture/KX410/bg_macro.png",
                     ":/picture/kx410s/picture/KX410S/bg_macro.png",
                     ":/picture/kx560/picture/KX560/bg_macro.png",
                     ":/picture/kx860/picture/KX860/bg_macro.png",
                     ":/picture/picture/bg_macro.png"});
    patterns.insert(
        QStringLiteral("screen dialog tools"),
        withStates({":/picture/picture/pop_show_pan", ":/picture/picture/pop_show_frot",
                    ":/picture/picture/pop_show_img", ":/picture/picture/pop_show_eliminate",
                    ":/picture/picture/pop_show_cancel"}));
    // In the " copy" files the state comes before the blank, as in "adjust_btn_top_hl copy.png".
    // withStates puts the state right before ".png", so these names have to be written out.
    patterns.insert(
        QStringLiteral("spin box arrows"),
        withStates({":/picture/picture/adjust_btn_top", ":/picture/picture/adjust_btn_fall"}) +
            QStringList{":/picture/picture/adjust_btn_top copy.png",
                        ":/picture/picture/adjust_btn_top_hl copy.png",
                        ":/picture/picture/adjust_btn_top_s copy.png",
                        ":/picture/picture/adjust_btn_fall copy.png",
                        ":/picture/picture/adjust_btn_fall_hl copy.png",
                        ":/picture/picture/adjust_btn_fall_s copy.png"});
    // The "_update" pictures also have their state in the middle of the name, so they are listed
    // by hand.
    patterns.insert(
        QStringLiteral("title bar and close buttons"),
        withStates({":/picture/picture/top_btn_close", ":/picture/picture/top_btn_narrow",
                    ":/picture/picture/btn_select2", ":/picture/picture/btn_lower_right",
                    ":/picture/picture/main_btn_show"}) +
            QStringList{":/picture/picture/top_btn_close_update.png",
                        ":/picture/picture/top_btn_close_hl_update.png"});
    return patterns;
}

// Stops at the first pixel that is not fully transparent. A null image has no rows and gives
// false.
bool hasVisiblePixel(const QImage& image)
{
    // The cast below reads each pixel as one 32-bit QRgb, which holds only after this conversion.
    // A format without an alpha channel becomes opaque here and so counts as visible.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) > 0)
                return true;
    }
    return false;
}
} // namespace

class TstPictures : public QObject
{
    Q_OBJECT
private slots:
    // Resources linked in from a static library may not register themselves, and the ":/" paths
    // would then not be found. The macro must be used outside any namespace, which a class at
    // global scope allows.
    void initTestCase() { Q_INIT_RESOURCE(qss); }

    void literalPathsResolve_data()
    {
        // The column's name and type must match the QFETCH in the test slot.
        QTest::addColumn<QString>("path");
        const QVector<Use> uses = resourceUsesInSources();
        // The style sheet's scroll-bar and radio pictures at least are found.
        QVERIFY(uses.size() >= 6);
        // The place goes into the row's name, so a failing row says which line to correct.
        for (const Use& use : uses)
            QTest::newRow(qPrintable(use.where + QLatin1Char(' ') + use.path)) << use.path;
    }
    void literalPathsResolve()
    {
        QFETCH(QString, path);
        // A path starting with ":/" is looked up in the compiled-in resources, not on disk. This
        // proves presence only; the picture is not decoded.
        QVERIFY2(QFile::exists(path), qPrintable(path));
    }

    void patternExpansionsResolve_data()
    {
        QTest::addColumn<QString>("path");
        const auto patterns = runtimePatterns();
        for (auto it = patterns.cbegin(); it != patterns.cend(); ++it)
            for (const QString& path : it.value())
                QTest::newRow(qPrintable(it.key() + QLatin1String(": ") + path)) << path;
    }
    void patternExpansionsResolve()
    {
        QFETCH(QString, path);
        QVERIFY2(QFile::exists(path), qPrintable(path));
    }

    // Every row of the manifest is in the program at its size and shows something.
    void manifestPicturesRender_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        const PictureManifest manifest =
            PictureManifest::load(QStringLiteral(QZR07_PICTURE_MANIFEST));
        // A failed check returns before any row is added. Without the next check an empty manifest
        // would leave no picture to test.
        QVERIFY2(manifest.error.isEmpty(), qPrintable(manifest.error));
        QVERIFY(!manifest.entries.isEmpty());
        for (const PictureEntry& entry : manifest.entries)
            QTest::newRow(qPrintable(entry.resourcePath)) << entry.resourcePath << entry.size;
    }
    void manifestPicturesRender()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        // Loading decodes the file, so a null image means either a missing or an unreadable
        // picture. This is checked before the size, as a null image would only report a size
        // mismatch.
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), size);
        QVERIFY2(hasVisiblePixel(image), qPrintable(path + QStringLiteral(" is blank")));
    }

    // The small screen of the main page's mouse shows no CPI value: the
    // picture cannot know the mouse's stage, so no number is drawn into it.
    void theMouseScreenShowsNoNumber()
    {
        const QImage mouse(QStringLiteral(":/picture/kx860/picture/KX860/bg_main_mouse.png"));
        QVERIFY(!mouse.isNull());
        // QRect's right() and bottom() are the last pixels inside, here 143 and 265, hence the
        // "<=" in the loops. The picture must be at least 144 by 266 pixels.
        const QRect screen(96, 242, 48, 24); // inside its frame, above the accent bar
        // The brightest grey decides: a single pixel of 0x40 (64) or more fails the test, whatever
        // it belongs to. qGray ignores alpha, so a transparent black pixel counts as dark.
        int lightest = 0;
        for (int y = screen.top(); y <= screen.bottom(); ++y)
            for (int x = screen.left(); x <= screen.right(); ++x)
                lightest = qMax(lightest, qGray(mouse.pixel(x, y)));
        QVERIFY2(lightest < 0x40, qPrintable(QString::number(lightest, 16)));
    }

    void manifestRows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error"); // the start of the error, empty for none
        QTest::newRow("plain") << ":/a/b.png | x.svg | 10x20"
                               << "";
        QTest::newRow("blank in path") << ":/a/b copy.png | x.svg | 10x20"
                                       << "";
        // The group line must not count as an entry: the test expects exactly one.
        QTest::newRow("group") << "@group g: a=1\n:/a/b.png | x.svg | 1x1 | @g; b=2"
                               << "";
        QTest::newRow("unknown group") << ":/a/b.png | x.svg | 1x1 | @g"
                                       << "line 1: unknown group";
        QTest::newRow("no size") << ":/a/b.png | x.svg"
                                 << "line 1: expected 3 or 4";
        // A zero width is refused although it is a well-formed number.
        QTest::newRow("bad size") << ":/a/b.png | x.svg | 0x5"
                                  << "line 1: bad size";
        QTest::newRow("not png") << ":/a/b.jpg | x.svg | 5x5"
                                 << "line 1: resource path";
        QTest::newRow("outside") << ":/a/b.png | ../x.svg | 5x5"
                                 << "line 1: bad source";
        QTest::newRow("twice") << "# c\n:/a.png | x.svg | 1x1\n:/a.png | y.svg | 1x1"
                               << "line 3: :/a.png listed twice";
    }
    void manifestRows()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        const PictureManifest manifest = PictureManifest::parse(text);
        if (error.isEmpty()) {
            QVERIFY2(manifest.error.isEmpty(), qPrintable(manifest.error));
            // Returns on a mismatch, so entries[0] below is never read from an empty list.
            QCOMPARE(manifest.entries.size(), 1);
            // No row sets "w" itself; the parser has to supply it from the size, 10 for "10x20". A
            // missing "w" would read as 0 and fail.
            QCOMPARE(manifest.entries[0].parameters.value("w").toInt(),
                     manifest.entries[0].size.width());
        } else {
            // Only the start is compared, leaving the rest of the message free to change.
            QVERIFY2(manifest.error.startsWith(error), qPrintable(manifest.error));
        }
    }

    void templateExpansion_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expanded");
        QTest::addColumn<QStringList>("missing");
        QTest::newRow("value") << "a{{c}}b"
                               << "a#00D862b" << QStringList{};
        // With w = 10 and h = 20: 10 - 0.5 = 9.5, 10 / 2 = 5 and 20 * 2 = 40. Blanks inside the
        // braces are ignored, and whole results carry no decimals.
        QTest::newRow("arithmetic") << "{{w-0.5}} {{ w / 2 }} {{h*2}}"
                                    << "9.5 5 40" << QStringList{};
        // Worked from the left: 10 - 3 - 0.5 = 6.5. Grouping from the right would give 7.5.
        QTest::newRow("chain with names") << "{{w-cut-0.5}}"
                                          << "6.5" << QStringList{};
        // The sign belongs to the first term only: -3 + 1 = -2, not -(3 + 1) = -4.
        QTest::newRow("leading minus") << "{{-cut+1}}"
                                       << "-2" << QStringList{};
        // An unknown name leaves nothing in its place, keeps the text around it and is reported.
        QTest::newRow("unknown name") << "x{{nope}}y"
                                      << "xy" << QStringList{"nope"};
        // One unknown name empties the whole expression, but only that name is reported, not the
        // known "w".
        QTest::newRow("unknown in sum") << "{{w+nope}}"
                                        << "" << QStringList{"nope"};
        // The name is known, but its value "#00D862" cannot be added to, so the whole expression
        // is reported instead of a name.
        QTest::newRow("text is not a number") << "{{c+1}}"
                                              << "" << QStringList{"c+1"};
    }
    void templateExpansion()
    {
        QFETCH(QString, source);
        QFETCH(QString, expanded);
        QFETCH(QStringList, missing);
        const QMap<QString, QString> parameters{
            {"w", "10"}, {"h", "20"}, {"cut", "3"}, {"c", "#00D862"}};
        QStringList unresolved;
        // This call also fills the list of unresolved names, so it must come before the comparison
        // below.
        QCOMPARE(expandTemplate(source, parameters, &unresolved), expanded);
        QCOMPARE(unresolved, missing);
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a .cpp file and
// its generated code needs the full definition.
QTEST_MAIN(TstPictures)
#include "tst_pictures.moc"
