#pragma once
#include "OpConfPath.h"
#include "OpFunConfFile.h"
#include "TLAccountManage.h"

// Fetches the program-side button settings of the driver configuration into
// system.ini (sections SET and PATH). The stored values are only kept: no
// path or address among them is ever started or opened by the program.
class GetDriverConf : public TLAccountManage
{
    Q_OBJECT
public:
    explicit GetDriverConf(QObject* parent = nullptr);

    // Posts an empty body.
    Q_INVOKABLE void TlDownConfigInfoJson();

    // The seventeen members of the configuration, each stored under the key
    // of the same name: five in SET, twelve in PATH.
    static const QStringList& buttonKeys();
    static const QStringList& pathKeys();

signals:
    void sigGetConfRet(int rCode, const QString& rMsg);

protected:
    void slots_onSigFinished(QNetworkReply* reply) override;

private:
    void storeConfiguration(const QJsonObject& configuration);

    OpFunConfFile m_buttonSettings;
    OpConfPath m_pathSettings;
};
