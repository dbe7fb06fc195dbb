#pragma once
// A KX860 manager opened on a simulated mouse (Kx860Fixture), with helpers to
// write macro files and read back what the manager stored.
#include "JsonHandle.h"
#include "Kx860Fixture.h"
#include "Paths.h"
#include "UsbDriverManger860.h"

#include <QDir>
#include <memory>

class Kx860ManagerFixture
{
public:
    explicit Kx860ManagerFixture(USHORT mousePid = 0x4130)
        : f(std::make_unique<Kx860Fixture>(mousePid)), m(std::make_unique<UsbDriverManger860>())
    {
        m->SetDriver(f->driver);
        m->setModel(f->mouseType);
        m->SetPidVid(mousePid, 0x3F7C);
        opened = m->OpenDevice() && m->GetProfileData();
        f->mouse->clearReceivedCommands();
    }
    ~Kx860ManagerFixture()
    {
        m.reset(); // the manager and its driver go before the mouse and the clock
        f.reset();
    }

    static MacroNode keyNode(int vk, int state, int delay)
    {
        MacroNode node;
        node.ValueType = MacroNode::KeyOrButton;
        node.KeyValue = vk;
        node.State = state;
        node.TimeLapse = delay;
        return node;
    }
    static MacroNode pointerNode(int x, int y, int delay)
    {
        MacroNode node;
        node.ValueType = MacroNode::PointerPosition;
        node.CoordinateX = x;
        node.CoordinateY = y;
        node.TimeLapse = delay;
        return node;
    }

    // A macro file in the macro folder; returns its path.
    QString writeMacroFile(const QString& name, const QList<MacroNode>& nodes, int macroType = 0,
                           int repeatTimes = 1, int ignoreDelay = 0) const
    {
        QDir().mkpath(MacroFilesDir());
        const QString path = MacroFilesDir() + QLatin1Char('/') + name + QStringLiteral(".json");
        JsonHandle json;
        json.writeJsonFile(path, QJsonObject{{QStringLiteral("Name"), name}});
        json.setMacroType(path, macroType);
        json.setRepeatTimes(path, repeatTimes);
        json.setIgnoreDelayTime(path, ignoreDelay);
        json.setMacroNodeList(path, nodes);
        return path;
    }

    QByteArray savedRecordBytes(int n) const
    {
        MouseData_Talvo record;
        JsonHandle().getMouseData_Talvo(record, f->mouseType, n);
        return QByteArray(reinterpret_cast<const char*>(&record), int(sizeof record));
    }
    QByteArray savedMacro(int n, int position) const
    {
        MacroData_Talvo block;
        JsonHandle().getMacroData_Talvo(block, f->mouseType, n, position);
        return QByteArray(reinterpret_cast<const char*>(block.bytes), block.macroSize());
    }
    QByteArray mirrorMacro(int block) const
    {
        const MacroData_Talvo& b = m->mirror().macroBlocks[block];
        return QByteArray(reinterpret_cast<const char*>(b.bytes), b.macroSize());
    }
    QByteArray mirrorBytes() const
    {
        return QByteArray(reinterpret_cast<const char*>(&m->mirror()),
                          int(sizeof(TalvoConfigImage)));
    }
    QString configPath(int n) const { return currentConfigJsonFilePath(f->mouseType, n); }

    std::unique_ptr<Kx860Fixture> f;
    std::unique_ptr<UsbDriverManger860> m;
    bool opened = false;
};
