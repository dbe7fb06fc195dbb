/*
 * Moves a model's stored configurations between the JSON store and their former text files. A
 * whole configuration, record and macro blocks together, passes through JsonHandle in read and
 * save, while the former files are written, converted and deleted here, each under its own
 * StoreFileLock. Conversion to JSON goes file by file, and a former file is deleted once its
 * configuration has been saved.
 */
#include "Kx860ConfigFiles.h"

#include "AtomicFile.h"
#include "JsonHandle.h"
#include "Kx860OldConfigFile.h"
#include "Paths.h"
#include "ProgramLog.h"
#include "StoreFileLock.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <cstddef>
#include <cstring>
#include <memory>

namespace {
constexpr size_t kComparedFrom = 16;
// Derived from the struct layout and pinned by the assertion, so a moved field stops the build
// instead of making sameSettings skip the wrong byte.
constexpr size_t kCurrentStageOffset =
    offsetof(MouseData_Talvo, settings) + offsetof(TalvoSettingsBlock, lightWord);
static_assert(kCurrentStageOffset == 84, "the current stage is record byte 84");
} // namespace

Kx860ConfigFiles::Kx860ConfigFiles(QString modelKey, int mouseType)
    : m_modelKey(std::move(modelKey)), m_mouseType(mouseType)
{
}

void Kx860ConfigFiles::read(int n, TalvoConfigImage& image) const
{
    // turnNewFilesToFormer reuses one image for every configuration, so the contents of the
    // previous one must go first.
    image.clear();
    // One read of the file gives the record and every block, all of one version.
    JsonHandle().getConfiguration_Talvo(image.record, image.macroBlocks,
                                        TalvoConfigImage::kMacroBlocks, m_mouseType, n);
    for (int i = 0; i < TalvoConfigImage::kMacroBlocks; ++i)
        image.macroLengths[i] = DWORD(image.macroBlocks[i].macroSize());
}

bool Kx860ConfigFiles::save(int n, const TalvoConfigImage& image) const
{
    return JsonHandle().saveConfiguration_Talvo(image.record, image.macroBlocks,
                                                TalvoConfigImage::kMacroBlocks, m_mouseType, n);
}

bool Kx860ConfigFiles::sameSettings(const MouseData_Talvo& mouse, const MouseData_Talvo& stored)
{
    // Copying the stored stage into a local copy makes byte 84 equal on both sides, so one
    // comparison from byte 16 to the end ignores it.
    MouseData_Talvo compared = mouse;
    reinterpret_cast<BYTE*>(&compared)[kCurrentStageOffset] =
        reinterpret_cast<const BYTE*>(&stored)[kCurrentStageOffset];
    return std::memcmp(reinterpret_cast<const BYTE*>(&compared) + kComparedFrom,
                       reinterpret_cast<const BYTE*>(&stored) + kComparedFrom,
                       sizeof(MouseData_Talvo) - kComparedFrom) == 0;
}

QString Kx860ConfigFiles::formerFilePath(int n) const
{
    const QString modelFolder =
        QStringLiteral("%1/%2/%3").arg(ConfigFilesDir(), QStringLiteral("MouseFile"), m_modelKey);
    const QString folder = QStringLiteral("%1/%2").arg(
        modelFolder, n == 0 ? QStringLiteral("OriginalFile") : QStringLiteral("AFile"));
    // This runs on every call, so even asking whether a former file exists creates its folder.
    QDir().mkpath(folder);
    const QString path =
        QStringLiteral("%1/%2%3%4")
            .arg(folder, QStringLiteral("Config"), QString::number(n), QStringLiteral(".txt"));
    qCDebug(programLog) << "getConfigFilePath " << path;
    return path;
}

bool Kx860ConfigFiles::saveFormerFile(int n, const TalvoConfigImage& image) const
{
    const QString path = formerFilePath(n);
    StoreFileLock lock(path);
    return writeFileAtomically(path, Kx860OldConfigFile::fromImage(image));
}

void Kx860ConfigFiles::turnNewFilesToFormer() const
{
    auto image = std::make_unique<TalvoConfigImage>();
    for (int n = kFirstConfiguration; n <= kLastConfiguration; ++n) {
        read(n, *image);
        saveFormerFile(n, *image);
    }
}

bool Kx860ConfigFiles::convertFormerFile(int n) const
{
    const QString path = formerFilePath(n);
    StoreFileLock lock(path);
    QFile file(path);
    // Opening with ReadWrite would create a missing file, so existence is tested first.
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadWrite)) {
        qCDebug(programLog) << "open failed" << path;
        return false;
    }
    const QByteArray bytes = file.readAll();
    // Windows would refuse the removal below while the file is still open.
    file.close();
    qCDebug(programLog) << "file get:" << bytes.size() << 128;
    auto image = std::make_unique<TalvoConfigImage>();
    QString reason;
    if (!Kx860OldConfigFile::toImage(bytes, *image, &reason)) {
        // A damaged file (cloud downloads bring them) is kept, and so is the
        // configuration it would have replaced.
        qWarning() << "refused the former configuration file" << path << reason;
        return false;
    }
    // The former file goes last: if the save fails, it stays and can be converted on a later run.
    if (!save(n, *image))
        return false;
    QFile::remove(path);
    return true;
}

void Kx860ConfigFiles::turnFormerFilesToNew() const
{
    qCDebug(programLog) << "TurnOldTxtFileToNewJsonFile";
    if (!QFile::exists(formerFilePath(kFirstConfiguration)))
        return;
    {
        // The inner block releases the factory file's lock before the conversions take their own.
        const QString factory = formerFilePath(0);
        StoreFileLock lock(factory);
        QFile::remove(factory);
    }
    // The results are ignored, so one refused file does not keep the others from being converted.
    for (int n = kFirstConfiguration; n <= kLastConfiguration; ++n)
        convertFormerFile(n);
}

void Kx860ConfigFiles::removeFormerFiles() const
{
    // Starts at 1, so the factory file is left in place.
    for (int n = kFirstConfiguration; n <= kLastConfiguration; ++n) {
        const QString path = formerFilePath(n);
        StoreFileLock lock(path);
        QFile::remove(path);
    }
}
