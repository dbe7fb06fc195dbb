// The CPI step grid: slider snapping, spin box steps and typed commits for
// one step size and for two step sizes split at a boundary, and the value a
// press at a pixel of a slider gives.
#include "CpiStepRules.h"

#include <QtTest>

// Checks the CPI rules, which are plain integer functions, with table rows: the _data slots fill
// in inputs and expected results, and Qt Test calls the slot of the same name once for every row.
// The step grids come from the two helpers below, and modelGrids() checks what cpiStepsOf() gives
// for two types. Released and typed values are expected to round down and stay within the limits,
// while the up and down steps stop at them. The metatype declaration lets a CpiSteps travel
// through a table column; it has to stand at global scope before the first use.
Q_DECLARE_METATYPE(CpiSteps)

namespace {
// A grid with a single step size. Both steps are equal and the boundary sits at the maximum, so
// the parts below and above the boundary cannot differ.
CpiSteps oneStep(int minimum, int maximum, int step)
{
    CpiSteps s;
    s.minimum = minimum;
    s.maximum = maximum;
    s.step = s.upperStep = step;
    s.boundary = maximum;
    return s;
}

// Steps of 100 up to 5000 and of 200 above it. modelGrids() expects the same numbers of type 14,
// so a change to one set needs the other changed too.
CpiSteps twoSteps()
{
    CpiSteps s;
    s.minimum = 200;
    s.maximum = 10000;
    s.step = 100;
    s.upperStep = 200;
    s.boundary = 5000;
    s.twoSteps = true;
    return s;
}
} // namespace

class TstCpiStepRules : public QObject
{
    Q_OBJECT
private slots:
    void modelGrids()
    {
        const CpiSteps qzr07 = cpiStepsOf(11);
        QCOMPARE(qzr07.twoSteps, false);
        QCOMPARE(qzr07.minimum, 50);
        QCOMPARE(qzr07.maximum, 16000);
        QCOMPARE(qzr07.step, 50);
        const CpiSteps type14 = cpiStepsOf(14);
        QCOMPARE(type14.twoSteps, true);
        QCOMPARE(type14.minimum, 200);
        QCOMPARE(type14.maximum, 10000);
        QCOMPARE(type14.step, 100);
        QCOMPARE(type14.upperStep, 200);
        QCOMPARE(type14.boundary, 5000);
    }

    void releasedValues_data()
    {
        QTest::addColumn<CpiSteps>("steps");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("snapped");
        const CpiSteps fine = oneStep(50, 16000, 50);
        // Rounding goes down, not to the nearest: 1237 holds 24 whole steps of 50, which gives
        // 1200, although 1250 is nearer.
        QTest::newRow("1237 in steps of 50") << fine << 1237 << 1200;
        QTest::newRow("16000 stays") << fine << 16000 << 16000;
        QTest::newRow("minimum stays") << fine << 50 << 50;
        // Above the boundary the steps count on from 5000: the 350 beyond it hold one whole step
        // of 200, so 5200, although 5400 is nearer.
        QTest::newRow("two: 5350") << twoSteps() << 5350 << 5200;
        QTest::newRow("two: 4950") << twoSteps() << 4950 << 4900;
        QTest::newRow("two: 5100") << twoSteps() << 5100 << 5000;
        QTest::newRow("two: boundary") << twoSteps() << 5000 << 5000;
        QTest::newRow("two: below min") << twoSteps() << 100 << 200;
        QTest::newRow("two: above max") << twoSteps() << 12000 << 10000;
    }
    void releasedValues()
    {
        QFETCH(CpiSteps, steps);
        QFETCH(int, value);
        QFETCH(int, snapped);
        QCOMPARE(snapReleasedValue(steps, value), snapped);
    }

    void upAndDown_data()
    {
        QTest::addColumn<CpiSteps>("steps");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("up");
        QTest::addColumn<int>("down");
        QTest::newRow("two: 4900") << twoSteps() << 4900 << 5000 << 4800;
        // The boundary belongs to both parts: going up takes the upper step of 200, going down the
        // lower one of 100.
        QTest::newRow("two: boundary") << twoSteps() << 5000 << 5200 << 4900;
        QTest::newRow("two: 5200") << twoSteps() << 5200 << 5400 << 5000;
        QTest::newRow("two: limits") << twoSteps() << 200 << 300 << 200;
        QTest::newRow("two: maximum") << twoSteps() << 10000 << 10000 << 9800;
        const CpiSteps coarse = oneStep(200, 5000, 100);
        QTest::newRow("one: middle") << coarse << 3000 << 3100 << 2900;
        QTest::newRow("one: minimum") << coarse << 200 << 300 << 200;
        QTest::newRow("one: maximum") << coarse << 5000 << 5000 << 4900;
        // Off the grid, the up button never passes the maximum.
        QTest::newRow("one: off grid") << coarse << 4950 << 5000 << 4850;
    }
    void upAndDown()
    {
        QFETCH(CpiSteps, steps);
        QFETCH(int, value);
        QFETCH(int, up);
        QFETCH(int, down);
        QCOMPARE(stepUp(steps, value), up);
        // A value off the grid is not snapped before the step: from 4950 down is 4850, and up
        // would be 5050 but is cut to 5000.
        QCOMPARE(stepDown(steps, value), down);
    }

    void noStepsAtTheLimits()
    {
        const CpiSteps coarse = oneStep(200, 5000, 100);
        QVERIFY(!canStepUp(coarse, 5000));
        QVERIFY(!canStepDown(coarse, 200));
        // One step inside a limit the way to it must stay open: 4900 + 100 lands exactly on 5000,
        // and 300 - 100 on 200.
        QVERIFY(canStepUp(coarse, 4900));
        QVERIFY(canStepDown(coarse, 300));
    }

    void typedCommits_data()
    {
        QTest::addColumn<CpiSteps>("steps");
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("committed");
        const CpiSteps coarse = oneStep(200, 5000, 100);
        // Typing rounds down as releasing the slider does, even one short of the next step; a
        // value past the limits becomes the limit.
        QTest::newRow("4999") << coarse << 4999 << 4900;
        QTest::newRow("9999") << coarse << 9999 << 5000;
        QTest::newRow("empty reads 0") << coarse << 0 << 200;
        QTest::newRow("below") << coarse << 150 << 200;
        QTest::newRow("on grid") << coarse << 1200 << 1200;
        QTest::newRow("two: 5300") << twoSteps() << 5300 << 5200;
        QTest::newRow("two: 4950") << twoSteps() << 4950 << 4900;
        QTest::newRow("two: 5000") << twoSteps() << 5000 << 5000;
        QTest::newRow("two: 16000") << twoSteps() << 16000 << 10000;
    }
    void typedCommits()
    {
        QFETCH(CpiSteps, steps);
        QFETCH(int, typed);
        QFETCH(int, committed);
        QCOMPARE(committedValue(steps, typed), committed);
    }

    // The last pixel gives the maximum (pointer speed 20 on the 200-pixel
    // slider), the first the minimum; pixels outside are clamped.
    void pressPositions_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("value");
        QTest::newRow("pointer speed first pixel") << 1 << 20 << 0 << 200 << 1;
        QTest::newRow("pointer speed last pixel") << 1 << 20 << 199 << 200 << 20;
        // Pixel 100 of 0 to 199 lies at 19 * 100 / 199 = 9.5 above the minimum; the fraction is
        // dropped, so 1 + 9 = 10.
        QTest::newRow("pointer speed middle") << 1 << 20 << 100 << 200 << 10;
        QTest::newRow("breathing last pixel") << 0 << 4 << 199 << 200 << 4;
        // The wide range shows whether the scale runs over width - 1: divided by 200 instead of
        // 199, the last pixel would give about 15920 and never the maximum.
        QTest::newRow("cpi last pixel") << 50 << 16000 << 199 << 200 << 16000;
        QTest::newRow("left of the slider") << 1 << 20 << -5 << 200 << 1;
        QTest::newRow("right of the slider") << 1 << 20 << 260 << 200 << 20;
        // A slider without width has no pixels to scale by, so the minimum is expected whatever
        // the position.
        QTest::newRow("no width") << 5 << 100 << 3 << 0 << 5;
    }
    void pressPositions()
    {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, x);
        QFETCH(int, width);
        QFETCH(int, value);
        QCOMPARE(sliderValueAt(minimum, maximum, x, width), value);
    }
};

// The rules need no widgets, so a main without a GUI application is enough and the test runs
// without a display.
QTEST_GUILESS_MAIN(TstCpiStepRules)
#include "tst_cpisteprules.moc"
