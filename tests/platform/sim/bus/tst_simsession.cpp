// The simulated devices over time: their memory kept in the state file from
// one start to the next (and what happens to a file that cannot be theirs),
// plugging and unplugging them through the control, and a receiver that
// must be paired with its mouse.
#include "DeviceClock.h"
#include "Kx860Wire.h"
#include "SimControl.h"
#include "SimControlWatcher.h"
#include "SimDeviceCatalog.h"
#include "SimHidBus.h"
#include "SimKx810Mouse.h"
#include "SimKx860Mouse.h"
#include "SimKx860Receiver.h"
#include "SimSessionFixture.h"
#include "SimStateFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

namespace {
constexpr BYTE kCable = SimKx860Mouse::kCableTarget;
constexpr BYTE kToMouse = SimKx860Receiver::kReceiverTarget;

void appendLine(const QString& path, const QByteArray& line)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
    file.write(line);
}

QJsonObject readJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The state of the first device entry of a state file, changed by `change`.
QByteArray withFirstState(const QJsonObject& root, const std::function<void(QJsonObject&)>& change)
{
    QJsonObject changed = root;
    QJsonArray devices = changed.value("devices").toArray();
    QJsonObject entry = devices.at(0).toObject();
    QJsonObject state = entry.value("state").toObject();
    change(state);
    entry.insert("state", state);
    devices.replace(0, entry);
    changed.insert("devices", devices);
    return QJsonDocument(changed).toJson();
}

const QRegularExpression kRefused(QStringLiteral("state file .* refused: "));

// The work mode a receiver answers (byte 1 of an acknowledged 0xA7).
int workMode(Kx860Wire& wire)
{
    const QByteArray r = wire.exchange(0xA7, QByteArray());
    return r.size() > 1 && BYTE(r[0]) == 1 ? BYTE(r[1]) : -1;
}
} // namespace

class TstSimSession : public QObject
{
    Q_OBJECT
private slots:
    // What each kind keeps: a KX860 mouse its memory, profile and firmware
    // version; a receiver whether and with whom it is paired (its mouse,
    // the same one as on its cable, with it); a KX810 mouse its profile,
    // macros and screen picture.
    void aSecondStartFindsEveryDeviceAsTheFirstLeftIt()
    {
        SimSessionFixture session(QStringLiteral("kx860 kx860-receiver:unpaired kx810"));
        session.start();
        auto mouse = session.device<SimKx860Mouse>();
        auto receiver = session.device<SimKx860Receiver>();
        auto kx810 = session.device<SimKx810Mouse>();
        QVERIFY(mouse && receiver && kx810);
        QCOMPARE(receiver->mouse(), mouse);
        {
            Kx860Wire wire(0x4130);
            QCOMPARE(BYTE(wire.exchange(kCable, Kx860Wire::writeCommand(0x888, "\x0c\x00"))[0]),
                     BYTE(1));
            QCOMPARE(BYTE(wire.exchange(kCable, QByteArray("\xA1\x00", 2))[0]), BYTE(1));
        }
        mouse->setFirmwareVersion(33);
        kx810->setMacroBlock(144, QByteArray("\x00\x01\x05\x04", 4));
        kx810->setPicture(QByteArray(1024, '\x5a'));
        QByteArray image = kx810->image();
        image[40] = char(0x77);
        kx810->setImage(image);
        session.end();

        session.start();
        auto again = session.device<SimKx860Mouse>();
        auto receiverAgain = session.device<SimKx860Receiver>();
        auto kx810Again = session.device<SimKx810Mouse>();
        QVERIFY(again && again != mouse);
        QCOMPARE(again->memory(), mouse->memory());
        QCOMPARE(again->readMemory(0x888, 2), QByteArray("\x0c\x00", 2));
        QCOMPARE(again->currentProfile(), 0);
        QCOMPARE(again->firmwareVersion(), DWORD(33));
        QCOMPARE(receiverAgain->mouse(), again);
        QVERIFY(!receiverAgain->reachesMouse());
        QCOMPARE(receiverAgain->pairedMouseProductId(), USHORT(0));
        QCOMPARE(kx810Again->macroBlock(144), kx810->macroBlock(144));
        QCOMPARE(kx810Again->picture(), QByteArray(1024, '\x5a'));
        QCOMPARE(kx810Again->image(), image);

        // A first start without a state file: factory memory, and the file
        // written at the end is one the next start reads.
        QFile::remove(session.statePath());
        session.start();
        QCOMPARE(session.device<SimKx860Mouse>()->memory(), SimKx860Mouse::factoryMemory(0x4130));
        QCOMPARE(session.device<SimKx860Mouse>()->firmwareVersion(),
                 SimKx860Mouse::factoryFirmwareVersion(0x4130));
        QVERIFY(session.device<SimKx860Receiver>()->reachesMouse() == false);
        session.end();
        QCOMPARE(readJson(session.statePath()).value("devices").toArray().size(), 3);
    }

    // A mouse that has been flashed keeps its new firmware; the boot
    // loader's entry keeps its mouse's memory.
    void aBootLoaderKeepsItsMousesMemory()
    {
        SimSessionFixture session(QStringLiteral("kx860-bootloader"));
        session.start();
        QCOMPARE(SimDeviceCatalog::keyOf(*SimHidBus::instance().devices().first()),
                 QStringLiteral("kx860-bootloader:4130"));
        session.end();
        const QJsonObject root = readJson(session.statePath());
        writeBytes(session.statePath(), withFirstState(root, [](QJsonObject& state) {
                       state.insert("firmwareVersion", 44);
                   }));
        session.start();
        session.end();
        const QJsonArray devices = readJson(session.statePath()).value("devices").toArray();
        QCOMPARE(
            devices.at(0).toObject().value("state").toObject().value("firmwareVersion").toInt(),
            44);
    }

    void aFileThatCannotBeTheDevicesIsRefused_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("not JSON") << "text";
        QTest::newRow("JSON of another program") << "foreign";
        QTest::newRow("another format version") << "version";
        QTest::newRow("a memory of the wrong size") << "short memory";
        QTest::newRow("memory that is no base64") << "bad base64";
        QTest::newRow("another model's memory") << "other model";
        QTest::newRow("a profile the mouse has not") << "profile";
        QTest::newRow("a firmware version out of range") << "version number";
        QTest::newRow("larger than 16 MiB") << "large";
        QTest::newRow("a symbolic link") << "link";
    }
    void aFileThatCannotBeTheDevicesIsRefused()
    {
        QFETCH(QString, damage);
        SimSessionFixture session(QStringLiteral("kx860"));
        session.start();
        session.device<SimKx860Mouse>()->writeMemory(0x888, "\x0c");
        session.end();
        const QJsonObject root = readJson(session.statePath());
        QVERIFY(!root.isEmpty());
        const QString path = session.statePath();
        const auto changeState = [&](const std::function<void(QJsonObject&)>& change) {
            writeBytes(path, withFirstState(root, change));
        };
        if (damage == "text")
            writeBytes(path, "kx860 4130 memory\n");
        else if (damage == "foreign")
            writeBytes(path, R"({"format": "some-other-program", "version": 1, "devices": []})");
        else if (damage == "version") {
            QJsonObject other = root;
            other.insert("version", 2);
            writeBytes(path, QJsonDocument(other).toJson());
        } else if (damage == "short memory")
            changeState([](QJsonObject& s) { s.insert("memory", QString("AAAA")); });
        else if (damage == "bad base64")
            changeState([](QJsonObject& s) {
                QString memory = s.value("memory").toString();
                memory[10] = QLatin1Char('*');
                s.insert("memory", memory);
            });
        else if (damage == "other model")
            changeState([](QJsonObject& s) {
                s.insert("memory", SimStateFile::bytesValue(SimKx860Mouse::factoryMemory(0x4137)));
            });
        else if (damage == "profile")
            changeState([](QJsonObject& s) { s.insert("profile", 2); });
        else if (damage == "version number")
            changeState([](QJsonObject& s) { s.insert("firmwareVersion", 4294967296.0); });
        else if (damage == "large")
            writeBytes(path, QJsonDocument(root).toJson() + QByteArray(16 * 1024 * 1024, ' '));
        else if (damage == "link") {
            QVERIFY(QFile::rename(path, path + ".target"));
            QVERIFY(QFile::link(path + ".target", path));
        }
        QTest::ignoreMessage(QtWarningMsg, kRefused);
        session.start();
        QCOMPARE(session.device<SimKx860Mouse>()->memory(), SimKx860Mouse::factoryMemory(0x4130));
        QCOMPARE(session.device<SimKx860Mouse>()->firmwareVersion(),
                 SimKx860Mouse::factoryFirmwareVersion(0x4130));
        if (damage == "link") {
            // Not written through the link either: its target is as it was.
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("not written: it is a symbolic link"));
            session.end();
            QCOMPARE(readJson(path + ".target"), root);
        }
    }

    // The file is replaced whole: nothing is left beside it, and a file that
    // cannot be written leaves the one before.
    void theStateFileIsWrittenAtomically()
    {
        SimSessionFixture session(QStringLiteral("kx860"));
        session.start();
        QVERIFY(SimHidBus::instance().saveState());
        const QByteArray first = session.appDir.readFile("SimDevices.json");
        session.device<SimKx860Mouse>()->writeMemory(0x888, "\x0d");
        QVERIFY(SimHidBus::instance().saveState());
        QVERIFY(session.appDir.readFile("SimDevices.json") != first);
        QCOMPARE(QDir(session.appDir.path()).entryList(QDir::Files),
                 QStringList{"SimDevices.json"});

        // The control's "save" writes it at once.
        session.device<SimKx860Mouse>()->writeMemory(0x888, "\x0e");
        QString message;
        QVERIFY(SimControl::execute(QStringLiteral("save"), &message));
        session.start();
        QCOMPARE(session.device<SimKx860Mouse>()->readMemory(0x888, 1), QByteArray("\x0e"));
    }

    // Unplugged and plugged again, a device is the same one with its
    // memory, at a new place on the bus; a connection made before is dead.
    void unplugAndPlugKeepTheDevice()
    {
        SimSessionFixture session(QStringLiteral("kx860"));
        session.start();
        auto mouse = session.device<SimKx860Mouse>();
        const int busId = mouse->busId();
        Kx860Wire before(0x4130);
        QCOMPARE(BYTE(before.exchange(kCable, Kx860Wire::writeCommand(0x888, "\x0c\x00"))[0]),
                 BYTE(1));

        QVERIFY(SimControl::execute(QStringLiteral("unplug kx860")));
        QVERIFY(!session.isOnBus(mouse));
        QVERIFY(before.exchange(kCable, QByteArray("\xA2", 1)).isEmpty());
        QVERIFY(!Kx860Wire(0x4130).isOpen());

        QString message;
        QVERIFY(SimControl::execute(QStringLiteral("plug kx860:4130"), &message));
        QCOMPARE(message, QStringLiteral("kx860:4130 plugged in again"));
        QVERIFY(session.isOnBus(mouse));
        QVERIFY(mouse->busId() != busId);
        QVERIFY(before.exchange(kCable, QByteArray("\xA2", 1)).isEmpty());
        Kx860Wire after(0x4130);
        QCOMPARE(after.exchange(kCable, Kx860Wire::readCommand(0x888, 2)).mid(4, 2),
                 QByteArray("\x0c\x00", 2));
    }

    // A device the list did not have is made as the list would make it,
    // and kept from then on; its receiver reaches the mouse already there.
    void plugMakesANewDeviceAndKeepsIt()
    {
        SimSessionFixture session(QStringLiteral("kx860"));
        session.start();
        QVERIFY(SimControl::execute(QStringLiteral("plug kx860-receiver")));
        auto receiver = session.device<SimKx860Receiver>();
        QVERIFY(receiver && session.isOnBus(receiver));
        QCOMPARE(receiver->mouse(), session.device<SimKx860Mouse>());
        QVERIFY(SimControl::execute(QStringLiteral("unplug kx860-receiver")));
        QVERIFY(SimControl::execute(QStringLiteral("plug kx860-receiver")));
        QCOMPARE(session.device<SimKx860Receiver>(1), nullptr);
        session.end();
        QCOMPARE(readJson(session.statePath()).value("devices").toArray().size(), 2);
    }

    void linesThatAreNoCommandChangeNothing_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ok");
        QTest::newRow("a comment") << "# unplug kx860" << true;
        QTest::newRow("empty") << "   " << true;
        QTest::newRow("unknown verb") << "remove kx860" << false;
        QTest::newRow("no device") << "unplug" << false;
        QTest::newRow("two devices") << "unplug kx860 kx810" << false;
        QTest::newRow("a device not on the bus") << "unplug kx810" << false;
        QTest::newRow("another product id") << "unplug kx860:4137" << false;
        QTest::newRow("a name of no device") << "plug kx999" << false;
        QTest::newRow("plugged in already") << "plug kx860" << false;
        QTest::newRow("a mouse of another family") << "off kx810" << false;
    }
    void linesThatAreNoCommandChangeNothing()
    {
        QFETCH(QString, line);
        QFETCH(bool, ok);
        SimSessionFixture session(QStringLiteral("kx860"));
        session.start();
        const auto before = SimHidBus::instance().devices();
        QString message;
        QCOMPARE(SimControl::execute(line, &message), ok);
        QVERIFY(ok || !message.isEmpty());
        QCOMPARE(SimHidBus::instance().devices(), before);
        QCOMPARE(SimHidBus::instance().keptDevices().size(), 1);
        QVERIFY(session.device<SimKx860Mouse>()->isSwitchedOn());
    }

    // Switched off, the mouse is out of its receiver's reach; switched on,
    // it answers again.
    void aMouseSwitchedOffIsOutOfItsReceiversReach()
    {
        SimSessionFixture session(QStringLiteral("kx860-receiver"));
        session.start();
        Kx860Wire wire(0x1804);
        QCOMPARE(BYTE(wire.exchange(kToMouse, QByteArray("\xA2", 1))[0]), BYTE(1));
        QVERIFY(SimControl::execute(QStringLiteral("off kx860")));
        QCOMPARE(BYTE(wire.exchange(kToMouse, QByteArray("\xA2", 1))[0]),
                 BYTE(SimKx860Mouse::StatusMeaningless));
        QVERIFY(SimControl::execute(QStringLiteral("on kx860:4130")));
        QCOMPARE(BYTE(wire.exchange(kToMouse, QByteArray("\xA2", 1))[0]), BYTE(1));
    }

    // An unpaired receiver names no mouse and reaches none; a pairing ends
    // only when the mouse is switched to pairing, within its search time.
    void anUnpairedReceiverPairsWithTheMouseSwitchedToPairing()
    {
        SimSessionFixture session(QStringLiteral("kx860-receiver:unpaired"));
        session.start();
        Kx860Wire wire(0x1804);
        QCOMPARE(wire.exchange(kToMouse, Kx860Wire::readCommand(0x0004, 4)).mid(4, 2),
                 QByteArray(2, '\0'));
        QCOMPARE(BYTE(wire.exchange(kToMouse, QByteArray("\xA2", 1))[0]),
                 BYTE(SimKx860Mouse::StatusMeaningless));

        QCOMPARE(BYTE(wire.exchange(0xA0, QByteArray("\x81", 1))[0]), BYTE(1));
        for (int query = 0; query < 10; ++query)
            QCOMPARE(workMode(wire), 1);
        // Switched to pairing too long ago: its search has ended.
        QVERIFY(SimControl::execute(QStringLiteral("pair kx860")));
        DeviceClock::advance(10001);
        QCOMPARE(workMode(wire), 1);
        // Switched off, it does not look either.
        QVERIFY(SimControl::execute(QStringLiteral("pair kx860")));
        QVERIFY(SimControl::execute(QStringLiteral("off kx860")));
        QCOMPARE(workMode(wire), 1);
        QVERIFY(SimControl::execute(QStringLiteral("on kx860")));
        QVERIFY(SimControl::execute(QStringLiteral("pair kx860")));
        QCOMPARE(workMode(wire), 0);

        QCOMPARE(wire.exchange(kToMouse, Kx860Wire::readCommand(0x0004, 4)).mid(4, 2),
                 QByteArray("\x30\x41", 2));
        QCOMPARE(BYTE(wire.exchange(kToMouse, QByteArray("\xA2", 1))[0]), BYTE(1));
        session.end();
        session.start();
        QVERIFY(session.device<SimKx860Receiver>()->reachesMouse());
    }

    // The control file: whole lines appended after the start are carried
    // out, once each; older lines, a line too long and a link are not.
    void theControlFileCarriesOutTheLinesAppendedToIt()
    {
        SimSessionFixture session(QStringLiteral("kx860"));
        session.start();
        const auto mouse = session.device<SimKx860Mouse>();
        const QString path = session.controlPath();
        appendLine(path, "unplug kx860\n");
        SimControlWatcher watcher(path);
        QCOMPARE(watcher.poll(), 0);
        QVERIFY(session.isOnBus(mouse));

        appendLine(path, "unplug kx860\nplug kx8");
        QCOMPARE(watcher.poll(), 1);
        QVERIFY(!session.isOnBus(mouse));
        appendLine(path, "60\n");
        QCOMPARE(watcher.poll(), 1);
        QVERIFY(session.isOnBus(mouse));
        QCOMPARE(watcher.poll(), 0);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("control line longer than"));
        appendLine(path, "unplug kx860" + QByteArray(300, ' ') + "\n");
        QCOMPARE(watcher.poll(), 0);
        QVERIFY(session.isOnBus(mouse));

        // Emptied and written anew: read from its start.
        writeBytes(path, "unplug kx860\n");
        QCOMPARE(watcher.poll(), 1);
        QVERIFY(!session.isOnBus(mouse));

        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::link(session.statePath(), path));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is no regular file"));
        SimControlWatcher linked(path);
        appendLine(session.statePath(), "\nplug kx860\n");
        QCOMPARE(linked.poll(), 0);
        QVERIFY(!session.isOnBus(mouse));
    }

    // The program's own watcher, on its thread, in real time.
    void theBusWatchesTheControlFileWhileItRuns()
    {
        SimSessionFixture session(QStringLiteral("kx860"), SimSessionFixture::Control::File, false);
        session.start();
        const auto mouse = session.device<SimKx860Mouse>();
        QVERIFY(QFile::exists(session.controlPath()));
        appendLine(session.controlPath(), "unplug kx860\n");
        QTRY_VERIFY_WITH_TIMEOUT(!session.isOnBus(mouse), 5000);
        appendLine(session.controlPath(), "plug kx860\n");
        QTRY_VERIFY_WITH_TIMEOUT(session.isOnBus(mouse), 5000);
        session.end();
        appendLine(session.controlPath(), "unplug kx860\n");
        QTest::qWait(3 * SimControlWatcher::kPollMs);
        QVERIFY(session.isOnBus(mouse));
    }
};

QTEST_GUILESS_MAIN(TstSimSession)
#include "tst_simsession.moc"
