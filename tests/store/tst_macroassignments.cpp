// The record of the macro files the buttons of each configuration play:
// links kept per model and configuration, forgotten one by one or all at
// once, and a record from elsewhere (the cloud) read only as far as it is
// sound.
#include "MacroAssignments.h"
#include "Paths.h"
#include "TestAppDir.h"

#include <QFile>
#include <QtTest>

namespace {
constexpr int kQzr07 = 11;
const QString kRecord = QStringLiteral("ConfigFiles/MouseFile/kx860/AFile/MacroAssignments.json");

QString macro(const QString& relative)
{
    return MacroFilesDir() + QLatin1Char('/') + relative;
}
} // namespace

class TstMacroAssignments : public QObject
{
    Q_OBJECT
private slots:
    void linksPerConfigurationAndButton()
    {
        TestAppDir dir;
        const QString a = macro("PlayerCustom/a.json");
        const QString b = macro("Group/b.json");
        QVERIFY(MacroAssignments::macrosOf(kQzr07, 1, 4).isEmpty()); // no record yet
        QVERIFY(MacroAssignments::setMacros(kQzr07, 1, 4, {b, a})); // a list, in its order
        QVERIFY(MacroAssignments::setMacros(kQzr07, 3, 7, {a}));
        QVERIFY(MacroAssignments::setMacros(14, 3, 7, {b})); // another model's record
        QCOMPARE(MacroAssignments::macrosOf(kQzr07, 1, 4), (QStringList{b, a}));
        QCOMPARE(MacroAssignments::macrosOf(kQzr07, 3, 7), QStringList{a});
        QVERIFY(MacroAssignments::macrosOf(kQzr07, 2, 4).isEmpty());
        const QVector<MacroAssignments::Use> uses = MacroAssignments::usesOf(kQzr07, a);
        QCOMPARE(uses.size(), 2);
        QCOMPARE(uses.at(0).configNumber, 1);
        QCOMPARE(uses.at(0).button, 4);
        QCOMPARE(uses.at(1).configNumber, 3);
        QCOMPARE(uses.at(1).button, 7);
        QCOMPARE(MacroAssignments::usesOf(kQzr07, b).size(), 1);
        // Stored relative to the macro folder: the record moves with the folder.
        QVERIFY(dir.readFile(kRecord).contains("PlayerCustom/a.json"));
        QVERIFY(!dir.readFile(kRecord).contains(dir.path().toUtf8()));

        QVERIFY(MacroAssignments::setMacros(kQzr07, 1, 4, {}));
        QVERIFY(MacroAssignments::macrosOf(kQzr07, 1, 4).isEmpty());
        QCOMPARE(MacroAssignments::usesOf(kQzr07, a).size(), 1);
        MacroAssignments::forgetAll(kQzr07);
        QVERIFY(MacroAssignments::usesOf(kQzr07, a).isEmpty());
        QCOMPARE(MacroAssignments::usesOf(14, b).size(), 1);
    }

    // A file outside the macro folder is no macro of the program's: it is
    // not recorded.
    void onlyFilesOfTheMacroFolder()
    {
        TestAppDir dir;
        QVERIFY(MacroAssignments::setMacros(kQzr07, 1, 4, {dir.filePath("elsewhere.json")}));
        QVERIFY(!QFile::exists(dir.filePath(kRecord)));
        QVERIFY(MacroAssignments::macrosOf(kQzr07, 1, 4).isEmpty());
    }

    // A record that came from elsewhere: entries of the wrong kind and paths
    // that leave the macro folder count for nothing; the sound ones hold.
    void aHostileRecordYieldsOnlyItsSoundEntries_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QStringList>("button4"); // relative to the macro folder
        QTest::newRow("not JSON") << QByteArray("{\"1\": [") << QStringList{};
        QTest::newRow("an array on top") << QByteArray("[1, 2]") << QStringList{};
        QTest::newRow("a configuration of the wrong kind")
            << QByteArray("{\"1\": \"x\"}") << QStringList{};
        QTest::newRow("a button of the wrong kind")
            << QByteArray("{\"1\": {\"4\": \"a.json\"}}") << QStringList{};
        QTest::newRow("paths that leave the folder")
            << QByteArray("{\"1\": {\"4\": [\"../../../etc/passwd\", \"/etc/passwd\", 7, "
                          "\"Group/../../x.json\", \"PlayerCustom/a.json\"]}}")
            << QStringList{"PlayerCustom/a.json"};
    }
    void aHostileRecordYieldsOnlyItsSoundEntries()
    {
        QFETCH(QByteArray, record);
        QFETCH(QStringList, button4);
        TestAppDir dir;
        dir.writeFile(kRecord, record);
        QStringList expected;
        for (const QString& relative : button4)
            expected << macro(relative);
        QCOMPARE(MacroAssignments::macrosOf(kQzr07, 1, 4), expected);
        // A record that cannot be read is replaced by a sound one on the next change.
        QVERIFY(MacroAssignments::setMacros(kQzr07, 2, 5, {macro("PlayerCustom/b.json")}));
        QCOMPARE(MacroAssignments::macrosOf(kQzr07, 2, 5), QStringList{macro("PlayerCustom/b.json")});
    }
};

QTEST_GUILESS_MAIN(TstMacroAssignments)
#include "tst_macroassignments.moc"
