// What a KX810 holds after a screen picture that did not go in, through the
// device controller with the real manager and driver on the simulated bus.
//
// The mouse starts kept as configuration 1, its screen showing the stages or
// an older picture it took. The screen editor saves a new picture of
// configuration 1, and sending it meets a fault: the picture's write is
// refused, taken but not stored, its report fails, its read back fails, or
// the cable is pulled as it arrives. The rules checked:
//
//   - the user is told (warning 32);
//   - the next change sends the picture first: the mouse then shows the
//     picture the editor saved, and configuration 1 is stored showing it, so
//     that the next open takes the mouse for it;
//   - after the pulled cable the open does not take the mouse for
//     configuration 1, whose picture it does not hold: it asks, and Keep
//     stores what the mouse holds, its picture too, so that the next open
//     takes it for configuration 1 without a question.
//
// The same holds for a switch to a configuration that shows a picture of its
// own, cut before its picture went in.
#include "FamilyRig.h"
#include "Kx810ScreenPicture.h"

#include <QtTest>

namespace {
using namespace familyrig;

constexpr USHORT kPid = SimKx810Mouse::kDefaultProductId; // the model with a screen
constexpr int kPictureWrite = 0x05;
constexpr int kPictureRead = 0x85;

struct Rig : RigOf<FamilyMouse>
{
    Rig() : RigOf(FamilyMouse(Attached::Kx810, kPid), kPid) {}
    SimKx810Mouse& device() const { return *mouse.kx810; }
};

// The mouse kept as configuration 1; with olderPicture its screen shows a
// picture of vertical lines, which it took.
void prepare(Rig& rig, bool olderPicture)
{
    DCDataHandle& c = *rig.controller;
    rig.open();
    c.slot_SaveProfileToConfig1();
    if (olderPicture) {
        QVERIFY(saveLinesPicture(rig.mouse.type(), 1, false));
        c.slot_WriteImageToMouse(QStringLiteral("1"));
    }
}

// The picture file of configuration n as the mouse holds it: packed, twice.
QByteArray packedPicture(int type, int n)
{
    QByteArray half(Kx810ScreenPicture::kBytes, '\0');
    const QImage image =
        Kx810ScreenPicture::loadOneBit(currentPicturePath(type, QString::number(n)));
    if (!Kx810ScreenPicture::pack(image, reinterpret_cast<BYTE*>(half.data()), half.size()))
        return QByteArray();
    return half + half;
}

int matchedConfiguration(const SignalLog& log)
{
    const QStringList marked = log.matching("config ");
    return marked.isEmpty() ? 0 : marked.last().mid(7).toInt();
}

// Keep, the answer to the question: configuration 1 becomes what the mouse
// holds, its picture too, and the next open takes the mouse for it.
void keepAndReopen(Rig& rig)
{
    DCDataHandle& c = *rig.controller;
    const QByteArray held = rig.device().picture();
    SignalLog kept(&c);
    c.slot_SaveProfileToConfig1();
    QVERIFY(!warns(kept, Warning::ReadOrWriteError));
    QCOMPARE(packedPicture(rig.mouse.type(), 1), held);
    SignalLog again(&c);
    rig.open();
    QVERIFY2(!warns(again, Warning::NoMatchingConfiguration), "asked again after Keep");
    QCOMPARE(matchedConfiguration(again), 1);
}
} // namespace

class TstKx810PictureCuts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { startQuietRunInMemory(); }

    void aPictureThatDidNotGoInWarnsAndIsSentAgain_data()
    {
        QTest::addColumn<bool>("olderPicture");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        for (const bool older : {false, true}) {
            const char* start = older ? "over an older picture" : "over the stages";
            QTest::addRow("%s, refused", start) << older << int(SimFault::Refuse) << kPictureWrite;
            QTest::addRow("%s, taken but not stored", start)
                << older << int(SimFault::Stale) << kPictureWrite;
            QTest::addRow("%s, its report failing", start)
                << older << int(SimFault::FailWrite) << kPictureWrite;
            QTest::addRow("%s, its read back failing", start)
                << older << int(SimFault::FailRead) << kPictureRead;
            QTest::addRow("%s, cable pulled", start)
                << older << int(SimFault::Unplug) << kPictureWrite;
        }
    }
    void aPictureThatDidNotGoInWarnsAndIsSentAgain()
    {
        QFETCH(bool, olderPicture);
        QFETCH(int, kind);
        QFETCH(int, code);
        Rig rig;
        prepare(rig, olderPicture);
        DCDataHandle& c = *rig.controller;
        // The editor saves the new drawing, then sends it.
        QVERIFY(saveLinesPicture(rig.mouse.type(), 1, true));
        const QByteArray saved = packedPicture(rig.mouse.type(), 1);
        QVERIFY(!saved.isEmpty());
        QVERIFY(rig.device().picture() != saved);
        rig.device().addFault(SimFault(SimFault::Kind(kind), code, 1));
        SignalLog log(&c);
        c.slot_WriteImageToMouse(QStringLiteral("1"));
        rig.device().clearFaults();
        QVERIFY2(warns(log, Warning::ReadOrWriteError), "a picture not taken went by in silence");

        if (!rig.mouse.plugged->isPlugged()) {
            SimHidBus::instance().plug(rig.mouse.plugged);
            SignalLog reopened(&c);
            rig.open();
            QVERIFY2(warns(reopened, Warning::NoMatchingConfiguration),
                     "taken for configuration 1 without its picture");
            keepAndReopen(rig);
            return;
        }
        SignalLog next(&c);
        c.slot_ChangeUsbReportRate(1);
        QVERIFY(!warns(next, Warning::ReadOrWriteError));
        QCOMPARE(rig.device().picture(), saved);
        QCOMPARE(int(BYTE(rig.device().record()[0])), 1); // the change went in after it
        SignalLog reopened(&c);
        rig.open();
        QVERIFY(!warns(reopened, Warning::NoMatchingConfiguration));
        QCOMPARE(matchedConfiguration(reopened), 1);
    }

    // Configuration 1 shows a picture of horizontal lines, configuration 2
    // one of vertical lines; the mouse is on configuration 1 and is switched
    // to configuration 2.
    void aSwitchCutBeforeItsPictureSendsItWithTheNextChange_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::newRow("its profile refused") << int(SimFault::Refuse) << 0x03;
        QTest::newRow("a macro block refused") << int(SimFault::Refuse) << 0x04;
        QTest::newRow("its picture refused") << int(SimFault::Refuse) << kPictureWrite;
        QTest::newRow("cable pulled at its picture") << int(SimFault::Unplug) << kPictureWrite;
    }
    void aSwitchCutBeforeItsPictureSendsItWithTheNextChange()
    {
        QFETCH(int, kind);
        QFETCH(int, code);
        Rig rig;
        prepare(rig, false);
        DCDataHandle& c = *rig.controller;
        const int type = rig.mouse.type();
        c.slot_LoadLocalConfigFileAndWriteIntoMouse(2);
        QVERIFY(saveLinesPicture(type, 2, false));
        c.slot_WriteImageToMouse(QStringLiteral("2"));
        c.slot_LoadLocalConfigFileAndWriteIntoMouse(1);
        QVERIFY(saveLinesPicture(type, 1, true));
        c.slot_WriteImageToMouse(QStringLiteral("1"));
        const QByteArray second = packedPicture(type, 2);
        QCOMPARE(rig.device().picture(), packedPicture(type, 1));

        rig.device().addFault(SimFault(SimFault::Kind(kind), code, 1));
        SignalLog log(&c);
        c.slot_LoadLocalConfigFileAndWriteIntoMouse(2);
        rig.device().clearFaults();
        QVERIFY2(warns(log, Warning::ReadOrWriteError), "a switch cut part-way went by in silence");

        if (!rig.mouse.plugged->isPlugged()) {
            SimHidBus::instance().plug(rig.mouse.plugged);
            SignalLog reopened(&c);
            rig.open();
            // Configuration 2's settings, configuration 1's picture.
            QVERIFY2(warns(reopened, Warning::NoMatchingConfiguration),
                     "taken for a configuration it does not hold whole");
            keepAndReopen(rig);
            return;
        }
        SignalLog next(&c);
        c.slot_ChangeUsbReportRate(1);
        QVERIFY(!warns(next, Warning::ReadOrWriteError));
        QCOMPARE(matchedConfiguration(next), 2);
        QCOMPARE(rig.device().picture(), second);
        SignalLog reopened(&c);
        rig.open();
        QCOMPARE(matchedConfiguration(reopened), 2);
    }
};

QTEST_GUILESS_MAIN(TstKx810PictureCuts)
#include "tst_kx810picturecuts.moc"
