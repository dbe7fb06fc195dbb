/*
 * Looks up and changes single keys of a settings file. Both value() and setValue() load the file
 * through readWhole(), split it into lines and let findKey() locate the key. A read returns the
 * value found there; a change edits the list of lines and passes the joined text to replaceFile().
 * A change holds the lock file from before its read until after the rename, so another writer that
 * honours the lock cannot slip in between. No contents are cached: each call works from the file
 * as it is on disk.
 */
#include "KdeConfigFile.h"

#include "ProgramLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// How long a change waits for the desktop's own writer to let go of the lock.
constexpr int kLockWaitMs = 1000;

// Missing is kept apart from Unusable because setValue() may create a missing file but must not
// replace one it could not read.
enum class ReadResult { Read, Missing, Unusable };

ReadResult readWhole(const QByteArray& path, QByteArray& bytes)
{
    // O_NOFOLLOW makes the open fail on a link; O_NONBLOCK keeps it from hanging on a named pipe
    // before the check below can reject it.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Unusable;
    struct stat st {};
    // Checked on the open descriptor, not the path, so the answer holds for the very file that is
    // read even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > KdeConfigFile::kMaxBytes) {
        ::close(fd);
        return ReadResult::Unusable;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return ReadResult::Unusable;
    }
    // Asks for one byte over the limit, so a file that grew after fstat() is refused instead of
    // being cut short.
    bytes = file.read(KdeConfigFile::kMaxBytes + 1);
    return bytes.size() <= KdeConfigFile::kMaxBytes ? ReadResult::Read : ReadResult::Unusable;
}

// The desktop's escapes undone.
QByteArray unescaped(const QByteArray& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        // A backslash that ends the text has nothing to escape and is kept.
        if (c != '\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const char next = text.at(++i);
        switch (next) {
        case 's': out += ' '; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        case 'x': {
            bool ok = false;
            // In "\x5b", i stands on the x: the two digits give 91, which is '[', and i then skips
            // them. Without two digits left, only the x is kept.
            const int value = text.mid(i + 1, 2).toInt(&ok, 16);
            if (ok && i + 2 < text.size()) {
                out += char(value);
                i += 2;
            } else {
                out += 'x';
            }
            break;
        }
        default: out += '\\'; out += next; break;
        }
    }
    return out;
}

QByteArray escapedGroupName(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    QByteArray out;
    for (const char c : utf8) {
        // Unsigned, because where char is signed the bytes of a non-ASCII UTF-8 character would be
        // negative and pass for control characters below 32.
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\')
            out += "\\\\";
        else if (c == '[' || c == ']' || u < 32)
            out += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

struct GroupLine
{
    QStringList names;
    bool locked = false;
};

// A "[A][B]" header's names; none for a line that is no header.
std::optional<GroupLine> parseGroupLine(const QByteArray& line)
{
    if (!line.startsWith('['))
        return std::nullopt;
    GroupLine group;
    int start = 0;
    while (start < line.size() && line.at(start) == '[') {
        // A ']' that belongs to a name is written as \x5d, so the first one found ends the part;
        // unescaping has to wait until the part is cut out.
        const int end = line.indexOf(']', start);
        if (end < 0)
            return std::nullopt;
        const QByteArray part = line.mid(start + 1, end - start - 1);
        if (part == "$i")
            group.locked = true;
        else
            group.names << QString::fromUtf8(unescaped(part));
        start = end + 1;
    }
    return group;
}

struct KeyLine
{
    QByteArray key;   // without locale or options
    bool localized = false;
    bool locked = false;
    QByteArray value; // as written
};

std::optional<KeyLine> parseKeyLine(const QByteArray& line)
{
    const int eq = line.indexOf('=');
    if (eq <= 0)
        return std::nullopt;
    KeyLine entry;
    QByteArray key = line.left(eq).trimmed();
    int open = 0;
    // Takes the bracketed suffixes off from the right: "Key[de][$i]" first loses "[$i]" and is
    // locked, then "[de]" and is localized, leaving "Key". Options without an i, such as "[$e]",
    // do not lock.
    while ((open = key.lastIndexOf('[')) > 0 && key.endsWith(']')) {
        const QByteArray inner = key.mid(open + 1, key.size() - open - 2);
        if (inner.startsWith('$'))
            entry.locked = entry.locked || inner.contains('i');
        else
            entry.localized = true;
        key.truncate(open);
    }
    entry.key = unescaped(key.trimmed());
    entry.value = line.mid(eq + 1).trimmed();
    return entry;
}

// Where the key's line is, or where it goes, in the file's lines.
struct Place
{
    bool groupFound = false;
    bool locked = false;
    int keyLine = -1;   // the key's line, when present
    int insertAt = -1;  // after the group's last entry, when the key is not
    QByteArray value;
};

// Goes through all the lines once. A group headed more than once counts as one: a lock on any of
// its headers holds, and insertAt ends up in its last part.
Place findKey(const QList<QByteArray>& lines, const QStringList& group, const QByteArray& key)
{
    Place place;
    bool inGroup = false;
    bool fileLocked = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        // Blank lines and comments do not move insertAt. With "[KDE]", "A=1", "" and "[X]" it
        // stays 2, so a new key goes right below A=1 and above the blank line.
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (const std::optional<GroupLine> header = parseGroupLine(line)) {
            // A "[$i]" header before every group locks the whole file.
            if (header->names.isEmpty() && header->locked && !place.groupFound && !inGroup)
                fileLocked = true;
            // The whole list of names must match: [A][B] is not part of [A].
            inGroup = header->names == group;
            if (inGroup) {
                place.groupFound = true;
                place.locked = place.locked || header->locked || fileLocked;
                place.insertAt = i + 1;
            }
            continue;
        }
        if (!inGroup)
            continue;
        place.insertAt = i + 1;
        const std::optional<KeyLine> entry = parseKeyLine(line);
        // A translated entry such as "Key[de]" is passed over, so it is neither returned nor
        // overwritten in place of the plain key.
        if (entry && !entry->localized && entry->key == key && place.keyLine < 0) {
            place.keyLine = i;
            place.locked = place.locked || entry->locked;
            place.value = unescaped(entry->value);
        }
    }
    // Repeated for a group that was not found, so that a locked file takes no new group either.
    place.locked = place.locked || fileLocked;
    return place;
}

// Replaces the file by a temporary one beside it, with the old one's mode
// (0600 for a new one), unless the name has meanwhile become a link or other
// than a regular file.
bool replaceFile(const QByteArray& target, const QByteArray& bytes)
{
    struct stat old {};
    mode_t mode = S_IRUSR | S_IWUSR;
    // lstat() looks at the name itself, where stat() would follow a link and report its target.
    if (::lstat(target.constData(), &old) == 0) {
        if (!S_ISREG(old.st_mode))
            return false;
        mode = old.st_mode & 07777;
    } else if (errno != ENOENT) {
        return false;
    }
    // In the same folder, since rename() replaces a file in one step only within one file system.
    // mkstemp() fills in the X's in this buffer, which then holds the real name.
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    bool written = ::fchmod(fd, mode) == 0;
    qint64 done = 0;
    // write() may take only part of the bytes, so the loop goes on from done. An interrupted call
    // is repeated; any other error, or no progress, ends it.
    while (written && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        done += n > 0 ? n : 0;
    }
    // Flushed before the rename, so that a crash cannot leave the name pointing at contents that
    // never reached the disk.
    written = written && ::fsync(fd) == 0;
    // close() stands first so that it runs even after a failed write.
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}
} // namespace

KdeConfigFile::KdeConfigFile(QString path) : m_path(std::move(path)) {}

QString KdeConfigFile::userFile(const QString& name)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + '/' + name;
}

QByteArray KdeConfigFile::groupHeader(const QStringList& group)
{
    QByteArray header;
    for (const QString& name : group)
        header += '[' + escapedGroupName(name) + ']';
    return header;
}

// Needs no lock: setValue() renames a complete file into place, so a read gets the old contents or
// the new, not a mixture. A key with nothing after its '=' gives an empty string, not none.
std::optional<QString> KdeConfigFile::value(const QStringList& group, const QString& key) const
{
    QByteArray bytes;
    if (readWhole(QFile::encodeName(m_path), bytes) != ReadResult::Read)
        return std::nullopt;
    const Place place = findKey(bytes.split('\n'), group, key.toUtf8());
    if (place.keyLine < 0)
        return std::nullopt;
    return QString::fromUtf8(place.value);
}

bool KdeConfigFile::setValue(const QStringList& group, const QString& key, const QString& value)
{
    const QByteArray target = QFile::encodeName(m_path);
    // The folder comes first because the lock file is created in it too.
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return false;
    // Released when the function returns, which is after replaceFile() has finished.
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs)) {
        qCDebug(programLog) << "Desktop settings file locked by another writer:" << m_path;
        return false;
    }
    QByteArray bytes;
    // A missing file passes with bytes empty; the split then gives one empty line, which is
    // dropped below, and the file starts from nothing.
    if (readWhole(target, bytes) == ReadResult::Unusable) {
        qCDebug(programLog) << "Desktop settings file not usable (a link, not a file, too large):"
                            << m_path;
        return false;
    }
    QList<QByteArray> lines = bytes.split('\n');
    // "A\nB\n" splits into "A", "B" and "". Kept, that last piece would add a blank line at each
    // change, since the join below appends a line break itself.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast(); // the final line break
    const QByteArray keyBytes = key.toUtf8();
    const Place place = findKey(lines, group, keyBytes);
    if (place.locked) {
        qCDebug(programLog) << "Desktop setting locked:" << m_path << group << key;
        return false;
    }
    const QByteArray line = keyBytes + '=' + value.toUtf8();
    if (place.keyLine >= 0) {
        lines[place.keyLine] = line;
    } else if (place.groupFound) {
        lines.insert(place.insertAt, line);
    } else {
        // Sets the new group off with a blank line, unless the file is empty or already ends in
        // one.
        if (!lines.isEmpty() && !lines.constLast().trimmed().isEmpty())
            lines << QByteArray();
        lines << groupHeader(group) << line;
    }
    return replaceFile(target, lines.join('\n') + '\n');
}
