/*
 * Formats HID events as text lines and appends them to the trace file while one is set. The path
 * sits in one shared state behind a mutex: setFile() fills it, or else the first isOn() or
 * record() takes it from the environment. record() stamps, formats and writes an event under that
 * mutex, so lines from several threads do not mix.
 */
#include "HidTrace.h"

#include "DeviceClock.h"

#include <QElapsedTimer>
#include <QFile>
#include <mutex>

namespace {
// Started while static objects are built, so at program start.
const QElapsedTimer& programTimer()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}
// Without this the timer would start at the first traced event, and that line would read about 0
// ms.
const QElapsedTimer& startTimerEarly = programTimer();

struct TraceState
{
    // Guards both fields below; configureFromEnvironment() relies on its caller holding it.
    std::mutex mutex;
    bool configured = false;
    QString path;
};

TraceState& traceState()
{
    static TraceState s;
    return s;
}

// Reads QZR07_HID_TRACE once, unless a test chose the file already.
void configureFromEnvironment(TraceState& s)
{
    if (s.configured)
        return;
    s.configured = true;
    s.path = qEnvironmentVariable("QZR07_HID_TRACE");
}

qint64 traceNowMs()
{
    return DeviceClock::isVirtual() ? deviceNowMs() : programTimer().elapsed();
}

QString hex4(USHORT value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}
} // namespace

void HidTrace::setFile(const QString& path)
{
    TraceState& s = traceState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Counts as configured even with an empty path, so the environment is not read later and
    // tracing stays off.
    s.configured = true;
    s.path = path;
}

bool HidTrace::isOn()
{
    TraceState& s = traceState();
    std::lock_guard<std::mutex> lock(s.mutex);
    configureFromEnvironment(s);
    return !s.path.isEmpty();
}

QString HidTrace::formatLine(qint64 ms, HidTraceDirection direction, USHORT vendorId,
                             USHORT productId, const QString& kind, bool ok,
                             const QByteArray& bytes)
{
    // Time 12, ids 0x3F7C and 0x4130, kind out and bytes 01 FF give "12 > 3f7c:4130 out 01ff"; a
    // failed event has "out!" instead.
    QString line =
        QStringLiteral("%1 %2 %3:%4 %5%6")
            .arg(ms)
            .arg(direction == HidTraceDirection::HostToDevice ? QStringLiteral(">")
                                                              : QStringLiteral("<"))
            .arg(hex4(vendorId), hex4(productId), kind, ok ? QString() : QStringLiteral("!"));
    if (!bytes.isEmpty())
        line += QLatin1Char(' ') + QString::fromLatin1(bytes.toHex());
    return line;
}

void HidTrace::record(HidTraceDirection direction, USHORT vendorId, USHORT productId,
                      const char* kind, bool ok, const BYTE* data, int length)
{
    TraceState& s = traceState();
    std::lock_guard<std::mutex> lock(s.mutex);
    configureFromEnvironment(s);
    if (s.path.isEmpty())
        return;
    const QByteArray bytes = (data && length > 0)
                                 ? QByteArray(reinterpret_cast<const char*>(data), length)
                                 : QByteArray();
    const QString line = formatLine(traceNowMs(), direction, vendorId, productId,
                                    QString::fromLatin1(kind), ok, bytes);
    // Opened for each event and closed on return, so earlier lines are not held back in a buffer.
    QFile file(s.path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line.toLatin1() + '\n');
}
