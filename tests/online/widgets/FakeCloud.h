#pragma once
// A web service of our own on the local server, enough for the cloud page:
// it keeps every uploaded archive, records what the page saved, answers the
// path requests with download addresses on the same server and serves the
// stored archives. A test may answer any endpoint otherwise.
#include "LocalHttpServer.h"
#include "TLAccountManage.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <optional>

class FakeCloud
{
public:
    using Answer =
        std::function<std::optional<LocalHttpServer::Response>(const LocalHttpServer::Request&)>;

    explicit FakeCloud(LocalHttpServer& server) : m_server(server)
    {
        server.setScript(
            [this](const LocalHttpServer::Request& request) { return answer(request); });
    }

    // Answers requests to an endpoint by the function while it returns a
    // response; the normal answer otherwise.
    void override(int endpoint, Answer answer) { m_overrides[endpoint] = std::move(answer); }
    void clearOverrides() { m_overrides.clear(); }

    // What was stored under each upload file name ("LocalFile.zip", ...).
    QHash<QString, QByteArray> uploads;
    // Recorded archives: configType "" for macros, else the model key.
    QHash<QString, QString> saved;
    // Served download bodies by path ("/files/LocalFile.zip").
    QHash<QString, QByteArray> files;

    static QByteArray json(const QJsonObject& object)
    {
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }
    static LocalHttpServer::Response reply(int code, const QJsonObject& data = {},
                                           const QJsonObject& top = {})
    {
        QJsonObject root = top;
        root.insert(QStringLiteral("code"), code);
        root.insert(QStringLiteral("msg"), QStringLiteral("message %1").arg(code));
        root.insert(QStringLiteral("data"), data);
        return LocalHttpServer::Response::json(json(root));
    }

    QString addressOf(const QString& path) const { return m_server.urlText() + path; }

private:
    static bool is(const LocalHttpServer::Request& request, int endpoint)
    {
        return request.path == TLAccountManage::endpointPath(endpoint).toLatin1();
    }

    LocalHttpServer::Response answer(const LocalHttpServer::Request& request)
    {
        for (auto it = m_overrides.begin(); it != m_overrides.end(); ++it) {
            if (is(request, it.key())) {
                if (auto response = it.value()(request))
                    return *response;
            }
        }
        if (request.method == "GET") {
            const QString path = QString::fromLatin1(request.path);
            if (!files.contains(path))
                return LocalHttpServer::Response::withStatus(404);
            LocalHttpServer::Response response;
            response.body = files.value(path);
            return response;
        }
        if (is(request, TLAccountManage::UploadEndpoint))
            return storeUpload(request);
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        if (is(request, TLAccountManage::ConfigSaveEndpoint) ||
            is(request, TLAccountManage::MacroConfigSaveEndpoint)) {
            saved.insert(body.value(QStringLiteral("configType")).toString(),
                         body.value(QStringLiteral("filePath")).toString());
            return reply(0);
        }
        if (is(request, TLAccountManage::MacroConfigGetEndpoint))
            return pathAnswer(saved.value(QString()), QStringLiteral("macro"));
        if (is(request, TLAccountManage::ConfigGetEndpoint)) {
            const QString model = body.value(QStringLiteral("configType")).toString();
            return pathAnswer(saved.value(model), model);
        }
        return reply(-2);
    }

    LocalHttpServer::Response pathAnswer(const QString& stored, const QString& type)
    {
        return reply(
            0, {{QStringLiteral("filePath"), stored.isEmpty() ? QString() : addressOf(stored)}},
            {{QStringLiteral("configType"), type}});
    }

    // The one part of the multipart body: its file name and its bytes.
    LocalHttpServer::Response storeUpload(const LocalHttpServer::Request& request)
    {
        const QByteArray type = request.header("Content-Type");
        const QByteArray boundary = "--" + type.mid(type.indexOf("boundary=") + 9);
        const QByteArray& body = request.body;
        const int nameAt = body.indexOf("filename=\"") + 10;
        const QString name =
            QString::fromUtf8(body.mid(nameAt, body.indexOf('"', nameAt) - nameAt));
        const int start = body.indexOf("\r\n\r\n") + 4;
        const int end = body.indexOf("\r\n" + boundary, start);
        uploads.insert(name, body.mid(start, end - start));
        const QString path = QStringLiteral("/files/") + name;
        files.insert(path, uploads.value(name));
        return reply(0, {{QStringLiteral("filePath"), path}});
    }

    LocalHttpServer& m_server;
    QHash<int, Answer> m_overrides;
};
