#pragma once
#include "TLAccountManage.h"

// Records an uploaded archive as the user's stored mouse configuration
// ("LocalConfig") or macro set ("MacroConfig").
class SaveConfigInfo : public TLAccountManage
{
    Q_OBJECT
public:
    explicit SaveConfigInfo(QObject* parent = nullptr);

    // filePath: where the upload stored the archive; mouseType: the model
    // key ("" for the macro set); type: "LocalConfig" or "MacroConfig". Any
    // other type sends nothing and answers nothing.
    Q_INVOKABLE void TlSaveConfigInfoJson(const QString& filePath, const QString& mouseType,
                                          const QString& type);

signals:
    void sigSaveConfRet(int rCode, const QString& rMsg);

protected:
    void slots_onSigFinished(QNetworkReply* reply) override;
};
