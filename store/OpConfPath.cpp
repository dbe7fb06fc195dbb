/*
 * Keeps twelve strings in the system INI file, one key for each of three prefixes (mid, slider_up,
 * slider_down) and four target kinds (web, file, folder, app). Getters go through readFresh, which
 * opens the file again before the lookup; setters write through the same m_ini as it was last
 * opened, by the constructor or by a getter. SetDefault overwrites all twelve with empty text. Get
 * and Set of a target meet in the shared key constant.
 */
#include "OpConfPath.h"

#include "SettingsFilePaths.h"

namespace {
// Stored values are found by these exact strings, so changing one leaves what users already saved
// under the old key unread.
const QString kMidWebUrl = QStringLiteral("/PATH/mid_web_url");
const QString kMidFilePath = QStringLiteral("/PATH/mid_file_path");
const QString kMidFolderPath = QStringLiteral("/PATH/mid_folder_path");
const QString kMidAppPath = QStringLiteral("/PATH/mid_app_path");
const QString kSliderUpWebUrl = QStringLiteral("/PATH/slider_up_web_url");
const QString kSliderUpFilePath = QStringLiteral("/PATH/slider_up_file_path");
const QString kSliderUpFolderPath = QStringLiteral("/PATH/slider_up_folder_path");
const QString kSliderUpAppPath = QStringLiteral("/PATH/slider_up_app_path");
const QString kSliderDownWebUrl = QStringLiteral("/PATH/slider_down_web_url");
const QString kSliderDownFilePath = QStringLiteral("/PATH/slider_down_file_path");
const QString kSliderDownFolderPath = QStringLiteral("/PATH/slider_down_folder_path");
const QString kSliderDownAppPath = QStringLiteral("/PATH/slider_down_app_path");
} // namespace

OpConfPath::OpConfPath(QObject* parent) : QObject(parent)
{
    // Setters do not open the file themselves, so it has to be open before the first of them runs.
    m_ini.OpenIniFile(systemIniPath());
}

QString OpConfPath::readFresh(const QString& key)
{
    // Works out the path anew and changes m_ini, so a read also decides where later setters write.
    m_ini.OpenIniFile(systemIniPath());
    return m_ini.ReadIniValue(key);
}

QString OpConfPath::GetMidWebUrl()
{
    return readFresh(kMidWebUrl);
}
QString OpConfPath::GetMidFilePath()
{
    return readFresh(kMidFilePath);
}
// Pairs with SetMidFolderPath despite the spelling; both use kMidFolderPath.
QString OpConfPath::GetMidFloderPath()
{
    return readFresh(kMidFolderPath);
}
QString OpConfPath::GetMidAppPath()
{
    return readFresh(kMidAppPath);
}
QString OpConfPath::GetSliderUpWebUrl()
{
    return readFresh(kSliderUpWebUrl);
}
QString OpConfPath::GetSliderUpFilePath()
{
    return readFresh(kSliderUpFilePath);
}
QString OpConfPath::GetSliderUpFloderPath()
{
    return readFresh(kSliderUpFolderPath);
}
QString OpConfPath::GetSliderUpAppPath()
{
    return readFresh(kSliderUpAppPath);
}
QString OpConfPath::GetSliderDownWebUrl()
{
    return readFresh(kSliderDownWebUrl);
}
QString OpConfPath::GetSliderDownFilePath()
{
    return readFresh(kSliderDownFilePath);
}
QString OpConfPath::GetSliderDownFloderPath()
{
    return readFresh(kSliderDownFolderPath);
}
QString OpConfPath::GetSliderDownAppPath()
{
    return readFresh(kSliderDownAppPath);
}

void OpConfPath::SetMidWebUrl(const QString& url)
{
    // The other three mid keys keep their values: a web address followed by an app path leaves
    // both stored.
    m_ini.WriteIniValue(kMidWebUrl, url);
}
void OpConfPath::SetMidFilePath(const QString& fPath)
{
    m_ini.WriteIniValue(kMidFilePath, fPath);
}
void OpConfPath::SetMidFolderPath(const QString& path)
{
    m_ini.WriteIniValue(kMidFolderPath, path);
}
void OpConfPath::SetMidAppPath(const QString& app_path)
{
    m_ini.WriteIniValue(kMidAppPath, app_path);
}
void OpConfPath::SetSliderUpWebUrl(const QString& url)
{
    m_ini.WriteIniValue(kSliderUpWebUrl, url);
}
void OpConfPath::SetSliderUpFilePath(const QString& fPath)
{
    m_ini.WriteIniValue(kSliderUpFilePath, fPath);
}
void OpConfPath::SetSliderUpFolderPath(const QString& path)
{
    m_ini.WriteIniValue(kSliderUpFolderPath, path);
}
void OpConfPath::SetSliderUpAppPath(const QString& app_path)
{
    m_ini.WriteIniValue(kSliderUpAppPath, app_path);
}
void OpConfPath::SetSliderDownWebUrl(const QString& url)
{
    m_ini.WriteIniValue(kSliderDownWebUrl, url);
}
void OpConfPath::SetSliderDownFilePath(const QString& fPath)
{
    m_ini.WriteIniValue(kSliderDownFilePath, fPath);
}
void OpConfPath::SetSliderDownFolderPath(const QString& path)
{
    m_ini.WriteIniValue(kSliderDownFolderPath, path);
}
void OpConfPath::SetSliderDownAppPath(const QString& app_path)
{
    m_ini.WriteIniValue(kSliderDownAppPath, app_path);
}

void OpConfPath::SetDefault()
{
    // A key constant added above needs a place in this list, or its value would survive a reset.
    for (const QString& key :
         {kMidWebUrl, kMidFilePath, kMidFolderPath, kMidAppPath, kSliderUpWebUrl, kSliderUpFilePath,
          kSliderUpFolderPath, kSliderUpAppPath, kSliderDownWebUrl, kSliderDownFilePath,
          kSliderDownFolderPath, kSliderDownAppPath})
        m_ini.WriteIniValue(key, QString());
}
