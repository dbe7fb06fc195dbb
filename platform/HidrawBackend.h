#pragma once
// The real HID devices of the machine, through the kernel's hidraw nodes.
// sysfs lists the nodes and names their devices, hidapi (hidraw backend) does
// the transfers; the report descriptor in sysfs splits a node into its
// top-level collections and gives their report lengths and ids. Opening a
// node needs read and write rights on /dev/hidrawN (see the udev rule in the
// README); enumeration and probing do not.
#include "HidBackend.h"

class HidrawBackend : public HidBackend
{
public:
    // Whether hidapi could be initialised (the HID layer is usable).
    static bool initialise();

    QString name() const override { return QStringLiteral("hidraw"); }
    QList<HidDeviceInfo> enumerate() override;
    // The hidraw nodes of sysfs and the device each belongs to.
    QByteArray fingerprint() override;
    // The nodes coming and going in /dev (HidrawChangeSource).
    std::unique_ptr<HidChangeSource> watchChanges() override;
    std::unique_ptr<HidConnection> connect(const HidDeviceInfo& info, HidAccess access,
                                           HidError* error) override;

    // Whether a collection's input reports begin with a report id. hidraw
    // hands unnumbered reports over without the leading 0; the connection puts
    // it back for them. Without a report descriptor the devices known to send
    // unnumbered reports (the KX860 boot loader) are taken as such.
    static bool hasNumberedInputReports(const HidDeviceInfo& info);

    // Whether this user may read and write the node (an open needs both).
    static bool mayOpen(const QString& node);

    // The ids and names of the node <name> of a class folder like
    // /sys/class/hidraw, from its HID device's uevent and, on USB, from the
    // USB device above it (product and release). False when the node has
    // gone or names no ids.
    static bool describeNode(const QString& classFolder, const QString& name,
                             HidDeviceInfo* info);
    // The report descriptor of a hidraw node ("/dev/hidraw3") from sysfs.
    static QByteArray readReportDescriptor(const QString& node);
    // The node's device in sysfs ("../../devices/.../0003:3F7C:4130.000B/
    // hidraw/hidraw3"): a new one at every plugging, though the node's name
    // may be taken again. Empty when the node has gone.
    static QString nodeInstance(const QString& node);

    // The fingerprint of a class folder like /sys/class/hidraw: each node's
    // name and the target of its link, the device's place in sysfs, which
    // holds the HID device's instance number (a new one for every device
    // the kernel adds, so a node name taken again by another device or by
    // the same one plugged in anew reads differently). "-" when the folder
    // is not there (no hidraw node at all).
    static QByteArray nodesFingerprint(const QByteArray& classFolder);
};
