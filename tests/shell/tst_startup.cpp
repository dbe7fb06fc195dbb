/*
 * Checks the helpers for starting up: the command-line switch for the file log, the choice of a
 * translation row by locale, the shipped translation table, and the loading of fonts and the style
 * sheet. The first two tests run once per row of their _data slots, and the tests that need files
 * write them into a TestAppDir of their own. The default locale, the loaded texts and the font
 * substitutions belong to the whole process, so what one test sets can reach the next.
 */
#include "JsonHandle.h"
#include "StartUp.h"
#include "TestAppDir.h"
#include "TranslateArray.h"

#include <QApplication>
#include <QtTest>

class TstStartUp : public QObject
{
    Q_OBJECT
private slots:
    void fileLogSwitch_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("log");
        QTest::newRow("none") << QStringList{"prog"} << false;
        QTest::newRow("-d first") << QStringList{"prog", "-d"} << true;
        QTest::newRow("-d among others") << QStringList{"prog", "x", "-d", "y"} << true;
        // The match is exact and minds the case: "-D", "--d" and "-dd" all leave the log off.
        QTest::newRow("-D") << QStringList{"prog", "-D"} << false;
        QTest::newRow("--d") << QStringList{"prog", "--d"} << false;
        QTest::newRow("-dd") << QStringList{"prog", "-dd"} << false;
        // The scan includes argv[0], so a program started under the name "-d" asks for the log
        // too.
        QTest::newRow("program path -d") << QStringList{"-d"} << true;
    }
    void fileLogSwitch()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, log);
        QList<QByteArray> bytes;
        for (const QString& argument : arguments)
            bytes << argument.toLocal8Bit();
        // Filled only once bytes is complete, since the pointers lead into the arrays bytes owns.
        // No null pointer ends the list, so the callee has to go by the count.
        QVector<const char*> argv;
        for (const QByteArray& argument : bytes)
            argv << argument.constData();
        QCOMPARE(argumentsRequestFileLog(argv.size(), argv.constData()), log);
    }

    void languageRows_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("row");
        QTest::newRow("Chinese, China") << QLocale(QLocale::Chinese, QLocale::China) << 0;
        QTest::newRow("Chinese, Taiwan")
            << QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan) << 0;
        QTest::newRow("English") << QLocale(QLocale::English) << 1;
        // French and Japanese get the same row as English. No locale here leads to row 5.
        QTest::newRow("French") << QLocale(QLocale::French) << 1;
        QTest::newRow("Japanese") << QLocale(QLocale::Japanese) << 1;
        QTest::newRow("Korean") << QLocale(QLocale::Korean) << 2;
        QTest::newRow("Albanian") << QLocale(QLocale::Albanian) << 3;
        QTest::newRow("German") << QLocale(QLocale::German) << 4;
        QTest::newRow("Italian") << QLocale(QLocale::Italian) << 6;
        QTest::newRow("Spanish") << QLocale(QLocale::Spanish) << 7;
        QTest::newRow("Dutch") << QLocale(QLocale::Dutch) << 8;
        QTest::newRow("Portuguese, Brazil") << QLocale(QLocale::Portuguese, QLocale::Brazil) << 9;
        QTest::newRow("Russian") << QLocale(QLocale::Russian) << 10;
        QTest::newRow("Ukrainian") << QLocale(QLocale::Ukrainian) << 11;
    }
    void languageRows()
    {
        QFETCH(QLocale, locale);
        QFETCH(int, row);
        TestAppDir app;
        // Each row's text 0 names the row, so the loaded array shows which row came in.
        QJsonArray rows;
        // Twelve rows, so that the highest one expected, 11 for Ukrainian, exists.
        for (int r = 0; r < 12; ++r)
            rows.append(QJsonArray{QStringLiteral("row%1").arg(r)});
        app.writeFile("Language/translate.json", QJsonDocument(rows).toJson());
        // A default-constructed QLocale takes the default of this moment, so it must come before
        // setDefault. The default is put back ahead of the comparisons because a failing QCOMPARE
        // leaves the function at once.
        const QLocale previous;
        QLocale::setDefault(locale);
        loadSysLanguage();
        QLocale::setDefault(previous);
        QCOMPARE(translatedText(0), QStringLiteral("row%1").arg(row));
        // Each row holds one text only, so index 1 lies past its end and must give an empty
        // string.
        QCOMPARE(translatedText(1), QString());
    }

    void shippedTranslationsHaveEveryRow()
    {
        QFile built(QStringLiteral(QZR07_TRANSLATE_JSON));
        QVERIFY(built.open(QIODevice::ReadOnly));
        const QJsonArray rows = QJsonDocument::fromJson(built.readAll()).array();
        // Unreadable JSON gives an empty array and fails here as well.
        QCOMPARE(rows.size(), 12);
        QSet<QString> names;
        for (const QJsonValue& row : rows) {
            QCOMPARE(row.toArray().size(), 600);
            for (int n : {0, 342, 343})
                QVERIFY(!row.toArray().at(n).toString().isEmpty());
            names << row.toArray().at(0).toString();
        }
        // The set drops duplicates: 12 names mean that no two rows share their text 0.
        QCOMPARE(names.size(), 12);
    }

    void fontFiles()
    {
        TestAppDir app;
        app.writeFile("Font/broken.ttf", "not a font");
        // Must be announced before the load; the test also fails if the message never comes.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression("^error : addApplicationFont .*broken.ttf"));
        loadFontFolder();
        // A missing file must yield the default font.
        const QFont font = loadFontFile(app.filePath("Font/absent.ttf"));
        QCOMPARE(font, QFont());
    }

    void styleSheetIsCompiledIn()
    {
        const QString sheet = readStyleSheet();
        QVERIFY(sheet.contains("QScrollBar:vertical"));
        QVERIFY(sheet.contains("Source Han Sans CN"));
        QVERIFY(sheet.contains("ConfigureButton_5"));
    }

    void styleFamilyResolvesToAnInstalledFont()
    {
        substituteMissingFonts();
        // QFontInfo tells which font was really matched, while QFont would only repeat the family
        // asked for.
        const QFontInfo info(QFont(QStringLiteral("Source Han Sans CN")));
        // Either the family itself or its installed twin carries CJK glyphs.
        const QString family = info.family();
        QVERIFY2(family.contains("Source Han") || family.contains("Noto Sans CJK"),
                 qPrintable(family));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TstStartUp test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_startup.moc"
