// A recording on a private X server: xdotool types keys with pauses into the
// macro page, which records them with its own monotonic clock. The file
// holds the codes the X server's keycodes and keysyms stand for, and the
// pauses within what one busy machine may add to them.
#include "MacroPageFixture.h"
#include "XServerSession.h"

#include <QtTest>

namespace {
struct Expected
{
    int code;
    int state;
    int delayMs; // the pause typed after the event
};

// How late the page may handle an event: each event is timed when the page
// handles it, after the server sent it, so a gap comes out short by the
// lateness of its first event and long by that of its second. On a busy
// machine or in a sanitizer build an event may be handled 100 ms late or
// more, longer than the short pauses themselves.
constexpr int kLateMs = 250;

bool delayFitsPause(int delayMs, int pauseMs)
{
    return delayMs >= 0 && delayMs >= pauseMs - kLateMs && delayMs <= pauseMs + kLateMs;
}
} // namespace

class TstMacroRecordingX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QZR07_REQUIRE_X_SERVER(); }

    void typedKeysAndPausesReachTheFile()
    {
        MacroPageFixture f(MacroPageFixture::Clock::Monotonic);
        const QString path = f.selectNewMacro();
        QVERIFY2(XServerSession::focus(f.page.get()), "the page did not get the keyboard focus");
        f.click("StartRecordButton");
        QVERIFY(f.page->isRecording());
        QVERIFY(f.page->hasFocus());
        const QString failure = XServerSession::current()->xdotool(
            {"keydown", "a",       "sleep",   "0.15",    "keyup", "a",     "sleep",
             "0.3",     "keydown", "Shift_L", "keydown", "b",     "sleep", "0.05",
             "keyup",   "b",       "keyup",   "Shift_L", "sleep", "0.05",  "keydown",
             "Tab",     "keyup",   "Tab",     "keydown", "105",   "keyup", "105"});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QTRY_COMPARE(f.eventList()->count(), 19); // 10 events and the 9 delays between them
        f.click("StartRecordButton");

        const QList<Expected> expected{{65, 0, 150}, {65, 1, 300}, {160, 0, 0}, {66, 0, 50},
                                       {66, 1, 0},   {160, 1, 50}, {9, 0, 0},   {9, 1, 0},
                                       {163, 0, 0},  {163, 1, 0}};
        const QJsonArray events = MacroPageFixture::fileObject(path).value("Macro").toArray();
        QCOMPARE(events.size(), expected.size());
        int recorded = 0;
        int typed = 0;
        for (int i = 0; i < expected.size(); ++i) {
            const QJsonObject event = events.at(i).toObject();
            const Expected& e = expected.at(i);
            const QString where =
                QStringLiteral("event %1: %2")
                    .arg(i)
                    .arg(QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)));
            QVERIFY2(event.value("KeyValue").toInt() == e.code, qPrintable(where));
            QVERIFY2(event.value("State").toInt() == e.state, qPrintable(where));
            const int delay = event.value("TimeLapse").toInt();
            QVERIFY2(delayFitsPause(delay, e.delayMs), qPrintable(where));
            recorded += delay;
            typed += e.delayMs;
        }
        // From the first event to the last, only the lateness of the first
        // can shorten the recording: a clock that is not read, or read in the
        // wrong unit, falls short.
        QVERIFY2(
            recorded >= typed - kLateMs,
            qPrintable(
                QStringLiteral("%1 ms recorded for %2 ms of pauses").arg(recorded).arg(typed)));
        QVERIFY(f.warnings->isEmpty());
    }
};

QZR07_X11_TEST_MAIN(TstMacroRecordingX11)
#include "tst_macrorecording_x11.moc"
