/*
 * Moves the configurations of one mouse model between two stored forms: JSON through JsonHandle,
 * and the byte files that Kx810OldConfigFile encodes and decodes. formerFilePath gives the one
 * place of each byte file, and each method that writes, reads or removes such a file takes
 * StoreFileLock on that path first. Saving to JSON passes through save, which also fixes the
 * current CPI stage. An object keeps nothing between calls beyond its three constructor values, so
 * the disk is what the methods share.
 */
#include "Kx810ConfigFiles.h"

#include "AtomicFile.h"
#include "JsonHandle.h"
#include "Kx810OldConfigFile.h"
#include "LogHandler.h"
#include "Paths.h"
#include "ProgramLog.h"
#include "StoreFileLock.h"

#include <QDebug>
#include <QDir>
#include <QFile>

using R = MouseData_Vortane;

Kx810ConfigFiles::Kx810ConfigFiles(QString modelKey, int mouseType, int defaultCpiStage)
    : m_modelKey(std::move(modelKey)), m_mouseType(mouseType), m_defaultCpiStage(defaultCpiStage)
{
}

void Kx810ConfigFiles::read(int n, Kx810Configuration* configuration) const
{
    // Record and macros from one read of the file.
    JsonHandle().getConfiguration_Vortane(configuration->record, configuration->macros,
                                          Kx810Configuration::kMacroCount, m_mouseType, n);
    // Whatever the file held in this byte, the caller gets 0, and so do the former-form files that
    // turnNewFilesToFormer writes from this read.
    configuration->record.bytes[R::LogoColourClear2] = 0;
}

bool Kx810ConfigFiles::save(int n, Kx810Configuration* configuration) const
{
    configuration->record.bytes[R::CurrentCpiStage] = BYTE(m_defaultCpiStage);
    // Record and macros in one atomic rewrite of the file.
    return JsonHandle().saveConfiguration_Vortane(configuration->record, configuration->macros,
                                           Kx810Configuration::kMacroCount, m_mouseType, n);
}

QString Kx810ConfigFiles::formerFilePath(int n) const
{
    const QString folder =
        QStringLiteral("%1/MouseFile/%2/%3")
            .arg(ConfigFilesDir(), m_modelKey,
                 n == 0 ? QStringLiteral("OriginalFile") : QStringLiteral("AFile"));
    // Asking for the path is enough to create the folder, so the existence test in
    // turnFormerFilesToNew leaves it behind too.
    QDir().mkpath(folder);
    const QString path = QStringLiteral("%1/Config%2.txt").arg(folder).arg(n);
    logInfo(QStringLiteral("getConfigFilePath ") + path);
    return path;
}

void Kx810ConfigFiles::saveFormerFile(int n, const Kx810Configuration& configuration) const
{
    const QString path = formerFilePath(n);
    StoreFileLock lock(path);
    logInfo(QStringLiteral("saveConfigFile") + path);
    const QByteArray bytes = Kx810OldConfigFile::write(configuration);
    qCDebug(programLog) << "file len:" << bytes.size();
    if (!writeFileAtomically(path, bytes))
        qCDebug(programLog) << "saveConfigFile failed" << path;
}

int Kx810ConfigFiles::turnFormerFilesToNew() const
{
    qCDebug(programLog) << "TurnOldTxtFileToNewJsonFile";
    // Configuration 1 decides for the whole set: files 2 to 5 alone are left unconverted.
    if (!QFile::exists(formerFilePath(1)))
        return 0;
    {
        // The block ends the factory file's lock before the loop takes the next one, so two of
        // these locks are not held at once.
        const QString factory = formerFilePath(0);
        StoreFileLock lock(factory);
        QFile::remove(factory);
    }
    int converted = 0;
    for (int n = 1; n <= kConfigurations; ++n) {
        const QString path = formerFilePath(n);
        StoreFileLock lock(path);
        logInfo(QStringLiteral("TurnOldTxtFileToNewJsonFile ") + path);
        QFile file(path);
        if (!file.exists() || !file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        // Closed before the removal below, since Windows does not delete a file that is still
        // open.
        file.close();
        qCDebug(programLog) << "file get:" << bytes.size();
        // Made anew for each file, because the decoder leaves macros that the bytes do not reach
        // as they were.
        Kx810Configuration configuration;
        if (!Kx810OldConfigFile::read(bytes, &configuration)) {
            // A cut-off file (a broken download) would become an all-zero
            // configuration; the stored one stays as it is.
            qWarning() << "TurnOldTxtFileToNewJsonFile: file shorter than a record, not converted"
                       << path;
            continue;
        }
        save(n, &configuration);
        QFile::remove(path);
        ++converted;
    }
    return converted;
}

void Kx810ConfigFiles::turnNewFilesToFormer() const
{
    for (int n = 1; n <= kConfigurations; ++n) {
        Kx810Configuration configuration;
        read(n, &configuration);
        saveFormerFile(n, configuration);
    }
}

void Kx810ConfigFiles::removeFormerFiles() const
{
    for (int n = 1; n <= kConfigurations; ++n) {
        const QString path = formerFilePath(n);
        StoreFileLock lock(path);
        QFile::remove(path);
    }
}
