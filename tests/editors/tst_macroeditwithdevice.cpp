// A macro recorded on the macro page reaches the simulated QZR07 through the
// device controller, as the key setting dialog hands it over when the user
// puts it on a button, and reads back from the mouse's macro slot as the
// events the page recorded: keys, a mouse button, a typed-in pointer move
// and a gap longer than the mouse holds, held at its limit in the editor.
// A later change of a macro that a button plays reaches the mouse too, bound
// as the window binds the page (PageBindings), and a fault during that write
// is told and left as nothing worse than the old or the new macro.
#include "AtomicFile.h"
#include "ButtonNames.h"
#include "ControllerOnThread.h"
#include "CurrentGearConfig.h"
#include "CurrentMouseType.h"
#include "DCDataHandle.h"
#include "DeviceClock.h"
#include "HidSystem.h"
#include "ButtonChangeType.h"
#include "Kx860KeyCodeTable.h"
#include "MacroAssignments.h"
#include "KeySettingDialog.h"
#include "MacroPageFixture.h"
#include "PageBindings.h"
#include "SimFault.h"
#include "Paths.h"
#include "QueuedTypes.h"
#include "SimHidBus.h"
#include "SimKx860Mouse.h"
#include "StepQueue.h"
#include "ThreadCalls.h"
#include "WarningType.h"

#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QThread>
#include <QtTest>

namespace {
constexpr int kButton = 7; // a side button; its macro slot is 2
constexpr int kButtonSlot = 2;
constexpr BYTE kPointerMarker = 0xF7;
constexpr int kOtherConfiguration = 3; // holds a copy of the macro too
constexpr int kKx860ReadMemory = 0xA4;  // the memory commands of the transport
constexpr int kKx860WriteMemory = 0xA5;

// A macro of two key pairs: rows A, 10ms, B, 20ms, B, 30ms, A.
QJsonObject holaMacro()
{
    return {{"Name", "Hola"},
            {"MacroType", 0},
            {"RepeatTimes", 1},
            {"Macro", QJsonArray{keyEvent('A', 0, 10), keyEvent('B', 0, 20), keyEvent('B', 1, 30),
                                 keyEvent('A', 1, 0)}}};
}

// One event as the mouse plays it.
struct PlayedEvent
{
    int valueType; // 3 key or button, 6 pointer move
    int code;      // virtual-key code, mouse buttons 1, 2, 4
    int state;
    int delay;
    int x;
    int y;
    bool operator==(const PlayedEvent& o) const
    {
        return valueType == o.valueType && code == o.code && state == o.state && delay == o.delay &&
               x == o.x && y == o.y;
    }
};

int twelveBits(int value)
{
    return value & 0x800 ? value - 0x1000 : value;
}

// The events of a KX860 macro slot: the 16-bit length, the play word, then
// 3-byte events (a 16-bit word W: bit 0 pressed, bits 1..15 the delay; and
// the HID usage), a pointer move as a marker and its 12-bit X and -Y.
QList<PlayedEvent> eventsOfSlot(const QByteArray& block, int* playWord)
{
    QList<PlayedEvent> events;
    const auto byte = [&block](int i) { return int(quint8(block.at(i))); };
    const int length = byte(0) | byte(1) << 8;
    *playWord = byte(2) | byte(3) << 8;
    for (int i = 4; i + 2 < length; i += 3) {
        const int word = byte(i) | byte(i + 1) << 8;
        const int usage = byte(i + 2);
        if (usage == kPointerMarker) {
            i += 3;
            const int x = twelveBits((byte(i) >> 4) << 8 | byte(i + 1));
            const int minusY = twelveBits((byte(i) & 0xF) << 8 | byte(i + 2));
            events << PlayedEvent{6, -1, -1, word >> 1, x, -minusY};
        } else {
            events << PlayedEvent{
                3, Kx860KeyCodeTable::HidToVk(usage), (word & 1) ? 0 : 1, word >> 1, -1, -1};
        }
    }
    return events;
}

QList<PlayedEvent> eventsOfFile(const QString& path, int* playWord)
{
    QList<PlayedEvent> events;
    const QJsonObject file = MacroPageFixture::fileObject(path);
    *playWord = file.value("RepeatTimes").toInt();
    for (const QJsonValue& value : file.value("Macro").toArray()) {
        const QJsonObject e = value.toObject();
        events << PlayedEvent{e.value("ValueType").toInt(),   e.value("KeyValue").toInt(),
                              e.value("State").toInt(),       e.value("TimeLapse").toInt(),
                              e.value("CoordinateX").toInt(), e.value("CoordinateY").toInt()};
    }
    return events;
}

} // namespace

namespace QTest {
template <> char* toString(const PlayedEvent& e)
{
    return qstrdup(qPrintable(QStringLiteral("{type %1 code %2 state %3 delay %4 (%5,%6)}")
                                  .arg(e.valueType)
                                  .arg(e.code)
                                  .arg(e.state)
                                  .arg(e.delay)
                                  .arg(e.x)
                                  .arg(e.y)));
}
} // namespace QTest

class TstMacroEditWithDevice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerQueuedTypes(); }

    void init()
    {
        m_page.reset(new MacroPageFixture);
        m_clock.reset(new VirtualClockScope);
        HidSystem::setMode(HidBackendMode::Sim);
        SimHidBus::instance().clear();
        CurrentMouseType = 0;
        CurrentConfigObject.clear();
        m_mouse = std::make_shared<SimKx860Mouse>(0x4130);
        SimHidBus::instance().plug(m_mouse);
        m_device.reset(new ControllerOnThread);
        m_controller = m_device->controller;
        connect(m_controller, &DCDataHandle::sig_OpenDeviceResult, m_page->page.get(),
                [this](bool ok, int type, bool) {
                    if (ok) {
                        m_page->page->setMouseType(type);
                        m_page->page->EditArrayEditable(false);
                    }
                });
    }

    void cleanup()
    {
        m_device.reset();
        m_controller = nullptr;
        SimHidBus::instance().clear();
        m_mouse.reset();
        m_clock.reset();
        m_page.reset();
        CurrentMouseType = 0;
        CurrentConfigObject.clear();
    }

    void aRecordedMacroReadsBackFromTheMouse()
    {
        MacroPageFixture& f = *m_page;
        openTheMouse();
        const QString path = f.selectNewMacro();
        f.child<QSpinBox>("RepeatTimesSpinBox")->setValue(3);

        f.click("StartRecordButton");
        f.press(Keys::LeftCtrl);
        f.advance(20);
        f.press(Keys::A);
        f.advance(300);
        f.release(Keys::A);
        f.advance(45000); // longer than the mouse holds
        QTest::mousePress(f.child<QPushButton>("LeftMouseButton"), Qt::LeftButton);
        f.advance(90);
        QTest::mouseRelease(f.child<QPushButton>("LeftMouseButton"), Qt::LeftButton);
        f.advance(10);
        f.release(Keys::LeftCtrl);
        f.click("StartRecordButton");

        // A pointer move typed in after the mouse button's release.
        f.pressRow(f.eventList(), 8);
        f.click("AddEventButton");
        f.click("ChangeOrInsetAMousePositionRadioButton");
        f.child<QSpinBox>("XSpinBox")->setValue(-100);
        f.child<QSpinBox>("YSpinBox")->setValue(37);
        f.click("AddCertainButton");

        int repeat = 0;
        const QList<PlayedEvent> recorded = eventsOfFile(path, &repeat);
        QCOMPARE(recorded, (QList<PlayedEvent>{{3, 162, 0, 20, -1, -1},
                                               {3, 65, 0, 300, -1, -1},
                                               {3, 65, 1, 32767, -1, -1},
                                               {3, 1, 0, 90, -1, -1},
                                               {3, 1, 1, 0, -1, -1},
                                               {6, -1, -1, 10, -100, 37},
                                               {3, 162, 1, 0, -1, -1}}));

        // What the key setting dialog sends when the macro goes on a button.
        const int ended = m_device->loadingEnded;
        ThreadCalls::runQueued(
            m_controller, [this, path] { m_controller->slot_WriteSingleMacro(kButton, path); });
        m_device->waitForTheDevice(ended);
        QVERIFY(m_device->warnings.isEmpty());

        int playWord = 0;
        const QList<PlayedEvent> played =
            eventsOfSlot(m_mouse->buttonMacroSlot(kButtonSlot), &playWord);
        QCOMPARE(playWord, repeat);
        QList<PlayedEvent> expected = recorded;
        for (PlayedEvent& e : expected) {
            if (e.valueType == 6)
                e.code = e.state = -1;
        }
        QCOMPARE(played, expected);
    }

    // A macro that a button plays is not deleted: the user is told, and the
    // macro file, the mouse and the configuration file keep what they held.
    // Once the button has its own function again (the mouse's report of it,
    // on which the main page drops the link), the macro goes and nothing
    // names it any more.
    void aMacroAButtonPlaysIsNotDeletedUnseen()
    {
        MacroPageFixture& f = *m_page;
        openTheMouse();
        QSignalSpy told(f.page.get(), &MacroEditWidget::sig_ShowWarningWithMessageOnMacroEditWidget);
        const QString path = f.selectNewMacro(
            {{"Name", "Recoil"},
             {"MacroType", 0},
             {"RepeatTimes", 1},
             {"Macro", QJsonArray{keyEvent('A', 0, 30), keyEvent('A', 1, 0)}}});
        const int config = CurrentConfigObject.configNumber();
        QVERIFY(config >= 1);
        // What the key setting dialog does when the user puts it on a button.
        QVERIFY(MacroAssignments::setMacros(11, config, kButton, {path}));
        int ended = m_device->loadingEnded;
        ThreadCalls::runQueued(
            m_controller, [this, path] { m_controller->slot_WriteSingleMacro(kButton, path); });
        m_device->waitForTheDevice(ended);
        QVERIFY(m_device->warnings.isEmpty());
        const QByteArray slot = m_mouse->buttonMacroSlot(kButtonSlot);
        const QByteArray memory = m_mouse->memory();
        const QString configFile = currentConfigJsonFilePath(11, config);
        const QByteArray stored = MacroPageFixture::fileBytes(configFile);
        QVERIFY(!stored.isEmpty());

        f.click("DeleteButton");
        QCOMPARE(told.count(), 1);
        QCOMPARE(told.first().at(0).toInt(), int(Warning::MacroInUse));
        QVERIFY(QFile::exists(path));
        QCOMPARE(f.macroNames(), QStringList{"Recoil"});
        QCOMPARE(m_mouse->buttonMacroSlot(kButtonSlot), slot);
        QCOMPARE(m_mouse->memory(), memory);
        QCOMPARE(MacroPageFixture::fileBytes(configFile), stored);

        // The button gets its own function back; the mouse says so.
        QSignalSpy original(m_controller, &DCDataHandle::sig_CurrentButtonIsOriginalButton);
        ended = m_device->loadingEnded;
        ThreadCalls::runQueued(m_controller, [this] {
            m_controller->slot_ChangeButtonToKey(kButton, 0, 0, MouseButtonChangeToOriginal);
        });
        m_device->waitForTheDevice(ended);
        bool reportedOwn = false;
        for (const QList<QVariant>& report : original)
            reportedOwn = reportedOwn || (report.at(1).toInt() == kButton && report.at(0).toBool());
        QVERIFY(reportedOwn);
        QVERIFY(MacroAssignments::setMacros(11, config, kButton, {})); // as the main page does
        f.pressRow(f.macroList(), 0);
        f.click("DeleteButton");
        QCOMPARE(told.count(), 1);
        QVERIFY(!QFile::exists(path));
        QVERIFY(MacroAssignments::usesOf(11, path).isEmpty());
    }

    // "Hola" plays on a button of the current configuration and of another
    // one. Deleting one of its events, a new play count and a new recording
    // each reach the mouse at once (nothing else is asked of the user) and
    // the current configuration's file with it; the other configuration's
    // buttons keep their copy, and the page says which, once. A new name
    // changes nothing in the mouse, and the key dialog's line follows it.
    void changesOfAMacroButtonsPlayReachTheMouse()
    {
        MacroPageFixture& f = *m_page;
        f.texts.setText(496, QStringLiteral("T496 %1: %2"));
        f.texts.setText(487, QStringLiteral("%1 in %2"));
        f.texts.setText(483, QStringLiteral("T483 %1"));
        StepQueue steps;
        PageBindings bindings(m_controller, &steps);
        bindings.bindMacroEditPage(f.page.get());
        openTheMouse();
        QSignalSpy told(f.page.get(), &MacroEditWidget::sig_ShowWarningWithMessageOnMacroEditWidget);
        const QString path = assignHola();
        const int config = CurrentConfigObject.configNumber();
        const QString configFile = currentConfigJsonFilePath(11, config);
        QByteArray stored = MacroPageFixture::fileBytes(configFile);
        const QString otherFile = currentConfigJsonFilePath(11, kOtherConfiguration);
        const QByteArray otherStored = MacroPageFixture::fileBytes(otherFile);

        // One key pair deleted.
        int ended = m_device->loadingEnded;
        f.pressRow(f.eventList(), 2);
        f.click("ReduceEventButton");
        QCOMPARE(f.rowTexts().size(), 5);
        m_device->waitForTheDevice(ended);
        QVERIFY(m_device->warnings.isEmpty());
        expectTheMousePlaysTheFile(path);
        QVERIFY(MacroPageFixture::fileBytes(configFile) != stored);
        stored = MacroPageFixture::fileBytes(configFile);
        QCOMPARE(MacroPageFixture::fileBytes(otherFile), otherStored);
        QCOMPARE(told.count(), 1);
        QCOMPARE(told.first().at(0).toInt(), int(Warning::MacroCopiesKept));
        QCOMPARE(told.first().at(1).toString(),
                 QStringLiteral("T496 Hola: %1 in T195").arg(getButtonName(kButton, 11)));

        // Its play count; told once is enough while the page is shown.
        ended = m_device->loadingEnded;
        f.child<QSpinBox>("RepeatTimesSpinBox")->setValue(5);
        m_device->waitForTheDevice(ended);
        expectTheMousePlaysTheFile(path);
        QVERIFY(MacroPageFixture::fileBytes(configFile) != stored);
        QCOMPARE(told.count(), 1);

        // Recorded anew.
        ended = m_device->loadingEnded;
        f.click("StartRecordButton");
        f.press(Keys::C);
        f.advance(40);
        f.release(Keys::C);
        f.click("StartRecordButton");
        m_device->waitForTheDevice(ended);
        QCOMPARE(f.rowTexts(), (QStringList{"C", "40ms", "C"}));
        expectTheMousePlaysTheFile(path);
        QVERIFY(m_device->warnings.isEmpty());

        // A new name: nothing to write into the mouse.
        const QByteArray memory = m_mouse->memory();
        const int shown = m_device->loadingShown;
        f.typeName(0, QStringLiteral("Adios"));
        QTRY_COMPARE(MacroPageFixture::fileObject(path).value("Name").toString(),
                     QStringLiteral("Adios"));
        ThreadCalls::runBlocking(m_controller, [] {});
        QCoreApplication::processEvents();
        QCOMPARE(m_device->loadingShown, shown);
        QCOMPARE(m_mouse->memory(), memory);
        KeySettingDialog dialog;
        dialog.setMouseType(11);
        dialog.setChangedButton(kButton);
        dialog.setTrueMouseValue(33, 0, 0);
        QCOMPARE(dialog.findChild<QLabel*>("TrueMouseValueLabel")->text(),
                 QStringLiteral("T483 Adios"));
        QCOMPARE(told.count(), 1);
    }

    // A fault on each exchange of the write of a changed macro in turn:
    // either the write ends as without the fault, or the user is told
    // (warning 32) and the current configuration's file is the old or the
    // new one, whole. The user's next action (the change made again) then
    // goes in, and the mouse and the file end as the fault-free run left them.
    void aFaultDuringTheWriteOfAChangedMacro_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("times"); // once (the driver may go round it), or from then on
        const struct
        {
            const char* name;
            SimFault::Kind kind;
            int command;
        } rows[] = {{"write fails", SimFault::FailWrite, SimFault::kAnyCommand},
                    {"refused", SimFault::Refuse, SimFault::kAnyCommand},
                    {"no answer", SimFault::NoAnswer, SimFault::kAnyCommand},
                    {"read fails", SimFault::FailRead, SimFault::kAnyCommand},
                    {"a write refused", SimFault::Refuse, kKx860WriteMemory},
                    {"stale read", SimFault::Stale, kKx860ReadMemory}};
        for (const auto& row : rows) {
            QTest::addRow("%s once", row.name) << int(row.kind) << row.command << 1;
            QTest::addRow("%s from then on", row.name)
                << int(row.kind) << row.command << int(SimFault::kForever);
        }
    }
    void aFaultDuringTheWriteOfAChangedMacro()
    {
        QFETCH(int, kind);
        QFETCH(int, command);
        QFETCH(int, times);
        openTheMouse();
        const QString path = assignHola();
        const int config = CurrentConfigObject.configNumber();
        const QString configFile = currentConfigJsonFilePath(11, config);
        const QByteArray oldStored = MacroPageFixture::fileBytes(configFile);
        const QByteArray oldMemory = m_mouse->memory();
        QJsonObject changed = holaMacro();
        changed.insert("RepeatTimes", 3);
        changed.insert("Macro", QJsonArray{keyEvent('B', 0, 15), keyEvent('B', 1, 0)});
        MacroPageFixture::writeMacro(QFileInfo(path).fileName(), changed);
        // Each run starts from the same state: the mouse and its file as
        // they were before the change, opened again.
        const auto startAgain = [&] {
            m_mouse->writeMemory(0, oldMemory);
            QVERIFY(writeFileAtomically(configFile, oldStored));
            m_device->open(0x4130);
            QVERIFY(m_device->warnings.isEmpty());
        };

        // The fault-free run.
        startAgain();
        const QByteArray startMemory = m_mouse->memory();
        writeChangedMacro(path);
        QVERIFY(m_device->warnings.isEmpty());
        const QByteArray newStored = MacroPageFixture::fileBytes(configFile);
        const QByteArray newMemory = m_mouse->memory();
        QVERIFY(newStored != oldStored);
        QVERIFY(newMemory != startMemory);
        const int exchanges = m_mouse->receivedCommands().size();
        QVERIFY(exchanges > 0);

        // The same write with the fault on each exchange it may hit.
        int told = 0;
        for (int passing = 0; passing < exchanges; ++passing) {
            const QByteArray where = QByteArray::number(passing);
            startAgain();
            QCOMPARE(m_mouse->memory(), startMemory);
            m_mouse->addFault(
                SimFault(SimFault::Kind(kind), command, times).afterMatches(passing));
            writeChangedMacro(path);
            m_mouse->clearFaults();
            const QByteArray storedAfter = MacroPageFixture::fileBytes(configFile);
            if (m_device->warnings.isEmpty()) {
                QVERIFY2(m_mouse->memory() == newMemory, where);
                QVERIFY2(storedAfter == newStored, where);
                continue;
            }
            ++told;
            QVERIFY2(m_device->warnings == QList<int>{int(Warning::ReadOrWriteError)}, where);
            QVERIFY2(storedAfter == oldStored || storedAfter == newStored,
                     "the file holds a mix at " + where);
            // The user goes on: the change again.
            m_device->warnings.clear();
            writeChangedMacro(path);
            QVERIFY2(m_device->warnings.isEmpty(), where);
            QVERIFY2(m_mouse->memory() == newMemory, where);
            QVERIFY2(MacroPageFixture::fileBytes(configFile) == newStored, where);
        }
        // A mouse that stops answering at the start of the write is told of
        // (later, the write may be whole already; a stale read may find
        // nothing to spoil).
        if (times == SimFault::kForever && kind != SimFault::Stale)
            QVERIFY(told > 0);
    }

private:
    // "Hola" on kButton of the current configuration, as the key dialog
    // puts it there, and linked on the other configuration too.
    QString assignHola()
    {
        MacroPageFixture& f = *m_page;
        const QString path = f.selectNewMacro(holaMacro());
        const int config = CurrentConfigObject.configNumber();
        if (config < 1)
            qFatal("no current configuration");
        const int ended = m_device->loadingEnded;
        ThreadCalls::runQueued(
            m_controller, [this, path] { m_controller->slot_WriteSingleMacro(kButton, path); });
        m_device->waitForTheDevice(ended);
        if (!m_device->warnings.isEmpty() ||
            !MacroAssignments::setMacros(11, config, kButton, {path}) ||
            !MacroAssignments::setMacros(11, kOtherConfiguration, kButton, {path}))
            qFatal("the macro could not be put on its button");
        return path;
    }

    void writeChangedMacro(const QString& path)
    {
        m_mouse->clearReceivedCommands();
        const int ended = m_device->loadingEnded;
        ThreadCalls::runQueued(m_controller, [this, path] {
            m_controller->slot_WriteChangedMacroIntoButtons(path);
        });
        m_device->waitForTheDevice(ended);
    }

    void expectTheMousePlaysTheFile(const QString& path)
    {
        int repeat = 0;
        int playWord = 0;
        QList<PlayedEvent> expected = eventsOfFile(path, &repeat);
        for (PlayedEvent& e : expected)
            if (e.valueType == 6)
                e.code = e.state = -1;
        QCOMPARE(eventsOfSlot(m_mouse->buttonMacroSlot(kButtonSlot), &playWord), expected);
        QCOMPARE(playWord, repeat);
    }

    // Opens the mouse; where it holds none of the stored configurations the
    // user answers the question with Keep, so that changes go into
    // configuration 1 from then on.
    void openTheMouse()
    {
        m_device->open(0x4130);
        QCOMPARE(CurrentMouseType, 11);
        if (m_device->warnings.contains(int(Warning::NoMatchingConfiguration))) {
            const int ended = m_device->loadingEnded;
            ThreadCalls::runQueued(m_controller,
                                   [this] { m_controller->slot_SaveProfileToConfig1(); });
            m_device->waitForTheDevice(ended);
        }
        m_device->warnings.clear();
    }

    std::unique_ptr<MacroPageFixture> m_page;
    std::unique_ptr<VirtualClockScope> m_clock;
    std::shared_ptr<SimKx860Mouse> m_mouse;
    DCDataHandle* m_controller = nullptr;
    std::unique_ptr<ControllerOnThread> m_device;
};

QTEST_MAIN(TstMacroEditWithDevice)
#include "tst_macroeditwithdevice.moc"
