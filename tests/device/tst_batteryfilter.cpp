/*
 * Feeds sequences of battery readings to a BatteryFilter and checks which levels it lets through.
 * The table test gives each row a fresh filter and collects the value of every addReading call
 * that returns true; the other tests drive a filter already showing 60 through its two ways back
 * to waiting for steady readings.
 */
#include "BatteryFilter.h"

#include <QtTest>

using Readings = QList<int>;

class TstBatteryFilter : public QObject
{
    Q_OBJECT
private slots:
    // Every reading of a sequence after a restart, and the levels shown.
    void shownLevels_data()
    {
        QTest::addColumn<Readings>("readings");
        QTest::addColumn<Readings>("shown");
        QTest::newRow("three steady readings") << Readings{50, 51, 50} << Readings{50};
        QTest::newRow("not yet steady") << Readings{50, 53, 50} << Readings{};
        // The jump from 50 to 53 holds back the third reading; 53, 53, 54 is steady and shows its
        // newest, 54.
        QTest::newRow("steady after a jump") << Readings{50, 53, 53, 54} << Readings{54};
        // Before any reading the history is zero, so every zero says "no reading".
        QTest::newRow("zeros: no reading") << Readings{0, 0, 0} << Readings{103, 103, 103};
        QTest::newRow("no reading, then a steady level")
            << Readings{0, 5, 5, 5} << Readings{103, 5};
        // The distant samples are 47, 47, 46, 45, 44; the expected 45 is neither their median, 46,
        // nor the newest.
        QTest::newRow("five distant readings change the level")
            << Readings{50, 51, 50, 47, 47, 46, 45, 44} << Readings{50, 45};
        QTest::newRow("four are not enough")
            << Readings{50, 51, 50, 47, 47, 46, 45} << Readings{50};
        // Readings up to 2 away from the shown 50 do not count as samples, while 47 in the rows
        // above does.
        QTest::newRow("near readings are ignored")
            << Readings{50, 51, 50, 48, 52, 49, 51, 48} << Readings{50};
        // Without the discard at 50, the samples 47, 47, 46, 45, 44 would make five; after it only
        // four follow.
        QTest::newRow("the shown level in between discards the samples")
            << Readings{50, 51, 50, 47, 47, 50, 46, 45, 44, 43} << Readings{50};
        QTest::newRow("near readings do not discard")
            << Readings{50, 51, 50, 47, 49, 47, 46, 45, 44} << Readings{50, 45};
        QTest::newRow("rising level, ties keep their order")
            << Readings{20, 20, 20, 30, 25, 30, 25, 40} << Readings{20, 25};
        QTest::newRow("charging codes pass like levels")
            << Readings{101, 101, 101} << Readings{101};
    }
    void shownLevels()
    {
        QFETCH(Readings, readings);
        QFETCH(Readings, shown);
        BatteryFilter filter;
        Readings got;
        for (int reading : readings) {
            int value = -1;
            if (filter.addReading(reading, &value))
                got << value;
        }
        QCOMPARE(got, shown);
    }

    void restartNeedsThreeSteadyReadingsFromScratch()
    {
        BatteryFilter filter;
        int value = 0;
        for (int r : {60, 60, 60})
            filter.addReading(r, &value);
        QCOMPARE(filter.shownValue(), 60);
        filter.restart();
        QVERIFY(filter.isWaitingForSteadyReadings());
        // The newest reading was cleared: 60 alone is not steady with it.
        QVERIFY(!filter.addReading(60, &value));
        QVERIFY(!filter.addReading(60, &value));
        QVERIFY(filter.addReading(60, &value));
        QCOMPARE(value, 60);
    }

    void afterAFailedReadTheOldReadingsStillCount()
    {
        BatteryFilter filter;
        int value = 0;
        for (int r : {60, 60, 60})
            filter.addReading(r, &value);
        // Unlike restart, this keeps the history. Without this call, 61 would be a near reading
        // and be ignored.
        filter.requireSteadyReadings();
        // middle 60, newest 60 are kept: one more steady reading shows it.
        QVERIFY(filter.addReading(61, &value));
        QCOMPARE(value, 61);
    }
};

QTEST_GUILESS_MAIN(TstBatteryFilter)
#include "tst_batteryfilter.moc"
