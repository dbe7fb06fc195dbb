/*
 * Registers argument types by name with Qt's meta-type system, which must know a type before a
 * queued connection can copy it between threads.
 */
#include "QueuedTypes.h"

#include "LightColorParam.h"
#include "WinTypes.h"

#include <QList>
#include <QMap>
#include <QMetaType>

void registerQueuedTypes()
{
    qRegisterMetaType<QMap<int, QList<int>>>("QMap<int,QList<int> >");
    qRegisterMetaType<QList<COLORREF>>("QList<COLORREF>");
    qRegisterMetaType<LightColorParam>("LightColorParam");
    qRegisterMetaType<USHORT>("USHORT");
    qRegisterMetaType<DWORD>("DWORD");
    qRegisterMetaType<QList<DWORD>>("QList<DWORD>");
}
