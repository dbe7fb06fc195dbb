#include "LightColorParam.h"
#include "QueuedTypes.h"
#include "WinTypes.h"

#include <QThread>
#include <QtTest>

// Carries each registered type through a queued connection from a thread of
// its own, as the device controller's signals reach the window.
class Sender : public QObject
{
    Q_OBJECT
signals:
    void light(LightColorParam value);
    void words(QList<DWORD> value);
    void colours(QList<COLORREF> value);
    void pid(USHORT value);
    void groups(QMap<int, QList<int>> value);
};

class TstQueuedTypes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerQueuedTypes(); }

    void everyTypeUnderItsName_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"QMap<int,QList<int> >", "QList<COLORREF>", "LightColorParam",
                                 "USHORT", "DWORD", "QList<DWORD>"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void everyTypeUnderItsName()
    {
        QFETCH(QString, name);
        QVERIFY(QMetaType::type(name.toLatin1()) != QMetaType::UnknownType);
    }

    void namesMeanTheRightTypes()
    {
        QCOMPARE(QMetaType::sizeOf(QMetaType::type("LightColorParam")), 30);
        QCOMPARE(QMetaType::type("USHORT"), int(QMetaType::UShort));
        QCOMPARE(QMetaType::type("DWORD"), int(QMetaType::UInt));
    }

    void valuesCrossThreadsWhole()
    {
        Sender sender;
        QThread thread;
        sender.moveToThread(&thread);
        LightColorParam light{};
        light.zones[1].lightMode = 4;
        light.zones[1].colors[2] = 0x00D862;
        LightColorParam lightSeen{};
        QList<DWORD> wordsSeen;
        QList<COLORREF> coloursSeen;
        USHORT pidSeen = 0;
        QMap<int, QList<int>> groupsSeen;
        int arrived = 0;
        QObject receiver; // lives on this thread: the connections are queued
        connect(&sender, &Sender::light, &receiver,
                [&](LightColorParam v) { lightSeen = v, ++arrived; });
        connect(&sender, &Sender::words, &receiver,
                [&](QList<DWORD> v) { wordsSeen = v, ++arrived; });
        connect(&sender, &Sender::colours, &receiver,
                [&](QList<COLORREF> v) { coloursSeen = v, ++arrived; });
        connect(&sender, &Sender::pid, &receiver, [&](USHORT v) { pidSeen = v, ++arrived; });
        connect(&sender, &Sender::groups, &receiver,
                [&](QMap<int, QList<int>> v) { groupsSeen = v, ++arrived; });
        connect(&thread, &QThread::started, &sender, [&] {
            emit sender.light(light);
            emit sender.words({800, 16000});
            emit sender.colours({0x616161});
            emit sender.pid(0x4130);
            emit sender.groups({{1, {2, 3}}});
        });
        thread.start();
        QTRY_COMPARE(arrived, 5);
        thread.quit();
        thread.wait();
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&lightSeen), sizeof lightSeen),
                 QByteArray(reinterpret_cast<const char*>(&light), sizeof light));
        QCOMPARE(wordsSeen, (QList<DWORD>{800, 16000}));
        QCOMPARE(coloursSeen, QList<COLORREF>{0x616161});
        QCOMPARE(pidSeen, USHORT(0x4130));
        QCOMPARE(groupsSeen, (QMap<int, QList<int>>{{1, {2, 3}}}));
    }
};

QTEST_GUILESS_MAIN(TstQueuedTypes)
#include "tst_queuedtypes.moc"
