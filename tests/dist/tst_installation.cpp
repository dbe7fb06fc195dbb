// The installation as a user meets it: the build installed into a staging
// folder (cmake --install with DESTDIR), made read-only as a system's files
// are to a user, and started from there offscreen on a simulated QZR07 with
// a fresh home folder per user. The installed desktop entry, AppStream file,
// icons and udev rule are checked as a desktop and udev read them.
#include "BenchSupport.h"
#include "CheckDevice.h"
#include "ProcessControl.h"
#include "ReadyScreenshot.h"
#include "UnprivilegedRun.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kProgramLink = QStringLiteral("/usr/bin/IronmantisQZR07Driver");
const QString kFolderName = QStringLiteral("ironmantis-qzr07");
const QString kRules = QStringLiteral("/usr/lib/udev/rules.d/70-ironmantis-qzr07.rules");
const QString kDesktopEntry = QStringLiteral("/usr/share/applications/com.ironmantis.qzr07.desktop");
const QString kMetainfo = QStringLiteral("/usr/share/metainfo/com.ironmantis.qzr07.metainfo.xml");
constexpr int kStartDeadlineMs = 120000;

// What every entry of a tree is: its kind, mode, size, time and link target.
QMap<QString, QString> snapshot(const QString& root)
{
    QMap<QString, QString> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info;
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            continue;
        entries.insert(QDir(root).relativeFilePath(path),
                       QStringLiteral("%1 %2 %3.%4 %5")
                           .arg(info.st_mode, 0, 8)
                           .arg(info.st_size)
                           .arg(info.st_mtim.tv_sec)
                           .arg(info.st_mtim.tv_nsec)
                           .arg(it.fileInfo().symLinkTarget()));
    }
    return entries;
}

// Sets or takes the write bits of a whole tree (folders after their files).
void setWritable(const QString& root, bool writable)
{
    QStringList paths{root};
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!it.fileInfo().isSymLink())
            paths << path;
    }
    for (const QString& path : paths) {
        struct stat info;
        const QByteArray name = QFile::encodeName(path);
        if (::lstat(name.constData(), &info) == 0)
            ::chmod(name.constData(), writable ? (info.st_mode | S_IWUSR) & 07777
                                               : info.st_mode & 07555);
    }
}

// One start of the installed program as a user with the given home.
struct Start
{
    int exitCode = -1;
    QString output;
    QString screenshot;
};

class ProgramStart
{
public:
    ProgramStart(const QString& root, const QString& home, const QString& dataHome)
        : m_screenshot(home + QStringLiteral("/shot.png"))
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QZR07_APP_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                                 "XDG_CACHE_HOME", "QZR07_SIM_STATE", "QZR07_SIM_CONTROL"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("HOME"), home);
        if (!dataHome.isEmpty())
            environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QZR07_HID"), QStringLiteral("sim"));
        environment.insert(QStringLiteral("QZR07_SIM_DEVICES"), QStringLiteral("kx860"));
        environment.insert(QString::fromLatin1(ReadyScreenshot::kEnvironmentName), m_screenshot);
        m_process.setProcessEnvironment(environment);
        // A folder of its own to start in: nothing may land in it.
        m_process.setWorkingDirectory(home + QStringLiteral("/work"));
        QDir().mkpath(m_process.workingDirectory());
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(root + kProgramLink, QStringList());
        m_process.waitForStarted(kStartDeadlineMs);
    }
    qint64 processId() const { return m_process.processId(); }
    QProcessEnvironment environment() const { return m_process.processEnvironment(); }
    Start finish()
    {
        Start start;
        if (!m_process.waitForFinished(kStartDeadlineMs))
            m_process.kill();
        m_process.waitForFinished();
        start.exitCode = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
        start.output = QString::fromLocal8Bit(m_process.readAll());
        start.screenshot = m_screenshot;
        return start;
    }

private:
    QString m_screenshot;
    QProcess m_process;
};

// The application directory a user's start must have made: the user's own,
// private, with the files a start on the mouse writes.
void verifyUserFolder(const QString& folder)
{
    struct stat info;
    QVERIFY2(::lstat(QFile::encodeName(folder).constData(), &info) == 0, qPrintable(folder));
    QVERIFY(S_ISDIR(info.st_mode));
    QCOMPARE(info.st_uid, ::geteuid());
    QCOMPARE(info.st_mode & 07777, mode_t(0700));
    // (The first start asks which configuration the mouse holds; until it is
    // answered nothing goes into a configuration's files beyond their
    // creation.)
    QVERIFY2(QFileInfo::exists(folder + QStringLiteral("/ConfigFiles/MouseFile/kx860/AFile/"
                                                       "ConfigJsonFile/Config1.json")),
             qPrintable(snapshot(folder).keys().join('\n')));
}

// The processes that run the given program.
QList<qint64> processesOf(const QString& program)
{
    QList<qint64> found;
    const QString wanted = QFileInfo(program).canonicalFilePath();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 id = entry.toLongLong(&number);
        if (number && processProgramPath(id) == wanted)
            found << id;
    }
    return found;
}

QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
} // namespace

class TestInstallation : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;

    // The installation, staged once per process and read-only from then on.
    QString root()
    {
        if (m_root)
            return m_root->path();
        auto root = std::make_unique<QTemporaryDir>();
        if (!root->isValid())
            return QString();
        QProcess install;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DESTDIR"), root->path());
        install.setProcessEnvironment(environment);
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(QZR07_CMAKE),
                      {QStringLiteral("--install"), QStringLiteral(QZR07_BUILD_DIR),
                       QStringLiteral("--prefix"), QStringLiteral("/usr")});
        if (!install.waitForFinished(kStartDeadlineMs) || install.exitCode() != 0) {
            qWarning("%s", install.readAll().constData());
            return QString();
        }
        setWritable(root->path(), false);
        m_root = std::move(root);
        return m_root->path();
    }

    // Runs a validator on an installed file; its output when it complains.
    void validate(const QString& tool, const QStringList& arguments)
    {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QSKIP(qPrintable(tool + QStringLiteral(" is not installed (tools/debian-packages.txt)")));
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(tool, arguments);
        QVERIFY(process.waitForFinished(kStartDeadlineMs));
        const QString output = QString::fromUtf8(process.readAll());
        QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
                 qPrintable(tool + QStringLiteral(": ") + output));
    }

private slots:
    void cleanupTestCase()
    {
        if (m_root)
            setWritable(m_root->path(), true);
    }

    // Each user's start makes and fills that user's own folder, reads the
    // installation without changing it, and sees no other user's files; two
    // users' instances run at once.
    void eachUserRunsTheInstalledProgramInTheirOwnFolder()
    {
        QZR07_RUN_UNPRIVILEGED();
        const QString installed = root();
        QVERIFY(!installed.isEmpty());
        const QMap<QString, QString> before = snapshot(installed);
        QVERIFY(before.contains(QStringLiteral("usr/share/") + kFolderName +
                                QStringLiteral("/Language/translate.json")));
        QTemporaryDir first, second;
        QVERIFY(first.isValid() && second.isValid());
        const QString firstFolder = first.path() + QStringLiteral("/.local/share/") + kFolderName;
        const QString secondFolder = second.path() + QStringLiteral("/data/") + kFolderName;

        // The first start: nothing stored, so the window asks whether to keep
        // the mouse's settings, over the page it has read.
        Start start = ProgramStart(installed, first.path(), QString()).finish();
        QVERIFY2(start.exitCode == 0, qPrintable(start.output));
        QVERIFY2(start.output.contains(QLatin1String(ReadyScreenshot::kWaitingLine)),
                 qPrintable(start.output));
        verifyUserFolder(firstFolder);
        QCOMPARE(QDir(first.path() + QStringLiteral("/work")).entryList(QDir::AllEntries |
                                                                        QDir::NoDotAndDotDot),
                 QStringList());

        // With configuration 1 equal to the mouse the first user's page shows
        // filled; the second user (the data home set) starts at the same time,
        // finds nothing of the first's and is asked.
        // (As after the first use's answer; the start-up benchmark prepares
        // its folder so.)
        BenchSupport::storeMatchingConfiguration(firstFolder);
        ProgramStart again(installed, first.path(), QString());
        ProgramStart other(installed, second.path(), second.path() + QStringLiteral("/data"));
        start = again.finish();
        const Start otherStart = other.finish();
        QVERIFY2(start.exitCode == 0, qPrintable(start.output));
        QVERIFY2(start.output.contains(QLatin1String(ReadyScreenshot::kShownLine)),
                 qPrintable(start.output));
        const QImage page(start.screenshot);
        QVERIFY(!page.isNull());
        QVERIFY(page.width() >= 900 && page.height() >= 600);
        QVERIFY2(otherStart.exitCode == 0, qPrintable(otherStart.output));
        QVERIFY2(otherStart.output.contains(QLatin1String(ReadyScreenshot::kWaitingLine)),
                 qPrintable(otherStart.output));
        verifyUserFolder(secondFolder);
        QVERIFY(!QFileInfo::exists(second.path() + QStringLiteral("/.local/share/") + kFolderName));
        const QString stored = QStringLiteral(
            "/ConfigFiles/MouseFile/kx860/AFile/ConfigJsonFile/Config1.json");
        QVERIFY(readAll(secondFolder + stored) != readAll(firstFolder + stored));
        QCOMPARE(snapshot(installed), before);
    }

    // The installed restart helper waits for the installed instance to end
    // and starts the program again from the installation's program folder.
    void restartHelperStartsTheInstalledProgramAgain()
    {
        QZR07_RUN_UNPRIVILEGED();
        const QString installed = root();
        QVERIFY(!installed.isEmpty());
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString program =
            installed + QStringLiteral("/usr/libexec/ironmantis-qzr07/IronmantisQZR07Driver");
        ProgramStart first(installed, home.path(), QString());
        QProcess helper;
        QProcessEnvironment environment = first.environment();
        environment.insert(QStringLiteral("QZR07_RESTART_AFTER_PID"),
                           QString::number(first.processId()));
        const QString again = home.filePath(QStringLiteral("again.png"));
        environment.insert(QString::fromLatin1(ReadyScreenshot::kEnvironmentName), again);
        helper.setProcessEnvironment(environment);
        helper.setProcessChannelMode(QProcess::MergedChannels);
        helper.start(installed + QStringLiteral("/usr/libexec/ironmantis-qzr07/RelaunchTool3.exe"),
                     QStringList());
        const Start start = first.finish();
        QVERIFY2(start.exitCode == 0, qPrintable(start.output));
        QVERIFY(helper.waitForFinished(kStartDeadlineMs));
        QVERIFY2(helper.exitCode() == 0, helper.readAll().constData());
        // The new instance is the helper's, detached: it saves its picture
        // and ends by itself.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(again), kStartDeadlineMs);
        for (const qint64 id : processesOf(program))
            QVERIFY(waitForProcessEnd(id, kStartDeadlineMs));
    }

    void desktopEntryAndCatalogueFileValidate()
    {
        const QString installed = root();
        QVERIFY(!installed.isEmpty());
        validate(QStringLiteral("desktop-file-validate"), {installed + kDesktopEntry});
        validate(QStringLiteral("appstreamcli"),
                 {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--pedantic"),
                  installed + kMetainfo});
        // The entry starts the program on the PATH, with the installed icon.
        const QString entry = readAll(installed + kDesktopEntry);
        QVERIFY(entry.contains(QStringLiteral("\nExec=IronmantisQZR07Driver\n")));
        QVERIFY(QFileInfo(installed + kProgramLink).isExecutable());
        QVERIFY(entry.contains(QStringLiteral("\nIcon=com.ironmantis.qzr07\n")));
        // Its translatable keys in every language of the text table, as its
        // name is: the eleven besides English.
        QStringList languages;
        const QRegularExpression nameKey(QStringLiteral("\nName\\[([A-Za-z_]+)\\]="));
        for (auto names = nameKey.globalMatch(entry); names.hasNext();)
            languages << names.next().captured(1);
        QCOMPARE(languages.size(), 11);
        for (const char* key : {"GenericName", "Comment"})
            for (const QString& language : qAsConst(languages))
                QVERIFY2(entry.contains(QStringLiteral("\n%1[%2]=").arg(QLatin1String(key), language)),
                         qPrintable(QStringLiteral("%1[%2]").arg(QLatin1String(key), language)));
        const QString catalogue = readAll(installed + kMetainfo);
        for (const QString& language : qAsConst(languages))
            QVERIFY2(catalogue.contains(QStringLiteral("<summary xml:lang=\"%1\">").arg(language)),
                     qPrintable(language));
        QVERIFY(QFileInfo::exists(installed + QStringLiteral(
                                      "/usr/share/icons/hicolor/scalable/apps/com.ironmantis.qzr07.svg")));
        // Every PNG icon is as large as its folder says.
        int pngs = 0;
        QDirIterator it(installed + QStringLiteral("/usr/share/icons/hicolor"), {"*.png"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString size = path.section('/', -3, -3);
            const QImage icon(path);
            QCOMPARE(QStringLiteral("%1x%2").arg(icon.width()).arg(icon.height()), size);
            ++pngs;
        }
        QVERIFY(pngs >= 4);
        // The catalogue's screenshot is the main page the build took.
        QVERIFY(!QImage(installed + QStringLiteral("/usr/share/") + kFolderName +
                        QStringLiteral("/screenshots/main-page.png"))
                     .isNull());
    }

    // The rule's lines as udev reads them, and the devices the program
    // opens given to the user at the seat.
    void udevRuleGivesTheMouseAndTheBootLoader()
    {
        const QString installed = root();
        QVERIFY(!installed.isEmpty());
        const QString rules = readAll(installed + kRules);
        QVERIFY(!rules.isEmpty());
        static const QRegularExpression pair(
            QStringLiteral("^(KERNEL|SUBSYSTEM|SUBSYSTEMS|ATTRS\\{idVendor\\}|ATTRS\\{idProduct\\}|TAG|"
                           "MODE|GROUP)(==|\\+=|=)\"([^\"]*)\"$"));
        QSet<QString> granted;
        for (const QString& line : rules.split('\n')) {
            if (line.trimmed().isEmpty() || line.startsWith('#'))
                continue;
            QHash<QString, QString> matches;
            bool uaccess = false;
            for (const QString& item : line.split(QStringLiteral(", "))) {
                const QRegularExpressionMatch m = pair.match(item);
                QVERIFY2(m.hasMatch(), qPrintable(QStringLiteral("not a udev key: ") + item));
                const bool isMatch = m.captured(2) == QLatin1String("==");
                const bool isAssignment = m.captured(1) == QLatin1String("TAG") ||
                                          m.captured(1) == QLatin1String("MODE") ||
                                          m.captured(1) == QLatin1String("GROUP");
                QVERIFY2(isMatch != isAssignment, qPrintable(item));
                if (isMatch)
                    matches.insert(m.captured(1), m.captured(3));
                uaccess = uaccess || (m.captured(1) == QLatin1String("TAG") &&
                                      m.captured(2) == QLatin1String("+=") &&
                                      m.captured(3) == QLatin1String("uaccess"));
            }
            QCOMPARE(matches.value(QStringLiteral("KERNEL")), QStringLiteral("hidraw*"));
            QVERIFY2(uaccess, qPrintable(line));
            granted << matches.value(QStringLiteral("ATTRS{idVendor}")) + ':' +
                           matches.value(QStringLiteral("ATTRS{idProduct}"), QStringLiteral("*"));
        }
        const auto id = [](int value) { return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')); };
        QCOMPARE(granted, (QSet<QString>{id(CheckDevice::kVendorId) + QStringLiteral(":*"),
                                         id(CheckDevice::kBootLoaderVendorId) + ':' +
                                             id(CheckDevice::kBootLoaderId)}));
        // Where the machine's udev can check a rule file itself.
        QProcess verify;
        verify.start(QStringLiteral("udevadm"), {QStringLiteral("verify"), QStringLiteral("--help")});
        if (verify.waitForFinished(10000) && verify.exitCode() == 0)
            validate(QStringLiteral("udevadm"), {QStringLiteral("verify"), installed + kRules});
    }

    // The Debian package of the same installation: lintian finds no error
    // in it, it depends on the libraries the programs link, and it holds
    // the installed tree under /usr with nothing beside it.
    void debianPackageHasNoLintianError()
    {
        for (const char* tool : {"cpack", "dpkg-deb", "lintian"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QString::fromLatin1(tool) +
                                 QStringLiteral(" is not installed (tools/debian-packages.txt)")));
        QTemporaryDir output;
        QVERIFY(output.isValid());
        QProcess cpack;
        cpack.setProcessChannelMode(QProcess::MergedChannels);
        cpack.start(QStringLiteral("cpack"),
                    {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                     QStringLiteral(QZR07_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"),
                     output.path()});
        QVERIFY(cpack.waitForFinished(kStartDeadlineMs * 2));
        QVERIFY2(cpack.exitCode() == 0, cpack.readAll().constData());
        const QStringList packages = QDir(output.path()).entryList({QStringLiteral("*.deb")});
        QCOMPARE(packages.size(), 1);
        const QString package = output.filePath(packages.first());

        QProcess contents;
        contents.start(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), package});
        QVERIFY(contents.waitForFinished(kStartDeadlineMs));
        const QString listing = QString::fromUtf8(contents.readAll());
        for (const QString& path : {kProgramLink, kRules, kDesktopEntry, kMetainfo,
                                    QStringLiteral("/usr/libexec/ironmantis-qzr07/RelaunchTool3.exe")})
            QVERIFY2(listing.contains(QLatin1Char('.') + path), qPrintable(path));
        for (const QString& line : listing.split('\n', Qt::SkipEmptyParts))
            QVERIFY2(line.contains(QLatin1String(" ./usr/")) || line.endsWith(QLatin1String(" ./")),
                     qPrintable(line));
        QProcess control;
        control.start(QStringLiteral("dpkg-deb"),
                      {QStringLiteral("--field"), package, QStringLiteral("Depends")});
        QVERIFY(control.waitForFinished(kStartDeadlineMs));
        const QString depends = QString::fromUtf8(control.readAll());
        for (const char* library : {"libqt5widgets5", "libqt5svg5", "libhidapi-hidraw0",
                                    "libsodium23", "libquazip1-qt5"})
            QVERIFY2(depends.contains(QLatin1String(library)), qPrintable(depends));

        // An error fails the case, and so does a warning (it has none; the
        // README lists what lintian only notes).
        validate(QStringLiteral("lintian"),
                 {QStringLiteral("--fail-on"), QStringLiteral("error,warning"), package});
    }
};

QTEST_MAIN(TestInstallation)
#include "tst_installation.moc"
