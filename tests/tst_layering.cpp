// The folders of the program stand in layers, and every include points down:
//   platform, itself in layers: the platform's own code with the simulated
//     bus and what every simulated device shares, then a folder per
//     simulated family, then the catalog of simulated devices by name (with
//     the control file's commands), then the HID system, which picks the real
//     or the simulated devices, and the tool that hands the simulated devices
//     to the kernel; picture beside its first layer
//   store
//   widgets
//   device, itself in layers: the code every family shares (the manager
//     interface, the driver base, the device table), then a folder per
//     protocol family, then what picks or drives a family for the controller
//     (the factory of the managers, the receiver's pairing, the firmware
//     transfer), then the device controller, which reaches a family only
//     through the manager interface
//   pages, editors, online (side by side: none includes another)
//   shell
// Each #include "..." of a source and each <header> of a form is resolved to
// the folder of the file it names, and so is each name of a class, struct or
// enum a header defines that a source uses without including it (a forward
// declaration, or a type that reached it through another header): an edge
// that points up or sideways is reported, as is one from the controller
// straight into a family. The protocol families may not include each other,
// nor the simulated families; a simulated family stands on the simulated
// bus, which knows none of them.

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Folder
{
    const char* path; // relative to the source root: a folder, or a file-name prefix in one
    int layer;
    const char* group; // folders of one group may include each other
};

// Longer paths first: a file belongs to the first entry its path starts with.
const Folder kFolders[] = {
    {"platform/sim/kx860/", 1, "sim kx860"},
    {"platform/sim/kx810/", 1, "sim kx810"},
    {"platform/sim/catalog/", 2, "sim catalog"},
    {"platform/sim/uhid/", 3, "sim uhid"},
    {"platform/sim/", 0, "platform"},
    {"platform/HidSystem", 3, "hid system"},
    {"platform/HidLink", 3, "hid system"},
    {"platform/HidChangeWatch", 3, "hid system"},
    {"platform/", 0, "platform"},
    {"picture/", 0, "picture"},
    {"store/", 4, "store"},
    {"widgets/", 5, "widgets"},
    {"device/kx860/", 7, "kx860"},
    {"device/kx810/", 7, "kx810"},
    {"device/FamilyManagerFactory", 8, "family bridge"},
    {"device/ReceiverPairing", 8, "family bridge"},
    {"device/FirmwareUpdateRunner", 8, "family bridge"},
    {"device/DCDataHandle", 9, "controller"},
    {"device/", 6, "device"},
    {"pages/", 10, "pages"},
    {"editors/", 10, "editors"},
    {"online/", 10, "online"},
    {"shell/", 11, "shell"},
};

// Edges down that still skip what must stand between: the controller holds a
// family only through the manager interface.
bool passesTheManagerInterface(const QString& from, const QString& to)
{
    return from == QLatin1String("controller") &&
           (to == QLatin1String("kx860") || to == QLatin1String("kx810"));
}

const Folder* folderOf(const QString& relativePath)
{
    for (const Folder& folder : kFolders) {
        if (relativePath.startsWith(QLatin1String(folder.path)))
            return &folder;
    }
    return nullptr;
}

bool isSource(const QString& name)
{
    return name.endsWith(".h") || name.endsWith(".cpp") || name.endsWith(".ui");
}

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The code of a C++ source without its comments, string and character
// literals and preprocessor lines: what is left names only what it uses.
QString codeOnly(const QString& text)
{
    static const QRegularExpression noise(
        "//[^\\n]*|/\\*.*?\\*/|R\"\\((?:.|\\n)*?\\)\"|\"(?:\\\\.|[^\"\\\\\\n])*\"|"
        "'(?:\\\\.|[^'\\\\\\n])*'|^\\s*#[^\\n]*",
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::MultilineOption);
    QString code = text;
    return code.replace(noise, QStringLiteral(" "));
}

// The classes, structs and enums a header's code defines (a body follows the
// name; a forward declaration defines nothing).
QStringList definedTypes(const QString& code)
{
    static const QRegularExpression definition(
        "\\b(?:class|struct|enum(?:\\s+class)?)\\s+(\\w+)\\s*(?:final\\s*)?(?::[^;{}()]*)?\\{");
    QStringList names;
    auto matches = definition.globalMatch(code);
    while (matches.hasNext())
        names << matches.next().captured(1);
    return names;
}

// The names a source's code uses as types: every word but a member reached
// with "." or "->", and but what the source names itself (its own types and
// its templates' parameters).
QSet<QString> namesUsed(const QString& code)
{
    static const QRegularExpression word("(\\.|->)?\\s*\\b([A-Za-z_]\\w*)\\b");
    static const QRegularExpression parameter("\\b(?:typename|class)\\s+(\\w+)\\s*[,>=]");
    QSet<QString> names;
    auto matches = word.globalMatch(code);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.captured(1).isEmpty())
            names.insert(match.captured(2));
    }
    for (const QString& own : definedTypes(code))
        names.remove(own);
    auto parameters = parameter.globalMatch(code);
    while (parameters.hasNext())
        names.remove(parameters.next().captured(1));
    return names;
}

// What a file includes: its quoted #include lines and, for a form, the
// headers of its promoted widgets.
QStringList includedNames(const QString& path)
{
    const QString text = readText(path);
    static const QRegularExpression include("^\\s*#\\s*include\\s*\"([^\"]+)\"",
                                            QRegularExpression::MultilineOption);
    static const QRegularExpression header("<header>([^<]+)</header>");
    QStringList names;
    for (const QRegularExpression* pattern : {&include, &header}) {
        auto matches = pattern->globalMatch(text);
        while (matches.hasNext())
            names << QFileInfo(matches.next().captured(1).trimmed()).fileName();
    }
    return names;
}

// The fault of an edge from one file to another, or none.
QString edgeFault(const QString& source, const QString& target)
{
    const Folder* from = folderOf(source);
    const Folder* to = folderOf(target);
    if (QLatin1String(from->group) == QLatin1String(to->group))
        return {};
    if (passesTheManagerInterface(from->group, to->group))
        return QString("%1 -> %2 (past the manager interface").arg(source, target);
    if (to->layer > from->layer)
        return QString("%1 -> %2 (up").arg(source, target);
    if (to->layer == from->layer)
        return QString("%1 -> %2 (sideways").arg(source, target);
    return {};
}

// Every edge of the tree under root that breaks the layering, as
// "from -> to (reason)" for an include and "from -> to (reason: names Type)"
// for a type it uses without including its header; a header name that two
// folders define is reported too, since an include of it could not be
// resolved.
// The program's sources under root, relative to it, each once.
QStringList programSources(const QString& root)
{
    QStringList sources;
    QSet<QString> seen;
    for (const Folder& folder : kFolders) {
        const QString path = QLatin1String(folder.path);
        QDirIterator it(root + "/" + path.left(path.lastIndexOf('/') + 1), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString relative = QDir(root).relativeFilePath(it.next());
            if (!isSource(relative) || !folderOf(relative) || seen.contains(relative))
                continue;
            seen.insert(relative);
            sources << relative;
        }
    }
    return sources;
}

// The program's code sources longer than kMaxSourceLines, as "path (N
// lines)": a longer one is cut by concern. Forms are data, not code.
constexpr int kMaxSourceLines = 600;
QStringList overlongSources(const QString& root)
{
    QStringList faults;
    for (const QString& source : programSources(root)) {
        if (source.endsWith(".ui"))
            continue;
        const int lines = readText(root + "/" + source).count(QLatin1Char('\n'));
        if (lines > kMaxSourceLines)
            faults << QString("%1 (%2 lines)").arg(source).arg(lines);
    }
    faults.sort();
    return faults;
}

QStringList layeringFaults(const QString& root)
{
    QHash<QString, QStringList> filesByName; // file name -> relative paths
    const QStringList sources = programSources(root);
    for (const QString& source : sources)
        filesByName[QFileInfo(source).fileName()] << source;
    // Which header defines each type; a name two headers define is no one's.
    QHash<QString, QString> headerOfType;
    QSet<QString> typesDefinedTwice;
    QHash<QString, QString> codeOf;
    for (const QString& source : sources) {
        if (source.endsWith(".ui"))
            continue;
        codeOf[source] = codeOnly(readText(root + "/" + source));
        if (!source.endsWith(".h"))
            continue;
        for (const QString& type : definedTypes(codeOf[source])) {
            const QString known = headerOfType.value(type);
            if (!known.isEmpty() && known != source)
                typesDefinedTwice.insert(type);
            headerOfType[type] = source;
        }
    }
    for (const QString& type : typesDefinedTwice)
        headerOfType.remove(type);
    QStringList faults;
    for (auto it = filesByName.cbegin(); it != filesByName.cend(); ++it) {
        if (!it.key().endsWith(".h") || it.value().size() < 2)
            continue;
        QStringList paths = it.value();
        paths.sort();
        faults << QString("%1 is defined in %2").arg(it.key(), paths.join(", "));
    }
    for (const QString& source : sources) {
        QSet<QString> reached; // headers whose fault is told once
        for (const QString& name : includedNames(root + "/" + source)) {
            const QStringList targets = filesByName.value(name);
            if (targets.size() != 1)
                continue; // generated (ui_, moc) or reported above
            reached.insert(targets.first());
            const QString fault = edgeFault(source, targets.first());
            if (!fault.isEmpty())
                faults << fault + ")";
        }
        if (!codeOf.contains(source))
            continue;
        QStringList named;
        for (const QString& type : namesUsed(codeOf[source])) {
            const QString header = headerOfType.value(type);
            if (!header.isEmpty() && !reached.contains(header))
                named << type;
        }
        named.sort();
        for (const QString& type : named) {
            const QString header = headerOfType.value(type);
            const QString fault = edgeFault(source, header);
            if (!fault.isEmpty())
                faults << QString("%1: names %2)").arg(fault, type);
        }
    }
    faults.sort();
    return faults;
}

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class TestLayering : public QObject
{
    Q_OBJECT

private slots:
    void checkerFindsWhatBreaksTheLayers_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("faults");

        QTest::newRow("down is allowed")
            << "pages/Page.cpp" << QByteArray("#include \"Store.h\"\n#include \"ui_Page.h\"\n")
            << QStringList{};
        QTest::newRow("store includes a page")
            << "store/Bad.cpp" << QByteArray("#include \"Page.h\"\n")
            << QStringList{"store/Bad.cpp -> pages/Page.h (up)"};
        QTest::newRow("a form promotes a widget of the shell")
            << "editors/Editor.ui" << QByteArray("<customwidget><header>Window.h</header>")
            << QStringList{"editors/Editor.ui -> shell/Window.h (up)"};
        QTest::newRow("an editor includes a page")
            << "editors/Editor.cpp" << QByteArray("  #  include \"Page.h\"\n")
            << QStringList{"editors/Editor.cpp -> pages/Page.h (sideways)"};
        QTest::newRow("one family includes another")
            << "device/kx810/Family.cpp" << QByteArray("#include \"Talvo.h\"\n")
            << QStringList{"device/kx810/Family.cpp -> device/kx860/Talvo.h (sideways)"};
        QTest::newRow("a family includes the shared device code, the factory a family")
            << "device/kx860/Other.cpp"
            << QByteArray("#include \"Manager.h\"\n#include \"FamilyManagerFactory.h\"\n")
            << QStringList{"device/kx860/Other.cpp -> device/FamilyManagerFactory.h (up)"};
        QTest::newRow("the shared device code includes a family")
            << "device/Shared.cpp" << QByteArray("#include \"Manager.h\"\n#include \"Talvo.h\"\n")
            << QStringList{"device/Shared.cpp -> device/kx860/Talvo.h (up)"};
        QTest::newRow("the controller includes a family")
            << "device/DCDataHandleOther.cpp"
            << QByteArray("#include \"DCDataHandle.h\"\n#include \"FamilyManagerFactory.h\"\n"
                          "#include \"Talvo.h\"\n")
            << QStringList{"device/DCDataHandleOther.cpp -> device/kx860/Talvo.h (past the "
                           "manager interface)"};
        QTest::newRow("a family includes the controller")
            << "device/kx810/Family.cpp" << QByteArray("#include \"DCDataHandle.h\"\n")
            << QStringList{"device/kx810/Family.cpp -> device/DCDataHandle.h (up)"};
        QTest::newRow("one simulated family includes another")
            << "platform/sim/kx810/SimOther.cpp" << QByteArray("#include \"SimTalvo.h\"\n")
            << QStringList{
                   "platform/sim/kx810/SimOther.cpp -> platform/sim/kx860/SimTalvo.h (sideways)"};
        QTest::newRow("a simulated family includes the bus and the platform")
            << "platform/sim/kx810/SimOther.cpp"
            << QByteArray("#include \"SimBus.h\"\n#include \"HidLayer.h\"\n") << QStringList{};
        QTest::newRow("the simulated bus includes a simulated family")
            << "platform/sim/bus/SimOther.cpp" << QByteArray("#include \"SimTalvo.h\"\n")
            << QStringList{"platform/sim/bus/SimOther.cpp -> platform/sim/kx860/SimTalvo.h (up)"};
        QTest::newRow("the catalog makes the simulated families")
            << "platform/sim/catalog/SimCatalog.cpp"
            << QByteArray("#include \"SimBus.h\"\n#include \"SimTalvo.h\"\n") << QStringList{};
        QTest::newRow("the controller forward-declares a family type")
            << "device/DCDataHandleOther.h"
            << QByteArray("#include \"Manager.h\"\nclass Talvo;\nclass Other {\n  Talvo* m_t;\n};\n")
            << QStringList{"device/DCDataHandleOther.h -> device/kx860/Talvo.h (past the "
                           "manager interface: names Talvo)"};
        QTest::newRow("a page uses a type of the shell that reached it through another header")
            << "pages/Other.cpp"
            << QByteArray("#include \"Page.h\"\nvoid show(Window& w) { w.raise(); }\n")
            << QStringList{"pages/Other.cpp -> shell/Window.h (up: names Window)"};
        QTest::newRow("a name in a comment or a string, and a forward declaration down")
            << "device/DCDataHandleOther.cpp"
            << QByteArray("// not Talvo\nconst char* s = \"Talvo\";\nstruct Store;\n"
                          "int f(Store* p, Other* o) { return o->Talvo; }\n")
            << QStringList{};
        QTest::newRow("a header name in two folders")
            << "pages/Store.h" << QByteArray()
            << QStringList{"Store.h is defined in pages/Store.h, store/Store.h"};
    }

    void checkerFindsWhatBreaksTheLayers()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, faults);

        QTemporaryDir root;
        QVERIFY(root.isValid());
        writeFile(root.filePath("store/Store.h"), "struct Store\n{\n};\n");
        writeFile(root.filePath("pages/Page.h"), "struct Page {\n};\n");
        writeFile(root.filePath("pages/Page.cpp"), "#include \"Page.h\"\n#include \"Store.h\"\n");
        writeFile(root.filePath("shell/Window.h"),
                  "#include \"Page.h\"\nclass Window : public Page\n{\n};\n");
        writeFile(root.filePath("device/Manager.h"), "");
        writeFile(root.filePath("device/kx860/Talvo.h"),
                  "#include \"Manager.h\"\nclass Talvo final : public Base\n{\n};\n");
        writeFile(root.filePath("device/FamilyManagerFactory.h"), "#include \"Manager.h\"\n");
        writeFile(root.filePath("device/FamilyManagerFactory.cpp"),
                  "#include \"FamilyManagerFactory.h\"\n#include \"Talvo.h\"\n");
        writeFile(root.filePath("device/DCDataHandle.h"),
                  "#include \"Manager.h\"\n#include \"FamilyManagerFactory.h\"\n");
        writeFile(root.filePath("platform/HidLayer.h"), "");
        writeFile(root.filePath("platform/sim/bus/SimBus.h"), "");
        writeFile(root.filePath("platform/sim/kx860/SimTalvo.h"), "#include \"SimBus.h\"\n");
        writeFile(root.filePath(file), content);

        QCOMPARE(layeringFaults(root.path()), faults);
    }

    void aSourceOverTheLimitIsFound()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        writeFile(root.filePath("shell/Long.cpp"), QByteArray("x\n").repeated(601));
        writeFile(root.filePath("shell/Limit.cpp"), QByteArray("x\n").repeated(600));
        writeFile(root.filePath("device/kx860/Long.h"), QByteArray("x\n").repeated(700));
        writeFile(root.filePath("pages/Page.ui"), QByteArray("x\n").repeated(900));
        QCOMPARE(overlongSources(root.path()),
                 (QStringList{"device/kx860/Long.h (700 lines)", "shell/Long.cpp (601 lines)"}));
    }

    void noProgramSourceIsOverTheLimit()
    {
        const QStringList faults = overlongSources(QZR07_SOURCE_DIR);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    void everyIncludeOfTheProgramPointsDown()
    {
        QVERIFY(QFileInfo::exists(QZR07_SOURCE_DIR "/shell/MainWindow.cpp"));
        const QStringList faults = layeringFaults(QZR07_SOURCE_DIR);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestLayering)
#include "tst_layering.moc"
