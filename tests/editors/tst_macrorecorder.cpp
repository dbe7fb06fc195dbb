// A recording as data: the rows of each event with the gap before it, the
// running byte length, the byte limit, and the releases of held keys.
#include "MacroEventRows.h"
#include "MacroRecorder.h"
#include "ManualMacroClock.h"

#include <QtTest>

namespace {
QString shape(const QList<MacroNode>& rows)
{
    QStringList parts;
    for (const MacroNode& row : rows) {
        if (row.ValueType == MacroNode::KeyOrButton)
            parts << QString::number(row.KeyValue) + (row.State == 0 ? "+" : "-");
        else
            parts << QString::number(row.TimeLapse);
    }
    return parts.join(' ');
}
} // namespace

class TstMacroRecorder : public QObject
{
    Q_OBJECT
private slots:
    void aPressAndItsRelease()
    {
        ManualMacroClock clock;
        MacroRecorder recorder(clock);
        recorder.start();
        clock.advance(500); // before the first press: no delay row
        QCOMPARE(shape(recorder.press(65).rows), QStringLiteral("65+"));
        clock.advance(140);
        QCOMPARE(shape(recorder.release(65).rows), QStringLiteral("140 65-"));
        QCOMPARE(recorder.length(), 3 + 7);
        QVERIFY(recorder.stop().isEmpty());
        QVERIFY(!recorder.isRunning());
    }

    // The running count is the byte length of what the file will hold.
    void theRunningCountIsTheMacrosLength()
    {
        ManualMacroClock clock;
        MacroRecorder recorder(clock);
        recorder.start();
        QList<MacroNode> rows;
        const int gaps[] = {0, 20, 300, 127, 128, 5, 40000};
        int i = 0;
        for (const int gap : gaps) {
            clock.advance(gap);
            rows << (i % 2 == 0 ? recorder.press(65 + i / 2) : recorder.release(65 + i / 2)).rows;
            ++i;
        }
        rows << recorder.stop();
        QCOMPARE(recorder.length(), MacroRows::macroLength(MacroRows::rowsToNodes(rows)));
        QCOMPARE(rows.last().KeyValue, 68);                  // the held key released at the stop
        QCOMPARE(rows.at(rows.size() - 3).TimeLapse, 32767); // the long gap held at the limit
    }

    void whatIsNotRecorded()
    {
        ManualMacroClock clock;
        MacroRecorder recorder(clock);
        QVERIFY(recorder.press(65).rows.isEmpty()); // no recording runs
        recorder.start();
        QVERIFY(recorder.release(66).rows.isEmpty()); // held before the recording
        QCOMPARE(shape(recorder.press(65).rows), QStringLiteral("65+"));
        clock.advance(10);
        QVERIFY(recorder.press(65).rows.isEmpty()); // already down
        clock.advance(10);
        QCOMPARE(shape(recorder.release(65).rows), QStringLiteral("20 65-"));
    }

    // Stopping leaves no key down: the held ones are released, last down first.
    void stopReleasesTheHeldKeys()
    {
        ManualMacroClock clock;
        MacroRecorder recorder(clock);
        recorder.start();
        recorder.press(162);
        clock.advance(30);
        recorder.press(65);
        QCOMPARE(recorder.heldCodes(), (QList<int>{162, 65}));
        QCOMPARE(shape(recorder.stop()), QStringLiteral("65- 162-"));
        QCOMPARE(recorder.length(), 3 + 3 + 3 + 3);
        QVERIFY(recorder.heldCodes().isEmpty());
    }

    // Presses and releases 200 ms apart cost 7 bytes each: the recording
    // ends before an event that would leave no room for the held keys'
    // releases, and releases them within the limit.
    void theLimitEndsTheRecordingWithTheKeysReleased_data()
    {
        QTest::addColumn<int>("held"); // keys held down for the whole recording
        QTest::newRow("nothing held") << 0;
        QTest::newRow("Ctrl and Shift held") << 2;
    }
    void theLimitEndsTheRecordingWithTheKeysReleased()
    {
        QFETCH(int, held);
        ManualMacroClock clock;
        MacroRecorder recorder(clock);
        recorder.start();
        QList<MacroNode> rows;
        for (int i = 0; i < held; ++i)
            rows << recorder.press(160 + i).rows;
        MacroRecorder::Step step;
        int events = 0;
        while (!step.limitReached && events < 1000) {
            clock.advance(200);
            step = events % 2 == 0 ? recorder.press(65) : recorder.release(65);
            rows << step.rows;
            ++events;
        }
        QVERIFY(step.limitReached);
        QVERIFY(!recorder.isRunning());
        QVERIFY(recorder.heldCodes().isEmpty());
        const QList<MacroNode> nodes = MacroRows::rowsToNodes(rows);
        QCOMPARE(recorder.length(), MacroRows::macroLength(nodes));
        QVERIFY(recorder.length() < MacroRows::kLengthLimit);
        QVERIFY(recorder.length() + 7 + 3 >= MacroRows::kLengthLimit); // no event more fitted
        // Every key that went down comes up again.
        QMap<int, int> down;
        for (const MacroNode& node : nodes)
            down[node.KeyValue] += node.State == 0 ? 1 : -1;
        for (auto it = down.cbegin(); it != down.cend(); ++it)
            QCOMPARE(it.value(), 0);
    }
};

QTEST_APPLESS_MAIN(TstMacroRecorder)
#include "tst_macrorecorder.moc"
