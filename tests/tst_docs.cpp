// Every name the README, CONTRIBUTING.md, the files of docs/ and the
// benchmarks' README give is true
// against the tree they lie in:
//   - a path of the tree (`platform/sim/bus/`, `tests/tst_docs.cpp`, a
//     source file named alone such as `SimControl.cpp`) exists; `<x>` and
//     `*` in it stand for any name;
//   - an environment setting (QZR07_...) is read by the code: a string of a
//     C++ source outside tests/ and the benchmarks, or `$NAME` / `${NAME` of
//     a script; one set before a command (`QZR07_HID=sim ./run.sh`) or listed
//     in docs/environment.md must be such a read, one given as -DNAME a CMake
//     option or cache variable; any other is at least a CMake variable or a
//     macro of the tree;
//   - an option of one of the tree's programs (`./test.sh --asan`,
//     `screenshots --check`, the program's `-d`) is one its source tests for,
//     and a build target (`--target x`) is one CMake defines;
//   - a code name (`SimDeviceCatalog`, `DCDataHandle::readProfile`) is one of
//     the sources;
//   - a link leads to a file of the tree, and its #anchor to a heading there.
// The checker itself is tested on a fixture of one false name of each kind.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

const QString kRoot = QStringLiteral(QZR07_SOURCE_DIR);

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The files whose text the names are looked for in (not the docs).
const QSet<QString> kReadSuffixes = {"cpp", "h",   "ui",  "sh",  "cmake", "txt",
                                     "manifest", "tsv", "qss", "in",  "supp",  "rules"};

// A build folder of any name: CMake's cache lies in it.
bool isBuildFolder(const QString& top)
{
    return QFileInfo::exists(kRoot + QLatin1Char('/') + top + QStringLiteral("/CMakeCache.txt"));
}

// What the docs are checked against: every file of the tree but the build
// folders, the version control's and the docs themselves.
class Tree
{
public:
    Tree()
    {
        QDirIterator it(kRoot, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = QDir(kRoot).relativeFilePath(path);
            const QString top = relative.section(QLatin1Char('/'), 0, 0);
            if (top.startsWith(QLatin1String("build")) || top == QLatin1String(".git") ||
                isBuildFolder(top))
                continue;
            // Its fixture's false names are no names of the tree.
            if (relative == QLatin1String("tests/tst_docs.cpp"))
                continue;
            m_files << relative;
            // A class or a program named by its path without the suffix
            // (`store/AtomicFile`, `tools/maketranslate`).
            if (!QFileInfo(relative).suffix().isEmpty())
                m_stems << relative.left(relative.lastIndexOf(QLatin1Char('.')));
            m_fileNames.insert(QFileInfo(relative).fileName());
            for (QString folder = QFileInfo(relative).path(); folder != QLatin1String(".");
                 folder = QFileInfo(folder).path())
                m_folders.insert(folder);
            // Only the sources are read (a stray big file costs nothing).
            if (!kReadSuffixes.contains(QFileInfo(relative).suffix()) &&
                relative != QLatin1String(".ci/run"))
                continue;
            const QString text = readText(path);
            const bool test = top == QLatin1String("tests") || top == QLatin1String("bench");
            const QString suffix = QFileInfo(relative).suffix();
            if (suffix == QLatin1String("cpp") || suffix == QLatin1String("h")) {
                m_cpp += text;
                if (!test)
                    m_programCpp += text;
            } else if (suffix == QLatin1String("sh") || relative == QLatin1String(".ci/run")) {
                m_scripts += text;
            } else if (suffix == QLatin1String("cmake") ||
                       QFileInfo(relative).fileName() == QLatin1String("CMakeLists.txt")) {
                m_cmake += text;
            }
            m_sources += text;
            m_sourceText.insert(relative, text);
        }
        m_topEntries = QDir(kRoot).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    bool isTopEntry(const QString& name) const
    {
        return m_topEntries.contains(name) && !name.startsWith(QLatin1String("build")) &&
               name != QLatin1String(".git") && !isBuildFolder(name);
    }
    // A path of the tree, with `<x>` and `*` standing for any name.
    bool hasPath(const QString& path) const
    {
        QString pattern = path;
        pattern.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral("*"));
        const bool folder = pattern.endsWith(QLatin1Char('/'));
        while (pattern.endsWith(QLatin1Char('/')))
            pattern.chop(1);
        if (!pattern.contains(QLatin1Char('*')))
            return m_folders.contains(pattern) ||
                   (!folder && (m_files.contains(pattern) || m_stems.contains(pattern)));
        // Anchored, and `*` stops at a slash.
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern));
        for (const QString& f : m_folders)
            if (re.match(f).hasMatch())
                return true;
        if (!folder)
            for (const QString& f : m_files + m_stems)
                if (re.match(f).hasMatch())
                    return true;
        return false;
    }
    bool hasFileNamed(const QString& name) const { return m_fileNames.contains(name); }
    const QString& programCpp() const { return m_programCpp; }
    const QString& scripts() const { return m_scripts; }
    const QString& cmake() const { return m_cmake; }
    const QString& cpp() const { return m_cpp; }
    const QString& sources() const { return m_sources; }
    // The text of the sources whose path matches (a folder or a file).
    QString sourcesUnder(const QStringList& prefixes) const
    {
        QString text;
        for (auto it = m_sourceText.cbegin(); it != m_sourceText.cend(); ++it)
            for (const QString& prefix : prefixes)
                if (it.key().startsWith(prefix))
                    text += it.value();
        return text;
    }
    // The text of the files whose name starts with the class name.
    QString filesOfClass(const QString& className) const
    {
        QString text;
        for (auto it = m_sourceText.cbegin(); it != m_sourceText.cend(); ++it)
            if (QFileInfo(it.key()).fileName().startsWith(className))
                text += it.value();
        return text;
    }

private:
    QSet<QString> m_files;
    QSet<QString> m_stems;
    QSet<QString> m_fileNames;
    QSet<QString> m_folders;
    QStringList m_topEntries;
    QHash<QString, QString> m_sourceText;
    QString m_programCpp, m_scripts, m_cmake, m_cpp, m_sources;
};

const Tree& tree()
{
    static const Tree t;
    return t;
}

// A doc cut into what the checks read: code spans, code block lines, prose.
struct Doc
{
    QString name; // relative to the root
    QString text;
    QStringList spans;      // `...` in prose
    QStringList blockLines; // lines of ``` blocks
    QList<int> spanLines, blockLineNumbers;
    QSet<QString> anchors;
};

QString anchorOf(QString heading)
{
    heading = heading.trimmed().toLower();
    heading.remove(QRegularExpression(QStringLiteral("[^\\w\\- ]"),
                                      QRegularExpression::UseUnicodePropertiesOption));
    heading.replace(QLatin1Char(' '), QLatin1Char('-'));
    return heading;
}

Doc readDoc(const QString& name, const QString& text)
{
    Doc doc{name, text, {}, {}, {}, {}, {}};
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool inBlock = false;
    QHash<QString, int> seen;
    static const QRegularExpression span(QStringLiteral("`([^`]+)`"));
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.trimmed().startsWith(QLatin1String("```"))) {
            inBlock = !inBlock;
            continue;
        }
        if (inBlock) {
            doc.blockLines << line;
            doc.blockLineNumbers << i + 1;
            continue;
        }
        if (line.startsWith(QLatin1Char('#'))) {
            const QString anchor =
                anchorOf(QString(line).remove(QRegularExpression(QStringLiteral("^#+"))));
            const int n = seen[anchor]++;
            doc.anchors.insert(n ? QStringLiteral("%1-%2").arg(anchor).arg(n) : anchor);
        }
        for (auto it = span.globalMatch(line); it.hasNext();) {
            doc.spans << it.next().captured(1);
            doc.spanLines << i + 1;
        }
    }
    return doc;
}

// A word of a command or a name, without the punctuation of the prose or
// the shell around it.
QString bare(QString token)
{
    static const QRegularExpression edges(
        QStringLiteral("^[\"'(\\[]+|[\"',;:.)\\]]+$"));
    for (QString before; before != token;) {
        before = token;
        token.remove(edges);
    }
    return token;
}

// The tree's programs, by the name a command starts them with, and the
// sources whose option tests count.
QStringList optionSources(const QString& program)
{
    const QString name = QFileInfo(program).fileName();
    if (name == QLatin1String("IronmantisQZR07Driver"))
        return {QStringLiteral("shell/")};
    if (name == QLatin1String("run.sh")) // it hands its arguments to the program
        return {QStringLiteral("run.sh"), QStringLiteral("shell/")};
    if (name == QLatin1String("test.sh"))
        return {QStringLiteral("test.sh")};
    if (program.endsWith(QLatin1String(".ci/run")))
        return {QStringLiteral(".ci/run")};
    if (name == QLatin1String("screenshots"))
        return {QStringLiteral("tools/screenshots/")};
    if (name == QLatin1String("qzr07-sim-uhid"))
        return {QStringLiteral("platform/sim/uhid/")};
    if (name == QLatin1String("vm-test.sh"))
        return {QStringLiteral("tests/vm/")};
    return {};
}

// Whether a source tests for the option: a string literal of it, or a case
// label of a script, outside comments.
bool sourceTakesOption(const QString& text, const QString& option)
{
    // The same sources are asked again and again: their code is kept.
    static QHash<QString, QString> codeOf;
    auto cached = codeOf.find(text);
    if (cached == codeOf.end()) {
        QString stripped = text;
        stripped.remove(QRegularExpression(QStringLiteral("(^|\\s)(//|#)[^\\n]*")));
        cached = codeOf.insert(text, stripped);
    }
    const QString& code = *cached;
    const QString quoted = QRegularExpression::escape(option);
    return QRegularExpression(QStringLiteral("[\"']%1[\"'=]|(^|[\\s|(])%1\\)").arg(quoted))
        .match(code)
        .hasMatch();
}

bool isEnvironmentRead(const QString& name)
{
    const Tree& t = tree();
    const QString n = QRegularExpression::escape(name);
    return t.programCpp().contains(QLatin1Char('"') + name + QLatin1Char('"')) ||
           QRegularExpression(QStringLiteral("\\$\\{?%1\\b").arg(n)).match(t.scripts()).hasMatch() ||
           t.cmake().contains(QStringLiteral("$ENV{%1}").arg(name)) ||
           // A test's own setting, read by its fixture.
           QRegularExpression(QStringLiteral("(qEnvironmentVariable\\w*|qgetenv|getenv)\\(\"%1\"")
                                  .arg(n))
               .match(t.cpp())
               .hasMatch();
}

bool isCMakeOption(const QString& name)
{
    const QString n = QRegularExpression::escape(name);
    return QRegularExpression(QStringLiteral("option\\(%1\\s|set\\(%1\\s[^)]*CACHE").arg(n))
        .match(tree().cmake())
        .hasMatch();
}

bool isCMakeVariableOrMacro(const QString& name)
{
    const QString n = QRegularExpression::escape(name);
    return QRegularExpression(QStringLiteral("set\\(%1\\s|list\\(APPEND %1\\s").arg(n))
               .match(tree().cmake())
               .hasMatch() ||
           QRegularExpression(QStringLiteral("#\\s*define\\s+%1\\b").arg(n))
               .match(tree().cpp())
               .hasMatch() ||
           // a definition a target is compiled with
           QRegularExpression(QStringLiteral("(COMPILE_DEFINITIONS|compile_definitions)[^)]*\\b%1\\b")
                                  .arg(n))
               .match(tree().cmake())
               .hasMatch();
}

bool isBuildTarget(const QString& target)
{
    const QString n = QRegularExpression::escape(target);
    return QRegularExpression(
               QStringLiteral("(add_executable|add_library|add_custom_target|qzr07_add_\\w*test)\\(%1\\s")
                   .arg(n))
        .match(tree().cmake())
        .hasMatch();
}

bool isCodeName(const QString& name)
{
    const Tree& t = tree();
    QString n = name;
    n.remove(QLatin1String("()"));
    if (t.sources().contains(n))
        return true;
    // A member named with its class: declared in the class's own files.
    const QStringList parts = n.split(QStringLiteral("::"));
    if (parts.size() < 2)
        return false;
    const QString member = parts.last();
    return QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(member)))
        .match(t.filesOfClass(parts.at(parts.size() - 2)))
        .hasMatch();
}

// The words a code span or a block line is made of.
QStringList tokens(const QString& code)
{
    QStringList result;
    for (const QString& word : code.split(QRegularExpression(QStringLiteral("\\s+")),
                                          Qt::SkipEmptyParts))
        result << bare(word);
    return result;
}

const QSet<QString> kSourceSuffixes = {"cpp", "h", "ui", "sh", "cmake", "qss", "manifest", "tsv",
                                       "supp"};

// Problems with the tree's paths a doc names.
void checkPath(const QString& token, const QString& where, QStringList* problems)
{
    if (token.contains(QLatin1String("://")) || token.startsWith(QLatin1Char('/')) ||
        token.startsWith(QLatin1Char('~')) || token.startsWith(QLatin1Char('$')) ||
        token.contains(QLatin1Char('=')))
        return;
    QString path = token;
    if (path.startsWith(QLatin1String("./")))
        path = path.mid(2);
    const QString top = path.section(QLatin1Char('/'), 0, 0);
    if (path.contains(QLatin1Char('/'))) {
        if (!tree().isTopEntry(top))
            return; // not a path of the tree (the application directory's, a build's)
        if (!tree().hasPath(path))
            *problems << QStringLiteral("%1: names `%2`, which is no file or folder of the tree")
                             .arg(where, token);
        return;
    }
    static const QRegularExpression fileName(QStringLiteral("^[A-Za-z0-9_.-]+\\.([a-z]+)$"));
    const QRegularExpressionMatch m = fileName.match(path);
    if (m.hasMatch() && kSourceSuffixes.contains(m.captured(1)) && !tree().hasFileNamed(path))
        *problems << QStringLiteral("%1: names the file `%2`, which is nowhere in the tree")
                         .arg(where, token);
}

// Environment settings, CMake options and command options of one command line.
void checkCommand(const QString& code, const QString& where, QStringList* problems)
{
    static const QRegularExpression setting(QStringLiteral("^(QZR07_[A-Z0-9_]+)="));
    static const QRegularExpression cmakeOption(QStringLiteral("^-D(QZR07_[A-Z0-9_]+)"));
    const QStringList words = tokens(code);
    QString program;
    bool afterTarget = false;
    for (const QString& word : words) {
        if (word == QLatin1String("&&") || word == QLatin1String(";") ||
            word == QLatin1String("|") || word == QLatin1String("&") ||
            word.startsWith(QLatin1Char('#')) || word.startsWith(QLatin1Char('>'))) {
            program.clear();
            if (word.startsWith(QLatin1Char('#')))
                break;
            continue;
        }
        if (afterTarget) {
            afterTarget = false;
            if (!isBuildTarget(word))
                *problems << QStringLiteral("%1: builds the target `%2`, which CMake does not define")
                                 .arg(where, word);
            continue;
        }
        if (const auto m = setting.match(word); m.hasMatch() && program.isEmpty()) {
            if (!isEnvironmentRead(m.captured(1)))
                *problems << QStringLiteral("%1: sets `%2` for a command, but no source reads it "
                                            "from the environment")
                                 .arg(where, m.captured(1));
            continue;
        }
        if (const auto m = cmakeOption.match(word); m.hasMatch()) {
            if (!isCMakeOption(m.captured(1)))
                *problems << QStringLiteral("%1: gives the CMake option `%2`, which no CMake file "
                                            "declares (option or cache variable)")
                                 .arg(where, m.captured(1));
            continue;
        }
        if (word == QLatin1String("--target")) {
            afterTarget = true;
            continue;
        }
        if (program.isEmpty()) {
            if (!word.startsWith(QLatin1Char('-')))
                program = word;
            continue;
        }
        const QStringList sources = optionSources(program);
        static const QRegularExpression option(QStringLiteral("^--?[A-Za-z][A-Za-z0-9-]*$"));
        if (!sources.isEmpty() && option.match(word).hasMatch() &&
            !sourceTakesOption(tree().sourcesUnder(sources), word))
            *problems << QStringLiteral("%1: gives `%2` the option `%3`, which its source (%4) "
                                        "does not test for")
                             .arg(where, program, word, sources.join(QLatin1String(", ")));
    }
}

QStringList environmentProblems(const Doc& doc)
{
    QStringList problems;
    static const QRegularExpression name(QStringLiteral("\\bQZR07_[A-Z0-9_]*[A-Z0-9]\\b"));
    const QStringList lines = doc.text.split(QLatin1Char('\n'));
    QSet<QString> reported;
    for (int i = 0; i < lines.size(); ++i) {
        for (auto it = name.globalMatch(lines.at(i)); it.hasNext();) {
            const QString n = it.next().captured(0);
            if (reported.contains(n))
                continue;
            const QString where = QStringLiteral("%1:%2").arg(doc.name).arg(i + 1);
            const bool listedAsSetting = doc.name == QLatin1String("docs/environment.md") &&
                                         lines.at(i).startsWith(QStringLiteral("| `%1`").arg(n));
            if (listedAsSetting && !isEnvironmentRead(n)) {
                problems << QStringLiteral("%1: lists the setting `%2`, which no source reads "
                                           "from the environment")
                                .arg(where, n);
                reported.insert(n);
            } else if (!isEnvironmentRead(n) && !isCMakeOption(n) && !isCMakeVariableOrMacro(n)) {
                problems << QStringLiteral("%1: names `%2`, which the code neither reads from the "
                                           "environment nor defines as a CMake option, variable or "
                                           "macro")
                                .arg(where, n);
                reported.insert(n);
            }
        }
    }
    return problems;
}

QStringList commandProblems(const Doc& doc)
{
    QStringList problems;
    for (int i = 0; i < doc.spans.size(); ++i) {
        const QString where = QStringLiteral("%1:%2").arg(doc.name).arg(doc.spanLines.at(i));
        checkCommand(doc.spans.at(i), where, &problems);
        // An option named alone: one a source of the tree tests for or
        // hands to a program (Xvfb's `-displayfd`).
        static const QRegularExpression lone(QStringLiteral("^--?[A-Za-z][A-Za-z0-9-]*$"));
        const QString span = doc.spans.at(i).trimmed();
        if (lone.match(span).hasMatch() && !span.startsWith(QLatin1String("-D")) &&
            !sourceTakesOption(tree().sources(), span))
            problems << QStringLiteral("%1: names the option `%2`, which no source of the tree "
                                       "tests for or uses")
                            .arg(where, span);
    }
    for (int i = 0; i < doc.blockLines.size(); ++i)
        checkCommand(doc.blockLines.at(i),
                     QStringLiteral("%1:%2").arg(doc.name).arg(doc.blockLineNumbers.at(i)),
                     &problems);
    return problems;
}

QStringList pathProblems(const Doc& doc)
{
    QStringList problems;
    for (int i = 0; i < doc.spans.size(); ++i)
        for (const QString& token : tokens(doc.spans.at(i)))
            checkPath(token, QStringLiteral("%1:%2").arg(doc.name).arg(doc.spanLines.at(i)),
                      &problems);
    for (int i = 0; i < doc.blockLines.size(); ++i)
        for (const QString& token : tokens(doc.blockLines.at(i)))
            checkPath(token,
                      QStringLiteral("%1:%2").arg(doc.name).arg(doc.blockLineNumbers.at(i)),
                      &problems);
    return problems;
}

QStringList nameProblems(const Doc& doc)
{
    QStringList problems;
    // A name of the code: one word (or Class::member, a call) with an
    // upper-case letter inside or an underscore, not a setting or a path.
    static const QRegularExpression codeName(
        QStringLiteral("^~?[A-Za-z_][A-Za-z0-9_]*(::~?[A-Za-z_][A-Za-z0-9_]*)*(\\(\\))?$"));
    static const QRegularExpression looksLikeCode(QStringLiteral("^.+[A-Z_:]|^[a-z]+[A-Z]"));
    // Qt's names (QLocalServer::listen) and the C library's (malloc_trim)
    // are not the tree's to hold.
    static const QRegularExpression kOutsideName(QStringLiteral("^Q[A-Z][A-Za-z]+(::|$)|^malloc_"));
    for (int i = 0; i < doc.spans.size(); ++i) {
        const QString span = doc.spans.at(i).trimmed();
        if (!codeName.match(span).hasMatch() || !looksLikeCode.match(span).hasMatch() ||
            span.startsWith(QLatin1String("QZR07_")) || span.toUpper() == span ||
            kOutsideName.match(span).hasMatch())
            continue;
        if (!isCodeName(span))
            problems << QStringLiteral("%1:%2: names `%3`, which is nowhere in the sources")
                            .arg(doc.name)
                            .arg(doc.spanLines.at(i))
                            .arg(span);
    }
    return problems;
}

QStringList linkProblems(const Doc& doc, const QHash<QString, Doc>& docs)
{
    QStringList problems;
    static const QRegularExpression link(QStringLiteral("\\]\\(([^)\\s]+)\\)"));
    const QStringList lines = doc.text.split(QLatin1Char('\n'));
    const QString folder = QFileInfo(doc.name).path();
    for (int i = 0; i < lines.size(); ++i) {
        for (auto it = link.globalMatch(lines.at(i)); it.hasNext();) {
            const QString target = it.next().captured(1);
            if (target.contains(QLatin1String("://")) || target.startsWith(QLatin1String("mailto:")))
                continue;
            const QString where = QStringLiteral("%1:%2").arg(doc.name).arg(i + 1);
            const QString file = target.section(QLatin1Char('#'), 0, 0);
            const QString anchor = target.section(QLatin1Char('#'), 1);
            const QString path =
                file.isEmpty() ? doc.name : QDir::cleanPath(QDir(folder).filePath(file));
            if (!file.isEmpty() && (path.startsWith(QLatin1String("..")) || !QFileInfo::exists(kRoot + "/" + path))) {
                problems << QStringLiteral("%1: links to `%2`, which is no file of the tree")
                                .arg(where, target);
                continue;
            }
            if (anchor.isEmpty())
                continue;
            const Doc target_doc =
                docs.contains(path) ? docs.value(path) : readDoc(path, readText(kRoot + "/" + path));
            if (!target_doc.anchors.contains(anchor))
                problems << QStringLiteral("%1: links to `%2`, but %3 has no heading #%4")
                                .arg(where, target, path, anchor);
        }
    }
    return problems;
}

QStringList docNames()
{
    QStringList names = {QStringLiteral("README.md"), QStringLiteral("CONTRIBUTING.md"),
                         QStringLiteral("bench/README.md")};
    for (const QString& file :
         QDir(kRoot + QStringLiteral("/docs")).entryList({QStringLiteral("*.md")}, QDir::Files))
        names << QStringLiteral("docs/") + file;
    return names;
}

QHash<QString, Doc> allDocs()
{
    QHash<QString, Doc> docs;
    for (const QString& name : docNames())
        docs.insert(name, readDoc(name, readText(kRoot + "/" + name)));
    return docs;
}

QString report(const QStringList& problems)
{
    return QStringLiteral("\n  ") + problems.join(QStringLiteral("\n  "));
}

} // namespace

class TstDocs : public QObject
{
    Q_OBJECT

private slots:
    void theDocsAreThere()
    {
        for (const QString& name : docNames())
            QVERIFY2(QFileInfo(kRoot + "/" + name).size() > 0, qPrintable(name + " is missing or empty"));
        QVERIFY2(docNames().size() > 2, "docs/ holds no file");
        // The README stays a short one for the people who use the program.
        QVERIFY2(QFileInfo(kRoot + "/README.md").size() < 20 * 1024,
                 "README.md has grown past 20 KB: move what developers need into docs/");
    }

    void everyName_data()
    {
        QTest::addColumn<QString>("doc");
        for (const QString& name : docNames())
            QTest::newRow(qPrintable(name)) << name;
    }
    void everyName()
    {
        QFETCH(QString, doc);
        const QHash<QString, Doc> docs = allDocs();
        const Doc& d = docs[doc];
        const QStringList problems = pathProblems(d) + environmentProblems(d) +
                                     commandProblems(d) + nameProblems(d) + linkProblems(d, docs);
        QVERIFY2(problems.isEmpty(), qPrintable(report(problems)));
    }

    // The rule the README gives a user to copy is the one the package installs.
    void theReadmesUdevRuleIsTheInstalledOne()
    {
        const QString readme = readText(kRoot + QStringLiteral("/README.md"));
        const QStringList rule =
            readText(kRoot + QStringLiteral("/dist/70-ironmantis-qzr07.rules")).split('\n');
        int lines = 0;
        for (const QString& line : rule) {
            if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            ++lines;
            QVERIFY2(readme.contains(line), qPrintable("README.md lacks the rule's line " + line));
        }
        QVERIFY2(lines > 0, "the rule file holds no rule");
    }

    // Every setting the program, its tools and its scripts read is listed
    // in docs/environment.md.
    void everySettingReadIsListed()
    {
        const QString listed = readText(kRoot + QStringLiteral("/docs/environment.md"));
        const QString program = tree().sourcesUnder(
            {QStringLiteral("platform/"), QStringLiteral("store/"), QStringLiteral("widgets/"),
             QStringLiteral("device/"), QStringLiteral("pages/"), QStringLiteral("editors/"),
             QStringLiteral("online/"), QStringLiteral("shell/"), QStringLiteral("tools/")});
        const QString scripts = tree().sourcesUnder(
            {QStringLiteral("run.sh"), QStringLiteral("test.sh"), QStringLiteral(".ci/run"),
             QStringLiteral("tools/setup.sh")});
        QSet<QString> read;
        for (auto it = QRegularExpression(QStringLiteral("\"(QZR07_[A-Z0-9_]+)\""))
                           .globalMatch(program);
             it.hasNext();)
            read.insert(it.next().captured(1));
        for (auto it = QRegularExpression(QStringLiteral("\\$\\{?(QZR07_[A-Z0-9_]+)"))
                           .globalMatch(scripts);
             it.hasNext();)
            read.insert(it.next().captured(1));
        QVERIFY2(read.contains(QStringLiteral("QZR07_HID")), "the sources' settings were not found");
        QStringList missing;
        for (const QString& name : read)
            if (!listed.contains(QStringLiteral("| `%1` |").arg(name)))
                missing << name;
        missing.sort();
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("docs/environment.md lists no row for %1")
                                .arg(missing.join(QLatin1String(", ")))));
    }

    // The checker finds a false name of each kind (and takes the true ones).
    void theCheckerFindsEachKind_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("found"); // a part of the one problem; empty for none

        QTest::newRow("path") << "See `platform/sim/bus/NoSuchFile.cpp`." << "no file or folder";
        QTest::newRow("path with a placeholder") << "`device/<family>/`" << "";
        QTest::newRow("folder") << "`tests/nosuchfolder/`" << "no file or folder";
        QTest::newRow("file named alone") << "`NoSuchSource.cpp`" << "nowhere in the tree";
        QTest::newRow("true file alone") << "`SimControl.cpp`" << "";
        QTest::newRow("application directory path") << "`ConfigFiles/MacroFiles/`" << "";
        QTest::newRow("setting") << "Set `QZR07_NO_SUCH_SETTING`." << "neither reads";
        QTest::newRow("setting before a command")
            << "```sh\nQZR07_SIM_TRACE_NOTHING=1 ./run.sh\n```" << "no source reads it";
        QTest::newRow("true setting") << "`QZR07_HID=sim ./run.sh`" << "";
        QTest::newRow("CMake option") << "`cmake -DQZR07_NO_SUCH_OPTION=ON`" << "CMake option";
        QTest::newRow("true CMake option") << "`cmake -DQZR07_UNITY=OFF`" << "";
        QTest::newRow("program option") << "`./test.sh --no-such-option`" << "does not test for";
        QTest::newRow("true program option") << "`./test.sh --asan`" << "";
        QTest::newRow("the program's option")
            << "```sh\nIronmantisQZR07Driver -x\n```" << "does not test for";
        QTest::newRow("option alone") << "the `--no-such-flag` option" << "no source";
        QTest::newRow("true option alone") << "with `-d`" << "";
        QTest::newRow("target") << "`cmake --build build --target no_such_target`"
                                << "CMake does not define";
        QTest::newRow("code name") << "`SimDeviceCatalog::noSuchMember`" << "nowhere in the sources";
        QTest::newRow("true code name") << "`SimHidBus`, `DCDataHandle::readProfile`" << "";
        QTest::newRow("link to a file") << "[x](docs/no-such-file.md)" << "no file of the tree";
        QTest::newRow("link to a heading") << "[x](#no-such-heading)" << "no heading";
        QTest::newRow("true link") << "# A heading (`x`)\n[x](#a-heading-x)" << "";
    }
    void theCheckerFindsEachKind()
    {
        QFETCH(QString, text);
        QFETCH(QString, found);
        const Doc doc = readDoc(QStringLiteral("fixture.md"), text);
        const QStringList problems = pathProblems(doc) + environmentProblems(doc) +
                                     commandProblems(doc) + nameProblems(doc) +
                                     linkProblems(doc, {{doc.name, doc}});
        if (found.isEmpty()) {
            QVERIFY2(problems.isEmpty(), qPrintable(report(problems)));
        } else {
            QVERIFY2(!problems.filter(found).isEmpty(),
                     qPrintable(QStringLiteral("no problem says \"%1\":%2")
                                    .arg(found, report(problems))));
        }
    }
};

QTEST_GUILESS_MAIN(TstDocs)
#include "tst_docs.moc"
