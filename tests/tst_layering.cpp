// The folders of the program stand in layers, and every include points down:
//   platform (with its simulated devices) and picture
//   store
//   widgets
//   device (the controller at its top, a folder per protocol family)
//   pages, editors, online (side by side: none includes another)
//   shell
// Each #include "..." of a source and each <header> of a form is resolved to
// the folder of the file it names, and an edge that points up or sideways
// is reported. The protocol families may include the device layer's top and
// it them, but not each other; the simulated families and the simulated bus
// with the rest of the platform layer likewise.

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
    const char* path; // relative to the source root
    int layer;
    const char* group; // folders of one group may include each other
};

// Deeper paths first: a file belongs to the first folder its path starts with.
const Folder kFolders[] = {
    {"platform/sim/kx860/", 0, "sim kx860"},
    {"platform/sim/kx810/", 0, "sim kx810"},
    {"platform/sim/", 0, "platform"},
    {"platform/", 0, "platform"},
    {"picture/", 0, "picture"},
    {"store/", 1, "store"},
    {"widgets/", 2, "widgets"},
    {"device/kx860/", 3, "kx860"},
    {"device/kx810/", 3, "kx810"},
    {"device/", 3, "device"},
    {"pages/", 4, "pages"},
    {"editors/", 4, "editors"},
    {"online/", 4, "online"},
    {"shell/", 5, "shell"},
};

// The groups that may include each other although they are distinct folders.
bool mayIncludeEachOther(const QString& from, const QString& to)
{
    static const QSet<QPair<QString, QString>> pairs = {
        {"platform", "platform"},  {"device", "kx860"},       {"kx860", "device"},
        {"device", "kx810"},       {"kx810", "device"},       {"platform", "sim kx860"},
        {"sim kx860", "platform"}, {"platform", "sim kx810"}, {"sim kx810", "platform"},
    };
    return pairs.contains({from, to});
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

// What a file includes: its quoted #include lines and, for a form, the
// headers of its promoted widgets.
QStringList includedNames(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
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

// Every edge of the tree under root that breaks the layering, as
// "from -> to (reason)"; a header name that two folders define is reported
// too, since an include of it could not be resolved.
QStringList layeringFaults(const QString& root)
{
    QHash<QString, QStringList> filesByName; // file name -> relative paths
    QStringList sources;
    for (const Folder& folder : kFolders) {
        QDirIterator it(root + "/" + folder.path, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString relative = QDir(root).relativeFilePath(it.next());
            if (!isSource(relative) || folderOf(relative) != &folder || sources.contains(relative))
                continue;
            sources << relative;
            filesByName[QFileInfo(relative).fileName()] << relative;
        }
    }
    QStringList faults;
    for (auto it = filesByName.cbegin(); it != filesByName.cend(); ++it) {
        if (!it.key().endsWith(".h") || it.value().size() < 2)
            continue;
        QStringList paths = it.value();
        paths.sort();
        faults << QString("%1 is defined in %2").arg(it.key(), paths.join(", "));
    }
    for (const QString& source : sources) {
        const Folder* from = folderOf(source);
        for (const QString& name : includedNames(root + "/" + source)) {
            const QStringList targets = filesByName.value(name);
            if (targets.size() != 1)
                continue; // generated (ui_, moc) or reported above
            const Folder* to = folderOf(targets.first());
            if (from == to || mayIncludeEachOther(from->group, to->group))
                continue;
            if (to->layer > from->layer)
                faults << QString("%1 -> %2 (up)").arg(source, targets.first());
            else if (to->layer == from->layer)
                faults << QString("%1 -> %2 (sideways)").arg(source, targets.first());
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
        QTest::newRow("a family includes the device layer's top, and the top a family")
            << "device/kx860/Other.cpp"
            << QByteArray("#include \"Controller.h\"\n#include \"../kx860/Talvo.h\"\n")
            << QStringList{};
        QTest::newRow("one simulated family includes another")
            << "platform/sim/kx810/SimOther.cpp" << QByteArray("#include \"SimTalvo.h\"\n")
            << QStringList{
                   "platform/sim/kx810/SimOther.cpp -> platform/sim/kx860/SimTalvo.h (sideways)"};
        QTest::newRow("a simulated family includes the bus, and the bus a family")
            << "platform/sim/kx810/SimOther.cpp"
            << QByteArray("#include \"SimBus.h\"\n#include \"HidLayer.h\"\n") << QStringList{};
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
        writeFile(root.filePath("store/Store.h"), "");
        writeFile(root.filePath("pages/Page.h"), "");
        writeFile(root.filePath("pages/Page.cpp"), "#include \"Page.h\"\n#include \"Store.h\"\n");
        writeFile(root.filePath("shell/Window.h"), "#include \"Page.h\"\n");
        writeFile(root.filePath("device/Controller.h"), "#include \"Talvo.h\"\n");
        writeFile(root.filePath("device/kx860/Talvo.h"), "#include \"Controller.h\"\n");
        writeFile(root.filePath("platform/HidLayer.h"), "");
        writeFile(root.filePath("platform/sim/bus/SimBus.h"), "#include \"SimTalvo.h\"\n");
        writeFile(root.filePath("platform/sim/kx860/SimTalvo.h"), "#include \"SimBus.h\"\n");
        writeFile(root.filePath(file), content);

        QCOMPARE(layeringFaults(root.path()), faults);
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
