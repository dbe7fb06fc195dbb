/*
 * Fetches the driver configuration and copies its members into the two settings objects. Key lists
 * and setter tables run in parallel: the key at index i is looked up in the configuration and its
 * text handed to the setter at index i. The result signal follows the storing, so a slot on it
 * already finds the new values.
 */
#include "GetDriverConf.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
constexpr int kDriverConfDefaultCode = 10;
using ButtonSetter = void (OpFunConfFile::*)(const QString&);
using PathSetter = void (OpConfPath::*)(const QString&);

// Member name and setter, in the order of the keys.
const ButtonSetter kButtonSetters[] = {
    &OpFunConfFile::SetMidKeyVal,      &OpFunConfFile::SetMidWheelVal,
    &OpFunConfFile::SetSideDownkeyVal, &OpFunConfFile::SetSideUpkeyVal,
    &OpFunConfFile::SetSideWheel,
};
// Must keep the order of pathKeys(): index 4, for example, pairs "slider_up_web_url" with
// SetSliderUpWebUrl.
const PathSetter kPathSetters[] = {
    &OpConfPath::SetMidWebUrl,
    &OpConfPath::SetMidFilePath,
    &OpConfPath::SetMidFolderPath,
    &OpConfPath::SetMidAppPath,
    &OpConfPath::SetSliderUpWebUrl,
    &OpConfPath::SetSliderUpFilePath,
    &OpConfPath::SetSliderUpFolderPath,
    &OpConfPath::SetSliderUpAppPath,
    &OpConfPath::SetSliderDownWebUrl,
    &OpConfPath::SetSliderDownFilePath,
    &OpConfPath::SetSliderDownFolderPath,
    &OpConfPath::SetSliderDownAppPath,
};
// These checks count setters only. The loops in storeConfiguration run over the key lists, so a
// new key needs its setter at the same index.
static_assert(sizeof(kButtonSetters) / sizeof(kButtonSetters[0]) == 5, "five SET keys");
static_assert(sizeof(kPathSetters) / sizeof(kPathSetters[0]) == 12, "twelve PATH keys");
} // namespace

GetDriverConf::GetDriverConf(QObject* parent) : TLAccountManage(parent) {}

const QStringList& GetDriverConf::buttonKeys()
{
    static const QStringList keys{"Mid_key", "Mid_wheel", "Side_downkey", "Side_upkey",
                                  "Side_wheel"};
    return keys;
}

const QStringList& GetDriverConf::pathKeys()
{
    static const QStringList keys{
        "mid_web_url",           "mid_file_path",           "mid_folder_path",
        "mid_app_path",          "slider_up_web_url",       "slider_up_file_path",
        "slider_up_folder_path", "slider_up_app_path",      "slider_down_web_url",
        "slider_down_file_path", "slider_down_folder_path", "slider_down_app_path"};
    return keys;
}

void GetDriverConf::TlDownConfigInfoJson()
{
    PostJson(ConfigGetEndpoint, QByteArray());
}

void GetDriverConf::slots_onSigFinished(QNetworkReply* reply)
{
    const ServiceReply result = evaluateReply(reply, kDriverConfDefaultCode);
    // A failed request returns before anything is stored, so earlier settings stay as they were.
    if (result.code != 0) {
        emit sigGetConfRet(result.code, result.msg);
        return;
    }
    // "data" holds the configuration as a JSON text of its own; anything
    // else stores every key empty.
    const QByteArray text = result.root.value(QLatin1String("data")).toString().toUtf8();
    // Text that does not parse gives an empty object.
    storeConfiguration(QJsonDocument::fromJson(text).object());
    emit sigGetConfRet(result.code, QString());
}

// Writes every key each time: one that is missing, or holds a number instead of a string, replaces
// the earlier value with an empty text.
void GetDriverConf::storeConfiguration(const QJsonObject& configuration)
{
    for (int i = 0; i < buttonKeys().size(); ++i)
        (m_buttonSettings.*kButtonSetters[i])(configuration.value(buttonKeys().at(i)).toString());
    for (int i = 0; i < pathKeys().size(); ++i)
        (m_pathSettings.*kPathSetters[i])(configuration.value(pathKeys().at(i)).toString());
}
