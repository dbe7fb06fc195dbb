/*
 * Stores the memory of simulated devices as one JSON file and gives it back. restore reads the
 * file up to a size limit and checks its frame and every entry before any device is touched, then
 * hands each device the state stored under its kind key; save collects the states and replaces the
 * file as a whole. The read helpers check single values of a state and give the reason when one
 * does not fit. Symbolic links are refused both ways.
 */
#include "SimStateFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <cmath>

namespace {
const char kFormat[] = "qzr07-simulated-devices";
constexpr int kFormatVersion = 1;
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

void refuseStateFile(const QString& path, const QString& why)
{
    qWarning().noquote() << "Simulated devices: state file" << path << "refused:" << why
                         << "- the devices start from their factory memory";
}

// Returns false in every case, so that a check can give its reason and fail in one statement; why
// may be null.
bool setReason(QString* why, const QString& text)
{
    if (why)
        *why = text;
    return false;
}

// The devices' entries by key, each key's entries in their order.
bool readEntries(const QByteArray& text, QHash<QString, QList<QJsonObject>>* entries, QString* why)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return setReason(why, QStringLiteral("it holds no JSON object"));
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(kFormat))
        return setReason(why, QStringLiteral("it is not a state file of simulated devices"));
    // The default of -1 makes a missing version, or one that is not a number, fail like a wrong
    // one.
    if (root.value(QStringLiteral("version")).toInt(-1) != kFormatVersion)
        return setReason(why, QStringLiteral("its version is not %1").arg(kFormatVersion));
    const QJsonValue devices = root.value(QStringLiteral("devices"));
    if (!devices.isArray())
        return setReason(why, QStringLiteral("it has no device list"));
    for (const QJsonValue& value : devices.toArray()) {
        const QJsonObject entry = value.toObject();
        const QString key = entry.value(QStringLiteral("device")).toString();
        const QJsonValue state = entry.value(QStringLiteral("state"));
        // One bad entry refuses the whole file. An element that is no object becomes an empty one
        // and fails here for its missing name.
        if (key.isEmpty() || !state.isObject())
            return setReason(why, QStringLiteral("a device entry has no name or no state"));
        (*entries)[key] << state.toObject();
    }
    return true;
}

bool readFileBounded(const QString& path, QByteArray* text, QString* why)
{
    if (QFileInfo(path).isSymLink())
        return setReason(why, QStringLiteral("it is a symbolic link"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return setReason(why, file.errorString());
    *text = file.read(kMaxFileSize + 1);
    // The read asks for one byte more than the limit: a file of exactly the limit passes, while a
    // larger one shows itself without being read whole.
    if (text->size() > kMaxFileSize)
        return setReason(why, QStringLiteral("it is larger than %1 bytes").arg(kMaxFileSize));
    return true;
}
} // namespace

QString SimStateFile::pathFromEnvironment()
{
    return qEnvironmentVariable("QZR07_SIM_STATE");
}

int SimStateFile::restore(const QString& path, const DeviceList& devices)
{
    // A missing file is a normal first start and gives no warning. exists() follows links and is
    // false for a dangling one, so the link is asked about separately and gets refused with a
    // warning instead of passing as missing.
    if (path.isEmpty() || (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()))
        return 0;
    QByteArray text;
    QHash<QString, QList<QJsonObject>> entries;
    QString why;
    if (!readFileBounded(path, &text, &why) || !readEntries(text, &entries, &why)) {
        refuseStateFile(path, why);
        return 0;
    }
    int restored = 0;
    QHash<QString, int> used;
    for (const auto& device : devices) {
        const QString key = device->kindKey();
        // Devices with the same key are told apart only by their order: the first gets the first
        // stored state, the second the next. The list must therefore come in the order in which it
        // was saved.
        const int index = used[key]++;
        const QList<QJsonObject> states = entries.value(key);
        if (key.isEmpty() || index >= states.size())
            continue;
        // A refused state concerns this device alone; the ones after it are still restored.
        if (device->restoreMemoryState(states.at(index), &why))
            ++restored;
        else
            refuseStateFile(path, QStringLiteral("%1: %2").arg(key, why));
    }
    return restored;
}

bool SimStateFile::save(const QString& path, const DeviceList& devices)
{
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).isSymLink()) {
        qWarning().noquote() << "Simulated devices: state file" << path
                             << "not written: it is a symbolic link";
        return false;
    }
    QJsonArray list;
    for (const auto& device : devices) {
        const QString key = device->kindKey();
        const QJsonObject state = device->memoryState();
        // Without a key the state could not be found again, and an empty state means that the
        // device keeps nothing.
        if (key.isEmpty() || state.isEmpty())
            continue;
        list.append(QJsonObject{{QStringLiteral("device"), key}, {QStringLiteral("state"), state}});
    }
    const QJsonObject root{{QStringLiteral("format"), QLatin1String(kFormat)},
                           {QStringLiteral("version"), kFormatVersion},
                           {QStringLiteral("devices"), list}};
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a write that fails
    // leaves the earlier state file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(root).toJson(QJsonDocument::Compact)) < 0 || !file.commit()) {
        qWarning().noquote() << "Simulated devices: state file" << path
                             << "not written:" << file.errorString();
        return false;
    }
    return true;
}

// Base64 is plain ASCII, so Latin-1 loses nothing; readBytes is the way back.
QJsonValue SimStateFile::bytesValue(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

bool SimStateFile::readBytes(const QJsonObject& state, const QString& key, int size,
                             QByteArray* bytes, QString* why)
{
    const QJsonValue value = state.value(key);
    if (!value.isString())
        return setReason(why, QStringLiteral("no %1").arg(key));
    const QByteArray text = value.toString().toLatin1();
    // Base64 of more bytes than wanted is refused before it is decoded.
    if (text.size() > (size + 2) / 3 * 4)
        return setReason(why, QStringLiteral("%1 is not %2 bytes").arg(key).arg(size));
    const auto decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // The length check above is only coarse: for 16 bytes it allows (16 + 2) / 3 * 4 = 24
    // characters, which 17 or 18 bytes need as well. The decoded size settles it, and a character
    // outside Base64 fails the decoding instead of being skipped.
    if (!decoded || decoded.decoded.size() != size)
        return setReason(why, QStringLiteral("%1 is not %2 bytes").arg(key).arg(size));
    *bytes = decoded.decoded;
    return true;
}

// Takes whole numbers only, both bounds included: with 0 to 10, 10 passes while 11 and 2.5 are
// refused. The comparison is made in doubles, which hold every whole number exactly only up to
// 2^53. *value is written on success alone.
bool SimStateFile::readInteger(const QJsonObject& state, const QString& key, qint64 min, qint64 max,
                               qint64* value, QString* why)
{
    const QJsonValue number = state.value(key);
    const double d = number.toDouble(std::nan(""));
    // Written as a negated "in range", so that a NaN, for which every comparison is false, is
    // refused too.
    if (!number.isDouble() || !(d >= double(min) && d <= double(max)) || std::floor(d) != d)
        return setReason(
            why, QStringLiteral("%1 is not a number from %2 to %3").arg(key).arg(min).arg(max));
    *value = qint64(d);
    return true;
}

bool SimStateFile::readObject(const QJsonObject& state, const QString& key, QJsonObject* value,
                              QString* why)
{
    // A missing key gives an undefined value, which is no object, so it is refused like a value of
    // the wrong type.
    const QJsonValue object = state.value(key);
    if (!object.isObject())
        return setReason(why, QStringLiteral("no %1").arg(key));
    *value = object.toObject();
    return true;
}
