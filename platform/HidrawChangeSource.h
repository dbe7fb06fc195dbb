#pragma once
// The hidraw nodes coming and going, through inotify on the device folder
// (/dev): the kernel makes and removes /dev/hidrawN as it adds and removes a
// HID device (or udev does, where the kernel keeps no device folder), so a
// node that comes or goes is a change of the listing. Other files of the
// folder are left out.
#include "HidChangeSource.h"

#include <QByteArray>
#include <memory>

class HidrawChangeSource : public HidChangeSource
{
public:
    // Null when the folder cannot be watched (no inotify, no folder): the
    // listing then has to be polled.
    static std::unique_ptr<HidrawChangeSource> watch(const QByteArray& folder = "/dev");
    ~HidrawChangeSource() override;
    HidrawChangeSource(const HidrawChangeSource&) = delete;
    HidrawChangeSource& operator=(const HidrawChangeSource&) = delete;

    int descriptor() const override { return m_fd; }
    bool takeChanges() override;
    bool watching() const override { return m_watching; }

private:
    explicit HidrawChangeSource(int fd) : m_fd(fd) {}
    const int m_fd;
    bool m_watching = true;
};
