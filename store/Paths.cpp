/*
 * Turns a mouse type and a configuration number into paths below the application directory. Most
 * of them start from modelFolder, which puts the name from MouseTypeName under
 * ConfigFiles/MouseFile, so types that share a name share their files. Several functions also
 * create the folder they name, so that a caller can write there at once, but none creates the file
 * itself. Others just build the text.
 */
#include "Paths.h"

#include "ProgramLog.h"

#include <QDebug>
#include <QDir>
#include <QHash>

namespace {
// Model keys by mouse type; every type without a row is filed as "kx810".
const QHash<int, QString>& modelKeys()
{
    // Types 15 and 16 have no row, so they share the "kx810" folder although familyKeys gives type
    // 16 the pictures of "kx520".
    static const QHash<int, QString> keys = {
        {2, "kx520"},  {4, "kx410"},    {5, "kx520s"},  {6, "kx410s"}, {7, "kx560c"},
        {8, "kx560q"}, {9, "kx860c"},   {10, "kx860q"}, {11, "kx860"}, {12, "kx560"},
        {13, "kx530"}, {14, "kx860eu"}, {18, "kw640"},
    };
    return keys;
}

// Types whose pictures are those of another model.
const QHash<int, QString>& familyKeys()
{
    static const QHash<int, QString> keys = {{14, "kx860"}, {15, "kx810"}, {16, "kx520"}};
    return keys;
}

void createFolderIfMissing(const QString& folder)
{
    QDir dir(folder);
    // mkpath on "." creates the folder itself together with any missing parents.
    if (!dir.exists())
        dir.mkpath(QStringLiteral("."));
}

QString modelFolder(int mouseType)
{
    return QStringLiteral("%1/%2/%3").arg(ConfigFilesDir(), "MouseFile", MouseTypeName(mouseType));
}
} // namespace

QString ConfigFilesDir()
{
    return AppDirPath() + "/ConfigFiles";
}

QString MouseTypeName(int mouseType)
{
    return modelKeys().value(mouseType, QStringLiteral("kx810"));
}

QString MouseFamilyName(int mouseType)
{
    // Type 14 gives "kx860" here but "kx860eu" from MouseTypeName; type 5 has no family row and
    // gives its own name, "kx520s", in both.
    return familyKeys().value(mouseType, MouseTypeName(mouseType));
}

QString currentConfigJsonFilePath(int mouseType, int configNumber)
{
    // For type 11, configuration 3 lies in MouseFile/kx860/AFile/ConfigJsonFile/Config3.json and
    // configuration 0 in MouseFile/kx860/OriginalFile/Config0.json, so the factory file stays out
    // of the user's AFile tree.
    const QString folder = QStringLiteral("%1/%2").arg(
        modelFolder(mouseType), configNumber != 0 ? QStringLiteral("AFile/ConfigJsonFile")
                                                  : QStringLiteral("OriginalFile"));
    createFolderIfMissing(folder);
    // Each further arg call fills the lowest marker still left, so the number must come before the
    // extension.
    const QString path =
        QStringLiteral("%1/%2%3%4").arg(folder, "Config").arg(configNumber).arg(".json");
    qCDebug(programLog) << "currentConfigJsonFilePath" << path;
    return path;
}

QString currentConfigMouseLocalFilePath(int mouseType)
{
    // Names the parent of the user's configurations, CPI settings and pictures, without creating
    // it.
    const QString path = QStringLiteral("%1/%2").arg(modelFolder(mouseType), "AFile");
    qCDebug(programLog) << "currentConfigMouseLocalFilePath " << path;
    return path;
}

QString CpiSettingJsonPath(int mouseType, int configNumber)
{
    const QString folder = QStringLiteral("%1/%2/%3")
                               .arg(modelFolder(mouseType), "AFile/CPIUIInterfaceFile")
                               .arg(configNumber);
    createFolderIfMissing(folder);
    return folder + "/CpiSetting.json";
}

QString currentPicturePath(int mouseType, const QString& configNumber)
{
    // The configuration number is text here and becomes a folder name as it stands.
    const QString folder =
        QStringLiteral("%1/%2/%3").arg(modelFolder(mouseType), "AFile/PictureFile", configNumber);
    QDir().mkpath(folder); // creating an existing folder is a no-op
    qCDebug(programLog) << "currentPicturePath" << folder;
    return QStringLiteral("%1/%2").arg(folder, "drawImage.BMP");
}

QString currentDefaultPicturePath(int mouseType)
{
    // The fallback picture lies under RecoverFile, outside the model's own folder, and is looked
    // up without creating anything.
    const QString path = QStringLiteral("%1/%2/%3/%4/%5")
                             .arg(ConfigFilesDir(), "RecoverFile", "PictureFile",
                                  MouseTypeName(mouseType), "drawImage.BMP");
    qCDebug(programLog) << "currentDefaultPicturePath" << path;
    return path;
}

QString MacroFilesDir()
{
    const QString folder = ConfigFilesDir() + "/MacroFiles";
    createFolderIfMissing(folder);
    return folder;
}

QString PlayerCustomDir()
{
    // Creating this folder creates MacroFiles too, so MacroFilesDir need not be called first.
    const QString folder = ConfigFilesDir() + "/MacroFiles/PlayerCustom";
    createFolderIfMissing(folder);
    return folder;
}

QString UpdaterProgramName()
{
    return QStringLiteral("TalvoUpdataOnce.exe");
}

QString TranslateJsonPath()
{
    return ReadOnlyDataPath() + "/Language/translate.json";
}

QString currentFirmWareDate(int mouseType)
{
    // For type 9 this gives Update/Clouds/kx860c/versiondate.txt.
    const QString path =
        QStringLiteral("%1/%2/%3/%4")
            .arg(AppDirPath(), "Update/Clouds", MouseTypeName(mouseType), "versiondate.txt");
    qCDebug(programLog) << "currentFirmWareDate" << path;
    return path;
}
