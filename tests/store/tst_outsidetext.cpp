// Outside texts made harmless: escaped for a log line, without bidirectional
// controls for the window.
#include "LogHandler.h"
#include "OutsideText.h"

#include <QtTest>

class TstOutsideText : public QObject
{
    Q_OBJECT
private slots:
    void escapedForLog_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plain") << "Nick 1.0.3 ok" << "Nick 1.0.3 ok";
        QTest::newRow("non-latin letters stay") << QString::fromUtf8("固件 ü") << QString::fromUtf8("固件 ü");
        QTest::newRow("line ends") << "a\r\nb" << "a\\r\\nb";
        QTest::newRow("tab") << "a\tb" << "a\\tb";
        QTest::newRow("NUL") << QString::fromLatin1("a\0b", 3) << "a\\x00b";
        QTest::newRow("escape code") << "\x1b[31mred" << "\\x1b[31mred";
        QTest::newRow("DEL and C1") << QString::fromUtf8("a\x7f\xc2\x85") << "a\\x7f\\x85";
        QTest::newRow("line separator") << QString(QChar(0x2028)) << "\\u2028";
        QTest::newRow("right-to-left override") << QString(QChar(0x202E)) + "gnp.exe"
                                                << "\\u202egnp.exe";
    }
    void escapedForLog()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(OutsideText::escapedForLog(text), escaped);
    }

    // A forged line inside a message stays inside its own line.
    void aLogLineCannotBeForged()
    {
        const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9));
        const QString line =
            logLine(QtDebugMsg, "v1\r\n2024-05-06 07:08:10: Warning: forged\x1b[2K", when);
        QCOMPARE(line, QString("2024-05-06 07:08:09: v1\\r\\n2024-05-06 07:08:10: Warning: "
                               "forged\\x1b[2K"));
    }

    void withoutBidiControls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        auto u = [](int code) { return QString(QChar(code)); };
        QTest::newRow("plain") << "Macro 1.json" << "Macro 1.json";
        QTest::newRow("right-to-left override") << u(0x202E) + "gnp.exe" << "gnp.exe";
        QTest::newRow("every embedding and override")
            << u(0x202A) + "a" + u(0x202B) + "b" + u(0x202C) + "c" + u(0x202D) + "d" + u(0x202E)
            << "abcd";
        QTest::newRow("isolates") << u(0x2066) + "a" + u(0x2067) + "b" + u(0x2068) + "c" + u(0x2069)
                                  << "abc";
        QTest::newRow("marks") << "a" + u(0x200E) + "b" + u(0x200F) + "c" + u(0x061C) << "abc";
        QTest::newRow("right-to-left letters stay")
            << QString::fromUtf8("שלום abc") << QString::fromUtf8("שלום abc");
        QTest::newRow("zero-width joiner stays") << "a" + u(0x200D) + "b" << "a" + u(0x200D) + "b";
    }
    void withoutBidiControls()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(OutsideText::withoutBidiControls(text), shown);
    }
};

QTEST_GUILESS_MAIN(TstOutsideText)
#include "tst_outsidetext.moc"
