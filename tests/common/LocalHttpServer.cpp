/*
 * Serves scripted HTTP or HTTPS answers on a loopback port. Each accepted socket gets a Connection
 * whose buffer collects bytes until a whole request is in; the request is then recorded in
 * m_requests and passed to m_script, and the Response it returns is sent at once, after a delay,
 * in pieces or not at all. All of this runs from the event loop of the server's thread, so a
 * waiting test must keep that loop turning, as waitForRequests() does. Call useTls() before taking
 * url() and before clients connect, because both look at the certificate at that moment.
 */
#include "LocalHttpServer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <zlib.h>

// Bytes received but not yet used up by a request; the buffer may hold part of a request or
// several in a row.
struct LocalHttpServer::Connection
{
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
};

namespace {
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Decodes a complete chunked body starting at `from`; returns the number of
// bytes it took, or -1 when it is not complete yet.
qsizetype decodeChunked(const QByteArray& data, qsizetype from, QByteArray* body)
{
    qsizetype pos = from;
    // Decoding restarts from the first chunk on each call, so whatever an earlier incomplete try
    // left in the body is dropped.
    body->clear();
    for (;;) {
        const qsizetype lineEnd = data.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return -1;
        bool ok = false;
        // The size is hexadecimal and an extension after ';' is ignored: "1a;x=y" gives 26.
        const qsizetype size =
            data.mid(pos, lineEnd - pos).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok)
            return -1;
        pos = lineEnd + 2;
        // A zero size marks the last chunk. For "4", "Wiki", "0" and an empty line, each ended by
        // CRLF, the parts take 3 + 6 + 3 + 2 bytes and 14 is returned.
        if (size == 0) {
            const qsizetype end = data.indexOf("\r\n", pos);
            return end < 0 ? -1 : end + 2 - from;
        }
        // The chunk counts only when its data and the CRLF behind it have both arrived.
        if (data.size() < pos + size + 2)
            return -1;
        body->append(data.mid(pos, size));
        pos += size + 2;
    }
}
} // namespace

QByteArray LocalHttpServer::Request::header(const QByteArray& name) const
{
    // Header names compare without regard to case, and the first match wins when a name is
    // repeated.
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

bool LocalHttpServer::Request::hasHeader(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

LocalHttpServer::Response LocalHttpServer::Response::json(const QByteArray& body, int status)
{
    Response r;
    r.status = status;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    r.body = body;
    return r;
}

LocalHttpServer::Response LocalHttpServer::Response::gzipBomb(int inflatedMebibytes)
{
    Response r = json(gzipOfZeros(inflatedMebibytes));
    r.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
    return r;
}

// Compresses a single MiB of zeros and repeats the result, so a very large inflated size needs
// neither the memory nor the time of compressing it all.
QByteArray LocalHttpServer::gzipOfZeros(int mebibytes)
{
    const QByteArray mebibyte(1024 * 1024, '\0');
    // After a full flush the compressor starts afresh, so every further MiB
    // of zeros compresses to the same bytes, aligned to a byte.
    z_stream stream{};
    // Negative window bits select raw deflate, because the gzip header and trailer are written by
    // hand below.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray block(mebibyte.size(), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(mebibyte.constData()));
    stream.avail_in = uInt(mebibyte.size());
    stream.next_out = reinterpret_cast<Bytef*>(block.data());
    stream.avail_out = uInt(block.size());
    // A flush, unlike Z_FINISH, does not mark the block as the last one, so copies of it can
    // follow each other.
    deflate(&stream, Z_FULL_FLUSH);
    block.resize(int(stream.total_out));
    deflateEnd(&stream);

    const uLong mebibyteCrc = crc32(0, reinterpret_cast<const Bytef*>(mebibyte.constData()),
                                    uInt(mebibyte.size()));
    uLong crc = crc32(0, nullptr, 0);
    // The length is given because the header contains zero bytes, at which a plain C string would
    // end.
    QByteArray gzip("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    gzip.reserve(10 + block.size() * mebibytes + 10);
    for (int i = 0; i < mebibytes; ++i) {
        gzip += block;
        // Works out the checksum of the joined data from the two checksums and the second length,
        // without reading the zeros again.
        crc = crc32_combine(crc, mebibyteCrc, mebibyte.size());
    }
    gzip += QByteArray("\x03\x00", 2); // the last block: empty, fixed codes
    const quint64 size = quint64(mebibytes) * quint64(mebibyte.size());
    // The trailer is the CRC-32 and then the inflated size modulo 2^32, both lowest byte first: 3
    // MiB is 0x00300000 and is written as 00 00 30 00.
    for (int i = 0; i < 4; ++i)
        gzip += char((crc >> (8 * i)) & 0xff);
    for (int i = 0; i < 4; ++i)
        gzip += char((size >> (8 * i)) & 0xff);
    return gzip;
}

LocalHttpServer::Response LocalHttpServer::Response::withStatus(int status, const QByteArray& body)
{
    Response r;
    r.status = status;
    r.body = body;
    return r;
}

// The request is still recorded, but nothing is written and the connection stays open, which lets
// a client run into its own time-out.
LocalHttpServer::Response LocalHttpServer::Response::silence()
{
    Response r;
    r.noAnswer = true;
    return r;
}

namespace {
// Listens like any TCP server; once it holds a certificate, each connection
// is a TLS socket that starts the server's side of the handshake at once.
class LocalListener : public QTcpServer
{
public:
    QSslCertificate certificate;
    QSslKey key;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // Checked for each connection, so a certificate set later affects only the connections
        // accepted after that.
        if (certificate.isNull()) {
            QTcpServer::incomingConnection(descriptor);
            return;
        }
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(certificate);
        socket->setPrivateKey(key);
        // Without this call nextPendingConnection() would not return the socket, as the base class
        // does not see sockets made here.
        addPendingConnection(socket);
        socket->startServerEncryption();
    }
};
} // namespace

LocalHttpServer::LocalHttpServer(QObject* parent)
    : QObject(parent), m_server(std::make_unique<LocalListener>())
{
    // Both settings apply to the whole application: a configured proxy would otherwise get between
    // the client under test and this server.
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    // Gives requests an answer even when a test sets no script.
    answerAlways(Response::json("{}"));
    connect(m_server.get(), &QTcpServer::newConnection, this, &LocalHttpServer::onNewConnection);
    // Port 0 lets the system pick a free port, so tests running side by side do not collide;
    // port() reports the one chosen.
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qFatal("the local test server cannot listen: %s", qPrintable(m_server->errorString()));
}

LocalHttpServer::~LocalHttpServer()
{
    // Connection records stay in the list after their sockets close and are freed only here. The
    // sockets are children of this object and are deleted by QObject's destructor.
    for (Connection* c : m_connections) {
        if (c->socket)
            c->socket->abort();
        delete c;
    }
}

void LocalHttpServer::useTls(const QSslCertificate& certificate, const QSslKey& key)
{
    // The cast holds because the constructor puts a LocalListener into m_server.
    auto* listener = static_cast<LocalListener*>(m_server.get());
    listener->certificate = certificate;
    listener->key = key;
}

QUrl LocalHttpServer::url() const
{
    const bool tls = !static_cast<const LocalListener*>(m_server.get())->certificate.isNull();
    return QUrl(QStringLiteral("%1://127.0.0.1:%2")
                    .arg(tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(port()));
}

quint16 LocalHttpServer::port() const
{
    return m_server->serverPort();
}

void LocalHttpServer::setScript(Script script)
{
    m_script = std::move(script);
}

void LocalHttpServer::answerAlways(const Response& response)
{
    m_script = [response](const Request&) { return response; };
}

void LocalHttpServer::answerInTurn(const QList<Response>& responses)
{
    // Shared through a pointer because the lambda is const and copies of the script must advance
    // the same counter.
    auto next = std::make_shared<int>(0);
    m_script = [responses, next](const Request&) {
        // The last response repeats: with A and B, three requests get A, B, B. An empty list gives
        // -1, which selects the "{}" answer below.
        const int i = qMin(*next, int(responses.size()) - 1);
        ++*next;
        return i < 0 ? Response::json("{}") : responses.at(i);
    };
}

bool LocalHttpServer::waitForRequests(int count, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The count is compared with the total in m_requests, so requests that came before the call
    // count too.
    while (m_requests.size() < count && clock.elapsed() < timeoutMs) {
        QEventLoop loop;
        // Ends the inner loop after 20 ms even when no request comes, so that the time-out above
        // is looked at again.
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        connect(this, &LocalHttpServer::requestReceived, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return m_requests.size() >= count;
}

void LocalHttpServer::onNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto* c = new Connection{socket, {}};
        m_connections.append(c);
        // Takes the socket over from the listener, which would otherwise delete it as its own
        // child.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    }
}

void LocalHttpServer::onReadyRead(QTcpSocket* socket)
{
    Connection* c = nullptr;
    for (Connection* candidate : m_connections)
        if (candidate->socket == socket)
            c = candidate;
    if (!c)
        return;
    c->buffer.append(socket->readAll());

    // One read may complete several requests, so the loop goes on until the buffer holds no
    // complete one.
    for (;;) {
        const qsizetype headEnd = c->buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QList<QByteArray> lines = c->buffer.left(headEnd).split('\n');
        Request request;
        // "GET /a HTTP/1.1" gives the method GET and the path /a; value() gives an empty string
        // for a missing part.
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            // Lines without a colon, or with nothing before it, are skipped.
            if (colon > 0)
                request.headers.append(
                    qMakePair(line.left(colon).trimmed(), line.mid(colon + 1).trimmed()));
        }
        const qsizetype bodyStart = headEnd + 4;
        qsizetype consumed = 0;
        if (request.header("Transfer-Encoding").toLower().contains("chunked")) {
            const qsizetype taken = decodeChunked(c->buffer, bodyStart, &request.body);
            // Returning leaves the buffer untouched, so the whole request is parsed again when
            // more bytes arrive.
            if (taken < 0)
                return;
            consumed = bodyStart + taken;
        } else {
            // A missing header converts to 0, so such a request has no body.
            const qsizetype length = request.header("Content-Length").toLongLong();
            if (c->buffer.size() < bodyStart + length)
                return;
            request.body = c->buffer.mid(bodyStart, length);
            consumed = bodyStart + length;
        }
        // Removes exactly this request and keeps the start of the next. With the head ending at 50
        // and a 10-byte body, bodyStart is 54 and 64 bytes go.
        c->buffer.remove(0, consumed);

        m_requests.append(request);
        const Response response = m_script(request);
        // Emitted after the request is recorded but before it is answered, so a waiting test may
        // wake before the client has its reply.
        emit requestReceived();
        if (response.noAnswer)
            continue;
        if (response.closeAtOnce) {
            socket->abort();
            return;
        }
        if (response.delayMs > 0) {
            // The client may be gone when the delay ends, so the socket is checked again before
            // the answer is written.
            QPointer<QTcpSocket> guarded(socket);
            QTimer::singleShot(response.delayMs, this, [this, guarded, response] {
                if (guarded)
                    answer(guarded, response);
            });
        } else {
            answer(socket, response);
        }
    }
}

void LocalHttpServer::answer(QTcpSocket* socket, const Response& response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reasonPhrase(response.status) + "\r\n";
    // A Content-Length set by the script is sent as it stands, even if it differs from the body's
    // size.
    bool hasLength = false;
    for (const auto& h : response.headers) {
        head += h.first + ": " + h.second + "\r\n";
        hasLength = hasLength || h.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
    }
    // Without a length the client takes the end of the connection as the end of the body.
    if (response.untilClose || response.streamedBytes > 0)
        head += "Connection: close\r\n";
    else if (!hasLength)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "\r\n";
    if (response.dripMs > 0) {
        socket->write(head);
        drip(socket, response.body, response.dripMs);
        return;
    }
    if (response.streamedBytes > 0) {
        socket->write(head);
        stream(socket, response.streamedBytes);
        return;
    }
    socket->write(head + response.body);
    // disconnectFromHost() closes only after the queued bytes are written; abort() would throw
    // them away.
    if (response.untilClose)
        socket->disconnectFromHost();
}

void LocalHttpServer::stream(QTcpSocket* socket, qint64 bytes)
{
    // One chunk a millisecond at most, about 64 MB/s: a fast link, paced so
    // that this server, which shares the test's thread with the client's
    // reply handling, does not hold that thread while the client's network
    // thread takes in the loopback's gigabytes unseen.
    static constexpr qint64 kChunk = 64 * 1024;
    static constexpr int kChunkIntervalMs = 1;
    const QByteArray chunk(int(kChunk), 'x');
    auto left = std::make_shared<qint64>(bytes);
    // As a child of the socket the timer is deleted with it, so no tick outlives the connection.
    auto* pace = new QTimer(socket);
    QPointer<QTcpSocket> guarded(socket);
    connect(pace, &QTimer::timeout, socket, [guarded, pace, chunk, left] {
        if (!guarded)
            return;
        // New data is added only while less than 256 KiB waits to be sent, which bounds memory
        // when the client reads slowly. A total of 100000 bytes goes out as 65536 and then 34464.
        if (*left > 0 && guarded->bytesToWrite() < 4 * kChunk) {
            const qint64 n = qMin(*left, kChunk);
            guarded->write(chunk.constData(), n);
            *left -= n;
        }
        if (*left == 0) {
            pace->stop();
            if (guarded->state() == QAbstractSocket::ConnectedState)
                guarded->disconnectFromHost(); // once what is queued has gone
        }
    });
    pace->start(kChunkIntervalMs);
}

// Sends one byte per interval, the first after one interval: three bytes at 50 ms take about 150
// ms, and the fourth tick stops the timer.
void LocalHttpServer::drip(QTcpSocket* socket, const QByteArray& body, int intervalMs)
{
    auto* timer = new QTimer(socket);
    auto sent = std::make_shared<int>(0);
    QPointer<QTcpSocket> guarded(socket);
    connect(timer, &QTimer::timeout, timer, [guarded, timer, body, sent] {
        if (!guarded || *sent >= body.size()) {
            timer->stop();
            return;
        }
        guarded->write(body.mid((*sent)++, 1));
    });
    timer->start(intervalMs);
}
