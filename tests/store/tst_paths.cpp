#include "Paths.h"
#include "TestAppDir.h"

#include <QtTest>

class TstPaths : public QObject
{
    Q_OBJECT
private slots:
    void modelAndFamilyKeys_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("family");
        const QMap<int, QPair<QString, QString>> expected = {
            {2, {"kx520", "kx520"}},    {3, {"kx810", "kx810"}},   {4, {"kx410", "kx410"}},
            {5, {"kx520s", "kx520s"}},  {6, {"kx410s", "kx410s"}}, {7, {"kx560c", "kx560c"}},
            {8, {"kx560q", "kx560q"}},  {9, {"kx860c", "kx860c"}}, {10, {"kx860q", "kx860q"}},
            {11, {"kx860", "kx860"}},   {12, {"kx560", "kx560"}},  {13, {"kx530", "kx530"}},
            {14, {"kx860eu", "kx860"}}, {15, {"kx810", "kx810"}},  {16, {"kx810", "kx520"}},
            {17, {"kx810", "kx810"}},   {18, {"kw640", "kw640"}},
        };
        QList<int> types;
        for (int t = 0; t <= 20; ++t)
            types << t;
        types << 99 << -1;
        for (int t : types) {
            const auto keys = expected.value(t, {"kx810", "kx810"});
            QTest::addRow("type %d", t) << t << keys.first << keys.second;
        }
    }
    void modelAndFamilyKeys()
    {
        QFETCH(int, type);
        QFETCH(QString, model);
        QFETCH(QString, family);
        QCOMPARE(MouseTypeName(type), model);
        QCOMPARE(MouseFamilyName(type), family);
    }

    void configurationFilesAndTheirFolders()
    {
        TestAppDir app;
        const QString factory = currentConfigJsonFilePath(11, 0);
        QCOMPARE(factory, app.path() + "/ConfigFiles/MouseFile/kx860/OriginalFile/Config0.json");
        QVERIFY(QFileInfo(factory).absoluteDir().exists());
        QVERIFY(!QFile::exists(factory));

        const QString third = currentConfigJsonFilePath(11, 3);
        QCOMPARE(third,
                 app.path() + "/ConfigFiles/MouseFile/kx860/AFile/ConfigJsonFile/Config3.json");
        QVERIFY(QFileInfo(third).absoluteDir().exists());

        const QString gear = CpiSettingJsonPath(3, 5);
        QCOMPARE(gear,
                 app.path() +
                     "/ConfigFiles/MouseFile/kx810/AFile/CPIUIInterfaceFile/5/CpiSetting.json");
        QVERIFY(QFileInfo(gear).absoluteDir().exists());

        const QString picture = currentPicturePath(13, "0");
        QCOMPARE(picture,
                 app.path() + "/ConfigFiles/MouseFile/kx530/AFile/PictureFile/0/drawImage.BMP");
        QVERIFY(QDir(app.path() + "/ConfigFiles/MouseFile/kx530/AFile/PictureFile/0").exists());
        QCOMPARE(currentPicturePath(13, "0"), picture); // again: folder already there

        QCOMPARE(MacroFilesDir(), app.path() + "/ConfigFiles/MacroFiles");
        QCOMPARE(PlayerCustomDir(), app.path() + "/ConfigFiles/MacroFiles/PlayerCustom");
        QVERIFY(QDir(PlayerCustomDir()).exists());
    }

    void pathsThatCreateNothing()
    {
        TestAppDir app;
        QCOMPARE(ConfigFilesDir(), app.path() + "/ConfigFiles");
        QCOMPARE(currentConfigMouseLocalFilePath(99),
                 app.path() + "/ConfigFiles/MouseFile/kx810/AFile");
        QCOMPARE(currentDefaultPicturePath(11),
                 app.path() + "/ConfigFiles/RecoverFile/PictureFile/kx860/drawImage.BMP");
        QCOMPARE(TranslateJsonPath(), app.path() + "/Language/translate.json");
        QCOMPARE(currentFirmWareDate(14), app.path() + "/Update/Clouds/kx860eu/versiondate.txt");
        QCOMPARE(QDir(app.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(TstPaths)
#include "tst_paths.moc"
