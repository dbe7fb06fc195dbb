// The former-file conversion, a direct call of the GUI thread, while the
// device thread opens, changes and drops a real mouse of either family on
// the simulated bus (in virtual time). A build with ThreadSanitizer turns any
// unguarded access into a failure; the stored configurations show whether a
// conversion was lost or mixed with what the device thread wrote.
#include "CurrentGearConfig.h"
#include "CurrentMouseType.h"
#include "DCDataHandle.h"
#include "DeviceClock.h"
#include "HidSystem.h"
#include "Kx810ConfigFiles.h"
#include "Kx810OldConfigFile.h"
#include "Kx860ConfigFiles.h"
#include "Paths.h"
#include "QueuedTypes.h"
#include "SimHidBus.h"
#include "SimKx810Mouse.h"
#include "SimKx860Mouse.h"
#include "TestAppDir.h"
#include "ThreadCalls.h"

#include <QFile>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>

namespace {
constexpr USHORT kVendor = 0x3F7C;
constexpr int kRounds = 12;

bool isKx810(int mouseType)
{
    return mouseType == 3;
}

// The record of former configuration n: a pattern of its own per number.
QByteArray formerRecord(int n, int size)
{
    QByteArray record(size, '\0');
    for (int i = 0; i < size; ++i)
        record[i] = char(i * 7 + n * 31 + 1);
    return record;
}

// Writes Config1..5.txt of the model in its family's former form.
void writeFormerFiles(int mouseType)
{
    const QString key = MouseTypeName(mouseType);
    for (int n = 1; n <= 5; ++n) {
        if (isKx810(mouseType)) {
            Kx810Configuration c;
            const QByteArray record = formerRecord(n, Kx810OldConfigFile::kRecordBytes);
            std::memcpy(c.record.bytes, record.constData(), size_t(record.size()));
            Kx810ConfigFiles(key, mouseType, 3).saveFormerFile(n, c);
        } else {
            auto image = std::make_unique<TalvoConfigImage>();
            image->clear();
            const QByteArray record = formerRecord(n, int(sizeof(MouseData_Talvo)));
            std::memcpy(image->recordBytes(), record.constData(), size_t(record.size()));
            QVERIFY(Kx860ConfigFiles(key, mouseType).saveFormerFile(n, *image));
        }
    }
}

bool formerFilesLeft(int mouseType)
{
    const Kx860ConfigFiles files(MouseTypeName(mouseType), mouseType); // the same paths for both
    for (int n = 1; n <= 5; ++n) {
        if (QFile::exists(files.formerFilePath(n)))
            return true;
    }
    return false;
}

// The stored record of configuration n, as the family reads it.
QByteArray storedRecord(int mouseType, int n)
{
    const QString key = MouseTypeName(mouseType);
    if (isKx810(mouseType)) {
        Kx810Configuration c;
        Kx810ConfigFiles(key, mouseType, 3).read(n, &c);
        return QByteArray(reinterpret_cast<const char*>(c.record.bytes),
                          Kx810OldConfigFile::kRecordBytes);
    }
    auto image = std::make_unique<TalvoConfigImage>();
    Kx860ConfigFiles(key, mouseType).read(n, *image);
    return QByteArray(reinterpret_cast<const char*>(image->recordBytes()),
                      int(sizeof(MouseData_Talvo)));
}

// What the family keeps of a former record: the KX810 family stores its
// default stage as the current one and never keeps byte 25.
QByteArray expectedRecord(int mouseType, int n)
{
    if (!isKx810(mouseType))
        return formerRecord(n, int(sizeof(MouseData_Talvo)));
    QByteArray record = formerRecord(n, Kx810OldConfigFile::kRecordBytes);
    record[MouseData_Vortane::CurrentCpiStage] = char(3);
    record[MouseData_Vortane::LogoColourClear2] = char(0);
    return record;
}
} // namespace

class TstDeviceThreads : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerQueuedTypes(); }

    void init()
    {
        m_appDir.reset(new TestAppDir);
        m_clock.reset(new VirtualClockScope);
        HidSystem::setMode(HidBackendMode::Sim);
        SimHidBus::instance().clear();
        CurrentMouseType = 0;
        CurrentConfigObject.clear();
        SimHidBus::instance().plug(std::make_shared<SimKx860Mouse>(0x4130));
        SimHidBus::instance().plug(std::make_shared<SimKx810Mouse>(0x4122));
        m_controller = new DCDataHandle;
        m_deviceThread = new QThread;
        m_controller->moveToThread(m_deviceThread);
        m_deviceThread->start();
    }

    void cleanup()
    {
        stopDeviceThread();
        SimHidBus::instance().clear();
        m_clock.reset();
        m_appDir.reset();
        CurrentMouseType = 0;
    }

    void conversionWhileTheDeviceThreadWorks_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<int>("mouseType");
        QTest::newRow("KX860 family, the QZR07") << 0x4130 << 11;
        QTest::newRow("KX810 family") << 0x4122 << 3;
    }
    void conversionWhileTheDeviceThreadWorks()
    {
        QFETCH(int, pid);
        QFETCH(int, mouseType);
        writeFormerFiles(mouseType);
        std::atomic<bool> done{false};
        DCDataHandle* c = m_controller;
        ThreadCalls::runQueued(c, [c, pid, &done] {
            for (int round = 0; round < kRounds; ++round) {
                c->slot_OpenDevice(USHORT(pid), kVendor);
                c->slot_ChangeUsbReportRate(round % 4);
                c->slot_SetOLEDScreenLightIntensity(round % 8);
                if (round % 3 == 2)
                    c->destroyUselessThings();
            }
            c->slot_OpenDevice(USHORT(pid), kVendor); // left open
            done = true;
        });
        int conversions = 0;
        while (!done) {
            c->turnOldTxtFileToNewJsonFile();
            if (!formerFilesLeft(mouseType)) {
                ++conversions;
                writeFormerFiles(mouseType);
            }
        }
        // A conversion the device thread's open made while this loop was
        // writing a set may have left that set's later files (a conversion
        // starts from the first file): the last one gets a whole set.
        if (formerFilesLeft(mouseType))
            writeFormerFiles(mouseType);
        c->turnOldTxtFileToNewJsonFile(); // the mouse is open: this one converts
        QVERIFY(!formerFilesLeft(mouseType));
        stopDeviceThread();
        // Configuration 1 takes the device thread's saves; 2 to 5 hold what
        // the last conversion stored, whole.
        for (int n = 2; n <= 5; ++n)
            QCOMPARE(storedRecord(mouseType, n), expectedRecord(mouseType, n));
        qDebug() << "conversions while the device thread worked:" << conversions;
    }

    // The conversion is the open model's: after another model opens, its
    // files are converted and the first model's are left alone.
    void conversionFollowsTheOpenModel()
    {
        writeFormerFiles(11);
        writeFormerFiles(3);
        DCDataHandle* c = m_controller;
        ThreadCalls::runBlocking(c, [c] { c->slot_OpenDevice(0x4122, kVendor); });
        c->turnOldTxtFileToNewJsonFile();
        QVERIFY(!formerFilesLeft(3));
        QVERIFY(formerFilesLeft(11));
        ThreadCalls::runBlocking(c, [c] { c->destroyUselessThings(); });
        c->turnOldTxtFileToNewJsonFile(); // nothing is open: nothing converted
        QVERIFY(formerFilesLeft(11));
        ThreadCalls::runBlocking(c, [c] { c->slot_OpenDevice(0x4130, kVendor); });
        c->turnOldTxtFileToNewJsonFile();
        QVERIFY(!formerFilesLeft(11));
        stopDeviceThread();
        QCOMPARE(storedRecord(11, 3), expectedRecord(11, 3));
        QCOMPARE(storedRecord(3, 3), expectedRecord(3, 3));
    }

private:
    void stopDeviceThread()
    {
        if (!m_deviceThread)
            return;
        m_deviceThread->quit();
        m_deviceThread->wait();
        delete m_controller;
        delete m_deviceThread;
        m_controller = nullptr;
        m_deviceThread = nullptr;
    }

    std::unique_ptr<TestAppDir> m_appDir;
    std::unique_ptr<VirtualClockScope> m_clock;
    DCDataHandle* m_controller = nullptr;
    QThread* m_deviceThread = nullptr;
};

QTEST_GUILESS_MAIN(TstDeviceThreads)
#include "tst_devicethreads.moc"
