// The folders of the program stand in layers, and every include points down:
//   platform (with its simulated devices) and picture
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
// the folder of the file it names, and an edge that points up or sideways
// is reported, as is one from the controller straight into a family. The
// protocol families may not include each other; the simulated families and
// the simulated bus with the rest of the platform layer may.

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
    {"platform/sim/kx860/", 0, "sim kx860"},
    {"platform/sim/kx810/", 0, "sim kx810"},
    {"platform/sim/", 0, "platform"},
    {"platform/", 0, "platform"},
    {"picture/", 0, "picture"},
    {"store/", 1, "store"},
    {"widgets/", 2, "widgets"},
    {"device/kx860/", 4, "kx860"},
    {"device/kx810/", 4, "kx810"},
    {"device/FamilyManagerFactory", 5, "family bridge"},
    {"device/ReceiverPairing", 5, "family bridge"},
    {"device/FirmwareUpdateRunner", 5, "family bridge"},
    {"device/DCDataHandle", 6, "controller"},
    {"device/", 3, "device"},
    {"pages/", 7, "pages"},
    {"editors/", 7, "editors"},
    {"online/", 7, "online"},
    {"shell/", 8, "shell"},
};

// The groups that may include each other although they are distinct folders.
bool mayIncludeEachOther(const QString& from, const QString& to)
{
    static const QSet<QPair<QString, QString>> pairs = {
        {"platform", "sim kx860"},
        {"sim kx860", "platform"},
        {"platform", "sim kx810"},
        {"sim kx810", "platform"},
    };
    return pairs.contains({from, to});
}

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
            if (QLatin1String(from->group) == QLatin1String(to->group) ||
                mayIncludeEachOther(from->group, to->group))
                continue;
            if (passesTheManagerInterface(from->group, to->group))
                faults << QString("%1 -> %2 (past the manager interface)")
                              .arg(source, targets.first());
            else if (to->layer > from->layer)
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
        writeFile(root.filePath("device/Manager.h"), "");
        writeFile(root.filePath("device/kx860/Talvo.h"), "#include \"Manager.h\"\n");
        writeFile(root.filePath("device/FamilyManagerFactory.h"), "#include \"Manager.h\"\n");
        writeFile(root.filePath("device/FamilyManagerFactory.cpp"),
                  "#include \"FamilyManagerFactory.h\"\n#include \"Talvo.h\"\n");
        writeFile(root.filePath("device/DCDataHandle.h"),
                  "#include \"Manager.h\"\n#include \"FamilyManagerFactory.h\"\n");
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
