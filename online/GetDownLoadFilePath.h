#pragma once
#include "TLAccountManage.h"

// Asks where the user's stored archive can be downloaded: the mouse
// configuration of a model, or (with an empty model key) the macro set. The
// address works without a token, so neither it nor the reply is ever written
// to the log.
class GetDownLoadFilePath : public TLAccountManage
{
    Q_OBJECT
public:
    explicit GetDownLoadFilePath(QObject* parent = nullptr);

    Q_INVOKABLE void TlDownLoadFilePathJson(const QString& mouseType);

signals:
    // rConfigType: the kind of the stored archive ("macro" for the macro
    // set), from the top level of the reply; path: its download address,
    // empty when nothing is stored.
    void sig_DownLoadFilePathRet(int rCode, const QString& rConfigType, const QString& rMsg,
                                 const QString& path);

protected:
    void slots_onSigFinished(QNetworkReply* reply) override;
};
