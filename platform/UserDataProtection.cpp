/*
 * Seals and opens byte arrays with libsodium's secretbox under a random key kept in a file in the
 * user's configuration folder. Both directions load the key from disk for each call and wipe it
 * from memory afterwards; only protect may create the file. A sealed array holds the nonce, then
 * the authentication tag with the encrypted bytes, so unprotect needs nothing but the array and
 * the key file. A mutex serialises threads around the key file, while link and rename settle its
 * placing between processes.
 */
#include "UserDataProtection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <mutex>

#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr size_t kKeyBytes = crypto_secretbox_KEYBYTES;
constexpr size_t kNonceBytes = crypto_secretbox_NONCEBYTES;
constexpr size_t kTagBytes = crypto_secretbox_MACBYTES;

const char kKeyFolderName[] = "IronmantisQZR07Driver";
const char kKeyFileName[] = "userdata.key";

// Threads of this process that find no key yet must agree on one.
std::mutex& keyFileMutex()
{
    static std::mutex mutex;
    return mutex;
}

bool sodiumReady()
{
    // sodium_init gives 1 when the library was already initialised, so only a negative result is a
    // failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The key in memory, wiped when it goes out of scope.
struct SecretKey
{
    unsigned char bytes[kKeyBytes];
    SecretKey() { sodium_memzero(bytes, sizeof bytes); }
    ~SecretKey() { sodium_memzero(bytes, sizeof bytes); }
    SecretKey(const SecretKey&) = delete;
    SecretKey& operator=(const SecretKey&) = delete;
};

// Missing and Unusable are kept apart because createKeyFile places the new file differently for
// each.
enum class KeyFileState
{
    Usable,
    Missing,
    Unusable
};

// Moves exactly count bytes through read or write, retrying after signals.
template <typename Byte, typename Transfer>
bool transferExactly(int fd, Byte* buffer, size_t count, Transfer transfer)
{
    // read and write may move fewer bytes than asked, so the loop goes on from where the last call
    // stopped.
    size_t done = 0;
    while (done < count) {
        const ssize_t n = transfer(fd, buffer + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero from read is the end of the file, so a file that is too short fails here.
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool readExactly(int fd, unsigned char* target, size_t count)
{
    return transferExactly(fd, target, count, ::read);
}

bool writeExactly(int fd, const unsigned char* source, size_t count)
{
    return transferExactly(fd, source, count, ::write);
}

// A usable key file holds exactly the key's bytes.
KeyFileState readKeyFile(const QByteArray& path, SecretKey& key)
{
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link; that
    // counts as Unusable, not Missing.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno == ENOENT ? KeyFileState::Missing : KeyFileState::Unusable;
    unsigned char extra = 0;
    // The second read must fail: with a 32-byte key, a 33-byte file yields one more byte and is
    // Unusable.
    const bool whole = readExactly(fd, key.bytes, kKeyBytes) && !readExactly(fd, &extra, 1);
    ::close(fd);
    return whole ? KeyFileState::Usable : KeyFileState::Unusable;
}

bool createPrivateFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    // mkpath leaves an existing folder's mode as it is and the umask shapes a new one, so the
    // owner-only mode is set explicitly in both cases.
    return ::chmod(QFile::encodeName(folder).constData(), S_IRWXU) == 0;
}

// Writes a new random key beside the key file (mkstemp makes it 0600), then
// puts it in place: next to a missing file without replacing one that another
// process created meanwhile, over an unusable one by renaming.
bool createKeyFile(const QString& path, KeyFileState state, SecretKey& key)
{
    if (!createPrivateFolder(QFileInfo(path).absolutePath()))
        return false;
    const QByteArray target = QFile::encodeName(path);
    // The temporary file sits in the key's own folder because link and rename work only within one
    // file system.
    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;
    randombytes_buf(key.bytes, kKeyBytes);
    // The bytes are flushed to disk before the file gets its final name, so a crash should not
    // leave that name on a partly written key.
    const bool written = writeExactly(fd, key.bytes, kKeyBytes) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        ::unlink(temporary.constData());
        return false;
    }
    if (state == KeyFileState::Unusable) {
        const bool placed = ::rename(temporary.constData(), target.constData()) == 0;
        if (!placed)
            ::unlink(temporary.constData());
        return placed;
    }
    // link fails with EEXIST where rename would silently replace a key that another process has
    // just placed and may already have used.
    const bool linked = ::link(temporary.constData(), target.constData()) == 0;
    const bool lostRace = !linked && errno == EEXIST;
    ::unlink(temporary.constData());
    // The other process's key overwrites the one generated here, so both seal with the same key.
    if (lostRace)
        return readKeyFile(target, key) == KeyFileState::Usable;
    return linked;
}

bool loadKey(const QString& path, bool createWhenMissing, SecretKey& key)
{
    if (path.isEmpty() || !sodiumReady())
        return false;
    // Held over both reading and creating; otherwise two threads could each find the file missing
    // and start making keys.
    std::lock_guard<std::mutex> lock(keyFileMutex());
    const KeyFileState state = readKeyFile(QFile::encodeName(path), key);
    if (state == KeyFileState::Usable)
        return true;
    return createWhenMissing && createKeyFile(path, state, key);
}
} // namespace

UserDataProtection::UserDataProtection() : UserDataProtection(defaultKeyFilePath()) {}

UserDataProtection::UserDataProtection(const QString& keyFilePath) : m_keyFilePath(keyFilePath) {}

QString UserDataProtection::defaultKeyFilePath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        return QString();
    return QStringLiteral("%1/%2/%3").arg(base, kKeyFolderName, kKeyFileName);
}

bool UserDataProtection::protect(const QByteArray& clear, QByteArray* sealed) const
{
    SecretKey key;
    if (!sealed || !loadKey(m_keyFilePath, true, key))
        return false;
    // The result is longer than the input by the nonce and the tag, 24 + 16 bytes: 10 clear bytes
    // give 50 sealed ones, and empty input gives 40.
    QByteArray result(int(kNonceBytes + kTagBytes) + clear.size(), '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(result.data());
    // A fresh nonce for each call is a rule of secretbox under one key; it also makes two seals of
    // the same data differ.
    randombytes_buf(bytes, kNonceBytes);
    crypto_secretbox_easy(bytes + kNonceBytes,
                          reinterpret_cast<const unsigned char*>(clear.constData()),
                          quint64(clear.size()), bytes, key.bytes);
    *sealed = result;
    return true;
}

bool UserDataProtection::unprotect(const QByteArray& sealed, QByteArray* clear) const
{
    // Checked first because the subtractions below would go negative or wrap on a shorter array.
    // Exactly 40 bytes is valid and opens to an empty result.
    if (!clear || size_t(sealed.size()) < kNonceBytes + kTagBytes)
        return false;
    SecretKey key;
    // No key is created here, since a new random one could not open data sealed earlier.
    if (!loadKey(m_keyFilePath, false, key))
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(sealed.constData());
    QByteArray result(sealed.size() - int(kNonceBytes + kTagBytes), '\0');
    const bool opened = crypto_secretbox_open_easy(
                            reinterpret_cast<unsigned char*>(result.data()), bytes + kNonceBytes,
                            quint64(sealed.size()) - kNonceBytes, bytes, key.bytes) == 0;
    // The tag did not match: the data was changed or sealed under another key. The caller's output
    // stays untouched.
    if (!opened)
        return false;
    *clear = result;
    return true;
}
