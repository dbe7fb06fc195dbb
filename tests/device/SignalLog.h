/*
 * Turns the signals of one DCDataHandle into a list of short texts that a test can compare, search
 * or clear. The constructor connects each signal to a lambda that formats the arguments and hands
 * the text to a shared helper, which appends it under a mutex. With the default direct connection
 * a text is stored in the thread that emits, before the emit returns, so the readers lock too and
 * work on a copy of the list.
 */
#pragma once
// Every signal of a device controller, in the order it was emitted, as short
// texts ("result 1 11 0", "warning 32", "GA 设备插入_有线kx860", ...).
#include "DCDataHandle.h"

#include <QStringList>
#include <mutex>

class SignalLog
{
public:
    // Build the log before the action under test, since earlier signals are not caught. With a
    // queued type the texts arrive only once the constructing thread runs its event loop, and the
    // argument types must be known to Qt's meta-type system.
    explicit SignalLog(DCDataHandle* c, Qt::ConnectionType type = Qt::DirectConnection)
    {
        // Captures this, and the lambdas below hold copies of add, so the log must stay at its
        // address while it is connected.
        auto add = [this](const QString& text) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_entries << text;
        };
        QObject* ctx = &m_context;
        QObject::connect(
            c, &DCDataHandle::sig_OpenDeviceResult, ctx,
            [add](bool r, int t, bool w) {
                add(QStringLiteral("result %1 %2 %3").arg(r).arg(t).arg(w));
            },
            type);
        QObject::connect(
            c, &DCDataHandle::sig_ShowWarningDialog, ctx,
            [add](int w) { add(QStringLiteral("warning %1").arg(w)); }, type);
        QObject::connect(
            c, &DCDataHandle::sig_ShowLoadingDialog, ctx, [add] { add("show"); }, type);
        QObject::connect(
            c, &DCDataHandle::sig_EndLoadingDialog, ctx, [add] { add("end"); }, type);
        QObject::connect(
            c, &DCDataHandle::sig_VersionNumber, ctx,
            [add](int v) { add(QStringLiteral("version %1").arg(v)); }, type);
        QObject::connect(
            c, &DCDataHandle::sig_SetCurrentConfigure, ctx,
            [add](int n) { add(QStringLiteral("config %1").arg(n)); }, type);
        QObject::connect(
            c, &DCDataHandle::sig_SetCurrentCpiListValueOnPage, ctx,
            [add](QList<DWORD> l) {
                QStringList s;
                for (DWORD v : l)
                    s << QString::number(v);
                // {400, 800} becomes "cpi 400,800"; an empty list leaves "cpi " with its trailing
                // space.
                add("cpi " + s.join(','));
            },
            type);
        QObject::connect(
            c, &DCDataHandle::sig_SetCurrentReportRate, ctx,
            [add](int r) { add(QStringLiteral("rate %1").arg(r)); }, type);
        // Only the light mode of zones[1] is kept: a change in another zone or field gives the
        // same text.
        QObject::connect(
            c, &DCDataHandle::sig_SetLightParameterOnPage, ctx,
            [add](LightColorParam p) { add(QStringLiteral("light %1").arg(p.zones[1].lightMode)); },
            type);
        QObject::connect(
            c, &DCDataHandle::sig_CpiListUnreadOnPage, ctx, [add] { add("unread cpi"); }, type);
        QObject::connect(
            c, &DCDataHandle::sig_ReportRateUnreadOnPage, ctx, [add] { add("unread rate"); },
            type);
        QObject::connect(
            c, &DCDataHandle::sig_LightParameterUnreadOnPage, ctx, [add] { add("unread light"); },
            type);
        // The text puts the button first, the other way round from the signal, and arg prints a
        // bool as 1 or 0: (true, 5) becomes "button 5 1".
        QObject::connect(
            c, &DCDataHandle::sig_CurrentButtonIsOriginalButton, ctx,
            [add](bool s, int b) { add(QStringLiteral("button %1 %2").arg(b).arg(s)); }, type);
        QObject::connect(
            c, &DCDataHandle::sig_TrueMouseValue, ctx,
            [add](int b, int t, int v, int m) {
                add(QStringLiteral("value %1 %2 %3 %4").arg(b).arg(t).arg(v).arg(m));
            },
            type);
        // Of the four texts only the third is logged, so two events that differ elsewhere look
        // alike here.
        QObject::connect(
            c, &DCDataHandle::sig_SendOperationEventMessageToGA, ctx,
            [add](QString, QString, QString label, QString) { add("GA " + label); }, type);
        QObject::connect(
            c, &DCDataHandle::sig_BatteryPower, ctx,
            [add](DWORD v) { add(QStringLiteral("battery %1").arg(v)); }, type);
        QObject::connect(
            c, &DCDataHandle::sig_ShowUpdateWidget, ctx,
            [add](bool a, bool b, int t, bool d) {
                add(QStringLiteral("update %1 %2 %3 %4").arg(a).arg(b).arg(t).arg(d));
            },
            type);
        QObject::connect(
            c, &DCDataHandle::sig_startCode, ctx,
            [add](bool ok) { add(QStringLiteral("startCode %1").arg(ok)); }, type);
        QObject::connect(
            c, &DCDataHandle::sig_finishCode, ctx,
            [add](bool ok) { add(QStringLiteral("finishCode %1").arg(ok)); }, type);
        QObject::connect(
            c, &DCDataHandle::sig_startTimer, ctx,
            [add](int ms) { add(QStringLiteral("startTimer %1").arg(ms)); }, type);
        QObject::connect(
            c, &DCDataHandle::sig_stopTimer, ctx, [add] { add("stopTimer"); }, type);
        QObject::connect(
            c, &DCDataHandle::sig_RemoveReloadWidget, ctx, [add] { add("removeReload"); }, type);
        QObject::connect(
            c, &DCDataHandle::sig_StartToUploadFile, ctx, [add] { add("upload"); }, type);
    }

    QStringList entries() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }
    // Entries that start with a prefix.
    QStringList matching(const QString& prefix) const
    {
        QStringList result;
        // entries() returns a copy, so the loop runs without the lock and a signal arriving
        // meanwhile is not seen.
        for (const QString& e : entries()) {
            if (e.startsWith(prefix))
                result << e;
        }
        return result;
    }
    // Compares whole texts: after "warning 32", count("warning 3") is 0 while matching("warning
    // 3") finds the entry.
    int count(const QString& entry) const { return entries().count(entry); }
    // With a queued connection, signals emitted before this call but not yet delivered still
    // appear afterwards.
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
    }

private:
    // Not recursive, so a method that holds it must not call entries(). Mutable because the const
    // readers lock it.
    mutable std::mutex m_mutex;
    QStringList m_entries;
    // The receiver of the connections. Declared last so that it is destroyed first, which cuts the
    // connections while the list and the mutex still exist.
    QObject m_context;
};
