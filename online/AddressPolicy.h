#pragma once
#include <QString>
#include <QUrl>

// Which addresses the online services may reach. The service's base address,
// the analytics endpoint and every address a reply hands out (archives,
// firmware, a newer program) must be https with a host; plain http is
// accepted only for a loopback host (127.0.0.0/8, ::1, localhost), where the
// traffic never leaves the machine. Every other scheme (file:, data:, ftp:,
// ...) is refused, before any request is made.
bool isAllowedOnlineAddress(const QUrl& url);
bool isAllowedOnlineAddress(const QString& address);
