#pragma once
// The state file of the simulated devices (QZR07_SIM_STATE): what each device
// of the simulated bus keeps over a power cycle (SimHidDevice::memoryState),
// so that the next start finds the devices as the last one left them.
//
// The file is one JSON object:
//
//   {"format": "qzr07-simulated-devices", "version": 1,
//    "devices": [{"device": "kx860:4130", "state": {...}}, ...]}
//
// "device" is the kind's name and the product id (SimHidDevice::kindKey);
// devices of the same key are matched in their order. It is written
// atomically (a new file renamed over the old one). A file that is not such
// an object, is larger than 16 MiB, or is reached through a symbolic link is
// refused whole; an entry that its device cannot hold is refused alone. Each
// refusal is a warning naming the file and the reason, and the devices
// concerned keep their factory memory.
#include "SimHidDevice.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <memory>

class SimStateFile
{
public:
    using DeviceList = QList<std::shared_ptr<SimHidDevice>>;

    // The file QZR07_SIM_STATE names (empty: none).
    static QString pathFromEnvironment();

    // Restores the devices from the file; a missing file restores nothing
    // and is no error. Returns the number of devices restored.
    static int restore(const QString& path, const DeviceList& devices);
    // Writes the state of the devices; false (with a warning) when the file
    // cannot be written.
    static bool save(const QString& path, const DeviceList& devices);

    // Helpers of the devices' own state objects: bytes as base64 text, and
    // reading them back with their exact size, or an integer within bounds;
    // false with the reason in *why otherwise.
    static QJsonValue bytesValue(const QByteArray& bytes);
    static bool readBytes(const QJsonObject& state, const QString& key, int size, QByteArray* bytes,
                          QString* why);
    static bool readInteger(const QJsonObject& state, const QString& key, qint64 min, qint64 max,
                            qint64* value, QString* why);
    static bool readObject(const QJsonObject& state, const QString& key, QJsonObject* value,
                           QString* why);
};
