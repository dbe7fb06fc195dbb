#pragma once
#include "OperateToken.h"

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

class QIODevice;
class QNetworkReply;
class QNetworkRequest;

// The base of every request to the account and driver web service. Each
// request object owns its HTTP client, so a reply only ever reaches the
// object that sent it; the subclasses build bodies and read reply fields,
// while the endpoints, headers, upload layout and reply rules live here.
//
// The service's base address comes from ServiceAddresses; when it is not set,
// or not an allowed address, nothing is sent and the request finishes at once
// with the network-error code (-1) and the message
// ServiceAddresses::notSetUpMessage(), which the windows show as warning 56.
class TLAccountManage : public QObject
{
    Q_OBJECT
public:
    // The index of every endpoint; EndpointUrl appends its path to the base.
    enum Endpoint
    {
        LoginEndpoint = 0,
        RegisterEndpoint = 1,
        UpdatePasswordEndpoint = 2,
        FindPasswordEndpoint = 3,
        ValidatePasswordEndpoint = 4,
        NewPasswordEndpoint = 5,
        UploadEndpoint = 6,
        MacroConfigSaveEndpoint = 7,
        ConfigSaveEndpoint = 8,
        ConfigGetEndpoint = 9,
        MacroConfigGetEndpoint = 10,
        VersionEndpoint = 11,
    };

    explicit TLAccountManage(QObject* parent = nullptr);

    static QString endpointPath(int index);
    QString EndpointUrl(int index) const;

    // Posts the body as JSON with the stored token; the reply arrives
    // through sigFinished. Returns the reply (already finishing with an error
    // when the address is refused).
    QNetworkReply* PostJson(int index, const QByteArray& body);
    QNetworkReply* PostJson(int index, const QJsonObject& body);

    // One multipart upload of an archive that is open for reading. The file
    // must stay open until the reply has finished; the multipart body goes
    // with the reply.
    QNetworkReply* UploadLocalFileZip(QIODevice* file);
    QNetworkReply* UploadMacroFilesZip(QIODevice* file);

    // The account group of this program's users, sent with login and registration.
    static QString userGroup() { return QStringLiteral("iron_mantis"); }

    // The texts of the two failure results, before translation.
    static const char* networkErrorText() { return "Network Error, please try again later"; }
    static const char* serverErrorText() { return "Server error, please try again later"; }

signals:
    void sigFinished(QNetworkReply* reply);

protected:
    // What a reply of the service says, by the rule every request shares.
    struct ServiceReply
    {
        int code = -1;
        QString msg;
        QJsonObject root;
        QJsonObject data;
        bool failedInTransfer = true; // no body was read: network or HTTP failure
    };

    // Evaluates the envelope of a finished reply: a request never sent (no
    // usable address) gives -1 with ServiceAddresses::notSetUpMessage(); a
    // reply that failed, did not
    // have status 200 or was too large gives -1 with the network text, a body
    // that is not a JSON object -1 with the server text; otherwise "code"
    // (defaultCode when it is missing or not a whole number), "msg" and
    // "data". The reply is released afterwards (deferred), so the caller may
    // still read it until control returns to the event loop.
    ServiceReply evaluateReply(QNetworkReply* reply, int defaultCode,
                               const char* networkText = networkErrorText());

    // The network-error result's text, translated.
    QString networkFailureText() const { return translated(networkErrorText()); }

    // The subclass's reply handler; sigFinished is connected to it.
    virtual void slots_onSigFinished(QNetworkReply* reply) = 0;

    // The token every request carries, read afresh for each request ("NULL"
    // when none is stored).
    QString currentToken() const;

private:
    QNetworkRequest serviceRequest(int index) const;
    QNetworkReply* uploadZip(QIODevice* file, const QString& fileName);
    QNetworkReply* refuse(QNetworkAccessManager::Operation operation,
                          const QNetworkRequest& request);
    QNetworkReply* watch(QNetworkReply* reply);
    QString translated(const char* text) const;
    // The network access manager, made on first use.
    QNetworkAccessManager* manager();

    QNetworkAccessManager* m_manager = nullptr;
};
