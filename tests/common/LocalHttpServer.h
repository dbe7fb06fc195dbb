#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <functional>
#include <memory>

class QSslCertificate;
class QSslKey;
class QTcpSocket;

// A small HTTP/1.1 server for the network tests: it listens on 127.0.0.1 on
// a port the system picks, records every request it receives and answers each
// from a script. Each test builds one, points the program's addresses at
// url() and checks what arrived.
//
// With useTls() it speaks HTTPS instead, with the certificate given.
//
// Constructing it also turns every proxy off for the process, so requests to
// it never leave the machine whatever the environment's proxy settings say.
class LocalHttpServer : public QObject
{
    Q_OBJECT
public:
    using HeaderList = QList<QPair<QByteArray, QByteArray>>;

    struct Request
    {
        QByteArray method;
        QByteArray path;    // as on the request line, query included
        HeaderList headers; // names as sent, in order
        QByteArray body;

        // The value of the first header of that name (case ignored), or a
        // null array when there is none.
        QByteArray header(const QByteArray& name) const;
        bool hasHeader(const QByteArray& name) const;
    };

    struct Response
    {
        int status = 200;
        HeaderList headers;
        QByteArray body;
        int delayMs = 0;          // wait this long before answering
        bool noAnswer = false;    // read the request, never answer, keep the line open
        bool closeAtOnce = false; // drop the connection without a word
        bool untilClose = false;  // no Content-Length: the body ends when the line closes
        int dripMs = 0;           // the head at once, then the body one byte this often
        // A body of that many bytes ('x'), made as the line takes it, so the
        // server never holds it whole; no Content-Length, ends with the line.
        qint64 streamedBytes = 0;

        static Response json(const QByteArray& body, int status = 200);
        // A JSON reply sent gzip-compressed ("Content-Encoding: gzip") whose
        // body inflates to that many MiB of zeros, from about 1 KiB a MiB.
        static Response gzipBomb(int inflatedMebibytes);
        static Response withStatus(int status, const QByteArray& body = {});
        static Response silence();
    };

    using Script = std::function<Response(const Request&)>;

    explicit LocalHttpServer(QObject* parent = nullptr);
    ~LocalHttpServer() override;

    // A gzip stream of that many MiB of zeros, built without compressing
    // them: one fully flushed deflate block of a MiB, repeated.
    static QByteArray gzipOfZeros(int mebibytes);

    // From now on every connection is TLS, the server showing this
    // certificate (and the authorities above it, if any).
    void useTls(const QSslCertificate& certificate, const QSslKey& key);

    // http://127.0.0.1:<port> (https:// with TLS)
    QUrl url() const;
    QString urlText() const { return url().toString(); }
    quint16 port() const;

    // Answers every request with the script's answer (default: 200 "{}").
    void setScript(Script script);
    // Answers every request alike.
    void answerAlways(const Response& response);
    // Answers the next requests in turn; after the last, the last again.
    void answerInTurn(const QList<Response>& responses);

    const QList<Request>& requests() const { return m_requests; }
    int requestCount() const { return m_requests.size(); }
    void clearRequests() { m_requests.clear(); }

    // Runs the event loop until `count` requests in all have arrived or
    // timeoutMs has passed; true when they arrived.
    bool waitForRequests(int count, int timeoutMs = 5000);

signals:
    void requestReceived();

private:
    struct Connection;
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const Response& response);
    void drip(QTcpSocket* socket, const QByteArray& body, int intervalMs);
    void stream(QTcpSocket* socket, qint64 bytes);

    std::unique_ptr<QTcpServer> m_server;
    Script m_script;
    QList<Request> m_requests;
    QList<Connection*> m_connections;
};
