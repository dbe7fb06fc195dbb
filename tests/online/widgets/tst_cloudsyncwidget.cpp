// The cloud page against a web service of our own on 127.0.0.1: the upload
// and download sequences with their warnings, the folder replacement, the
// download check and the password change.
#include "AccountInputChecks.h"
#include "CloudSyncWidget.h"
#include "FakeCloud.h"
#include "OnlineFixture.h"
#include "Paths.h"
#include "TextFit.h"
#include "TranslationFixture.h"
#include "UnprivilegedRun.h"
#include "WarningType.h"

#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

// The model number handed to the page and to the local path helper. The service knows the same
// model by the key kx860, which is why the tests look up its archive record under that text.
constexpr int kQzr07 = 11;

// Every file below a folder, by relative path, with its bytes.
QMap<QString, QByteArray> treeOf(const QString& folder)
{
    // Keys are relative to the folder, so trees taken from two different application directories
    // compare equal when names and bytes agree. Hidden files count too, so a stray one would show
    // up as a difference. Empty subfolders leave no entry, and a folder that does not exist gives
    // an empty map.
    QMap<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        tree.insert(QDir(folder).relativeFilePath(path), file.readAll());
    }
    return tree;
}

// The warnings the page asked for, in order; a message follows its type.
struct WarningLog
{
    // The connected functions hold the address of this log, so it must stay where it was built and
    // not be copied or moved. The page is the context object, which ends both connections when the
    // page is destroyed.
    explicit WarningLog(CloudSyncWidget* page)
    {
        // A plain warning adds a null message, so both lists grow together: types[i] and
        // messages[i] describe the same warning. A test that looks at messages.last() therefore
        // sees the text of the last warning, or an empty one if it came without text.
        QObject::connect(page, &CloudSyncWidget::sig_ShowWarningDialogOnCloudSyncWidget, page,
                         [this](int type) { types << type, messages << QString(); });
        QObject::connect(
            page, &CloudSyncWidget::sig_ShowWarningDialogWithSpecifyMessageOnCloudSyncWidget, page,
            [this](int type, const QString& message) { types << type, messages << message; });
    }
    QList<int> types;
    QStringList messages;
};

// A page for the QZR07 with short waits, its warnings and its signals.
struct Page
{
    Page()
    {
        // The constructor body runs after all members are built, so a signal caused by these two
        // calls is already seen by the log and the spies.
        page.setMouseType(kQzr07);
        page.setWaitTimeouts(2000, 3000);
    }
    // Must stay the first member. Members are built in order of declaration, and the log and the
    // spies below all connect to this page while they are being built.
    CloudSyncWidget page;
    WarningLog warnings{&page};
    QSignalSpy removeOld{&page, &CloudSyncWidget::sig_RemoveOldFile};
    QSignalSpy reloadConfig{&page, &CloudSyncWidget::sig_LoadConfigFileAfterDownloadSucced};
    QSignalSpy reloadMacros{&page, &CloudSyncWidget::sig_LoadMacroFile};
    QSignalSpy loading{&page, &CloudSyncWidget::sig_ShowLoadingDialog};
    QSignalSpy loaded{&page, &CloudSyncWidget::sig_EndLoadingDialog};

    // These three look a child up by its object name and give null when there is none. The tests
    // use the result directly, so renaming a widget in the page means changing the name here in
    // the tests as well.
    QPushButton* button(const char* name) const { return page.findChild<QPushButton*>(name); }
    QLabel* label(const char* name) const { return page.findChild<QLabel*>(name); }
    QLineEdit* edit(const char* name) const { return page.findChild<QLineEdit*>(name); }
};

// Puts three files into the model folder and two into the macro folder. The round trip test counts
// on the three. The set covers subfolders, a binary file and file names with a space, all of which
// have to survive zipping and unpacking.
void fillLocalFolders(const TestAppDir& app)
{
    // The path helper's result is made relative to the application directory, since the files
    // below are named relative to it, like the macro files.
    const QString model =
        QDir(app.path()).relativeFilePath(currentConfigMouseLocalFilePath(kQzr07));
    app.writeFile(model + "/Config1.json", R"({"cpi":[400,800]})");
    app.writeFile(model + "/PictureFile/Picture1.bmp", QByteArray(300, '\x5a'));
    app.writeFile(model + "/CpiSetting/Cpi1.json", "{}");
    app.writeFile("ConfigFiles/MacroFiles/Group1/Macro one.json", R"({"MacroLength":9})");
    app.writeFile("ConfigFiles/MacroFiles/Group2/Macro two.json", R"({"MacroLength":3})");
}

QString modelFolder()
{
    // Worked out anew on each call and not kept, because the round trip test changes the
    // application directory between its two calls.
    return currentConfigMouseLocalFilePath(kQzr07);
}

} // namespace

// Tests that talk to the service build their own server fixture first, then the cloud, the local
// folders and the page, so no state passes from one test to the next. The order matters: the cloud
// installs itself as the server's script, and the page needs an answering service before a
// sequence starts.
class TstCloudSyncWidget : public QObject
{
    Q_OBJECT
private slots:
    void pathStatus_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("configType");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("offered");
        QTest::newRow("address") << 0 << "macro"
                                 << "https://h/a.zip" << 1 << true;
        QTest::newRow("no macro archive") << 0 << "macro"
                                          << "" << 2 << false;
        QTest::newRow("no model archive") << 0 << "kx860"
                                          << "" << 3 << false;
        // A code other than 0 outweighs the address: although a path is given, the status is 2 and
        // nothing is offered.
        QTest::newRow("refused") << 7 << "macro"
                                 << "https://h/a.zip" << 2 << false;
        QTest::newRow("login expired") << 10011 << ""
                                       << "" << 2 << false;
        // Code -1 stands for no usable answer. That says nothing about whether an archive exists,
        // so the download stays offered, unlike the statuses 2 and 3.
        QTest::newRow("unreachable") << -1 << ""
                                     << "" << 4 << true;
    }
    void pathStatus()
    {
        QFETCH(int, code);
        QFETCH(QString, configType);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(bool, offered);
        QCOMPARE(int(CloudPath::statusOf(code, configType, path)), status);
        // Takes the status from the row and not from the call above, so the two functions are
        // checked independently. Of the four statuses only 1 and 4 offer the download.
        QCOMPARE(CloudPath::downloadOffered(CloudPath::Status(status)), offered);
    }

    void uploadRecordsBothArchives()
    {
        OnlineFixture net;
        FakeCloud cloud(net.server);
        fillLocalFolders(net.app);
        Page p;
        // Disabled beforehand so that finding the button enabled at the end proves the upload did
        // it.
        p.button("DownloadButton")->setEnabled(false);

        // The slot returns only after the whole sequence has ended, answers included. That is why
        // the checks can follow at once without waiting for signals.
        p.page.slot_startToUploadConfigFiles();

        QCOMPARE(p.warnings.types, QList<int>{Warning::UploadDone});
        QCOMPARE(p.removeOld.count(), 1);
        QVERIFY(p.button("DownloadButton")->isEnabled());
        QCOMPARE(QSet<QString>(cloud.uploads.keyBegin(), cloud.uploads.keyEnd()),
                 (QSet<QString>{"LocalFile.zip", "MacroFiles.zip"}));
        // The page has to save the path exactly as the upload reply gave it. The record is keyed
        // by the configType of the save request, which is empty for the macros.
        QCOMPARE(cloud.saved.value("kx860"), QString("/files/LocalFile.zip"));
        QCOMPARE(cloud.saved.value(""), QString("/files/MacroFiles.zip"));
        // One loading dialog covers the upload of both archives.
        QCOMPARE(p.loading.count(), 1);
        QVERIFY(!p.page.isSequenceRunning());
    }

    // Whatever ends an upload early, the former-form copies still go.
    void uploadFailures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QList<int>>("warnings");
        QTest::addColumn<QString>("message");
        // An upper limit, not an exact count. Where the upload endpoint itself is overridden, the
        // cloud stores nothing and the count is 0; in the other two rows the model archive may
        // arrive, but the macro archive must not.
        QTest::addColumn<int>("uploads");
        QTest::newRow("macros cannot be zipped")
            << "macro folder" << QList<int>{Warning::UploadFailed} << "" << 1;
        // An expired login gives two warnings in this order, and the checked message is the one
        // that came with the last of them.
        QTest::newRow("login expired at save")
            << "10011" << QList<int>{Warning::LoginExpired, Warning::UploadFailed}
            << "message 10011" << 1;
        // Code 0 alone does not make an upload successful. The reply has no filePath, so there is
        // nothing to save, and the page fails with the text of that very reply.
        QTest::newRow("upload names no file")
            << "empty path" << QList<int>{Warning::UploadFailed} << "message 0" << 1;
        QTest::newRow("upload refused")
            << "refused" << QList<int>{Warning::UploadFailed} << "message 5" << 1;
    }
    void uploadFailures()
    {
        QFETCH(QString, fault);
        QFETCH(QList<int>, warnings);
        QFETCH(QString, message);
        QFETCH(int, uploads);
        OnlineFixture net;
        FakeCloud cloud(net.server);
        fillLocalFolders(net.app);
        Page p;
        // The macro folder row gets no answer at all and ends only when the wait runs out, so the
        // waits are cut down to keep the test quick.
        p.page.setWaitTimeouts(300, 300);
        if (fault == "macro folder") {
            // A file where the macro folder belongs: nothing to zip, no answer.
            QDir(net.app.filePath("ConfigFiles/MacroFiles")).removeRecursively();
            // The folder has to be removed first, since a file cannot take the name of an existing
            // folder.
            net.app.writeFile("ConfigFiles/MacroFiles", "not a folder");
        } else if (fault == "10011") {
            // The function always returns a response, so the override stays in force for every
            // request to this endpoint and the normal recording is never reached.
            cloud.override(TLAccountManage::ConfigSaveEndpoint,
                           [](const LocalHttpServer::Request&) { return FakeCloud::reply(10011); });
        } else if (fault == "empty path") {
            cloud.override(TLAccountManage::UploadEndpoint,
                           [](const LocalHttpServer::Request&) { return FakeCloud::reply(0); });
        } else {
            cloud.override(TLAccountManage::UploadEndpoint,
                           [](const LocalHttpServer::Request&) { return FakeCloud::reply(5); });
        }
        // The counterpart of the successful upload: the button starts disabled and must still be
        // disabled after the failure.
        p.button("DownloadButton")->setEnabled(false);

        p.page.slot_startToUploadConfigFiles();

        QCOMPARE(p.warnings.types, warnings);
        QCOMPARE(p.warnings.messages.last(), message);
        QCOMPARE(p.removeOld.count(), 1);
        QVERIFY(!p.button("DownloadButton")->isEnabled());
        QVERIFY(cloud.uploads.size() <= uploads);
    }

    // Upload from one application directory, download into a fresh one:
    // both folders come back byte for byte.
    void roundTripIntoFreshDirectory()
    {
        OnlineFixture net;
        FakeCloud cloud(net.server);
        fillLocalFolders(net.app);
        const auto configBefore = treeOf(modelFolder());
        const auto macrosBefore = treeOf(MacroFilesDir());
        // Guards the comparisons further down: two empty trees would also be equal, so the source
        // must be known to hold its three files.
        QCOMPARE(configBefore.size(), 3);
        {
            // The uploading page lives in its own block and is gone before the application
            // directory changes, so the download starts with a page that knows nothing of the
            // upload.
            Page p;
            p.page.slot_startToUploadConfigFiles();
            QCOMPARE(p.warnings.types, QList<int>{Warning::UploadDone});
        }

        TestAppDir fresh;
        // The fresh directory has no service address of its own. This file points it to the same
        // local server, where the cloud still holds the uploaded archives, and it must be written
        // before the page is created.
        fresh.writeFile("ServiceAddresses.ini",
                        "[Service]\nWebService=" + net.server.urlText().toUtf8() + "\n");
        Page p;
        p.page.slot_startToDownLoadFiles();

        QCOMPARE(p.warnings.types, QList<int>{Warning::DownloadDone});
        QCOMPARE(treeOf(modelFolder()), configBefore);
        QCOMPARE(treeOf(MacroFilesDir()), macrosBefore);
        QCOMPARE(p.reloadConfig.count(), 1);
        // The reload signal has to carry 1 as its first argument.
        QCOMPARE(p.reloadConfig.at(0).at(0).toInt(), 1);
        QCOMPARE(p.reloadMacros.count(), 1);
        // The downloaded archives stay beside their folders.
        QVERIFY(QFile::exists(modelFolder() + ".zip"));
        QVERIFY(QFile::exists(MacroFilesDir() + ".zip"));
    }

    // A download that brings something other than an archive leaves the
    // local folder exactly as it was.
    void badDownloadKeepsFolder_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("error page") << QByteArray("<html>Not here</html>") << 200;
        QTest::newRow("nothing") << QByteArray() << 200;
        // The body begins like a zip archive, so here only the status 500 tells the page that the
        // download failed.
        QTest::newRow("http error") << QByteArray("PK\x03\x04") << 500;
    }
    void badDownloadKeepsFolder()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        OnlineFixture net;
        FakeCloud cloud(net.server);
        fillLocalFolders(net.app);
        cloud.saved.insert("", "/files/MacroFiles.zip");
        const auto before = treeOf(MacroFilesDir());
        // Replaces the cloud's own script. Every GET now brings the faulty body, and every other
        // request gets a good macro address, so the failure can only come from the download
        // itself. The captured row values are declared before the fixture and so outlive the
        // server that calls this function.
        net.server.setScript([&](const LocalHttpServer::Request& request) {
            if (request.method == "GET")
                return LocalHttpServer::Response::withStatus(status, body);
            return FakeCloud::reply(0, {{"filePath", cloud.addressOf("/files/MacroFiles.zip")}},
                                    {{"configType", "macro"}});
        });
        Page p;
        p.page.slot_startToDownLoadFiles();

        QCOMPARE(p.warnings.types, QList<int>{Warning::DownloadFailed});
        // This failure comes without a text, because the path answers were fine and there is no
        // service message to pass on.
        QCOMPARE(p.warnings.messages, QStringList{QString()});
        QCOMPARE(treeOf(MacroFilesDir()), before);
        QVERIFY(!QFile::exists(MacroFilesDir() + ".zip"));
        QCOMPARE(p.reloadMacros.count(), 0);
        // Nothing of the attempt is left beside the folder.
        QCOMPARE(QDir(ConfigFilesDir())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"MacroFiles", "MouseFile"}));
    }

    // A downloaded archive kept from an earlier download that the user made
    // read-only is not replaced: the download fails, the folders stay as
    // they were, and once the archive is writable again the next download
    // goes through. Run as an ordinary user, to whom a file's mode applies.
    void aReadOnlyArchiveFailsTheDownload()
    {
        QZR07_RUN_UNPRIVILEGED();
        OnlineFixture net;
        FakeCloud cloud(net.server);
        fillLocalFolders(net.app);
        {
            Page upload;
            upload.page.slot_startToUploadConfigFiles();
            QCOMPARE(upload.warnings.types, QList<int>{Warning::UploadDone});
        }
        const QString archive = MacroFilesDir() + ".zip";
        QFile earlier(archive);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("the archive kept before");
        earlier.close();
        // Permissions change only after the content is written and the file closed, since a
        // read-only file could not be opened for writing. The name stays usable through the closed
        // QFile, which the later change back relies on.
        QVERIFY(earlier.setPermissions(QFile::ReadOwner));
        const auto macrosBefore = treeOf(MacroFilesDir());
        const auto configBefore = treeOf(modelFolder());
        {
            Page p;
            p.page.slot_startToDownLoadFiles();
            // Asks only that the failure is among the warnings and leaves open whether others come
            // with it.
            QVERIFY(p.warnings.types.contains(Warning::DownloadFailed));
            QCOMPARE(p.reloadMacros.count(), 0);
        }
        QCOMPARE(treeOf(MacroFilesDir()), macrosBefore);
        // The model's archive is not the blocked one, yet its folder must stay unchanged too: one
        // failing archive stops the replacement of both.
        QCOMPARE(treeOf(modelFolder()), configBefore);
        QFile kept(archive);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("the archive kept before"));
        kept.close();

        QVERIFY(earlier.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
        Page p;
        p.page.slot_startToDownLoadFiles();
        QCOMPARE(p.warnings.types, QList<int>{Warning::DownloadDone});
        QCOMPARE(treeOf(MacroFilesDir()), macrosBefore);
    }

    void downloadPathAnswers_data()
    {
        // Only whether this is empty matters: empty removes the macro record left by the upload,
        // anything else keeps it.
        QTest::addColumn<QString>("macroPath");
        QTest::addColumn<int>("configCode");
        QTest::addColumn<QList<int>>("warnings");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("reloads");
        QTest::newRow("no macro archive")
            << "" << 0 << QList<int>{Warning::DownloadFailed} << "message 0" << 0;
        // A missing model archive is no error as long as the macros are there. Both reload signals
        // are still expected once, although only the macro folder was replaced.
        QTest::newRow("no model archive: macros only")
            << "/files/MacroFiles.zip" << 0 << QList<int>{Warning::DownloadDone} << "" << 1;
        // The macro path is good, but the refused model path ends the sequence, so neither reload
        // signal may come.
        QTest::newRow("model path login expired")
            << "/files/MacroFiles.zip" << 10011
            << QList<int>{Warning::LoginExpired, Warning::DownloadFailed} << "message 10011" << 0;
    }
    void downloadPathAnswers()
    {
        QFETCH(QString, macroPath);
        QFETCH(int, configCode);
        QFETCH(QList<int>, warnings);
        QFETCH(QString, message);
        QFETCH(int, reloads);
        OnlineFixture net;
        FakeCloud cloud(net.server);
        fillLocalFolders(net.app);
        {
            Page upload;
            upload.page.slot_startToUploadConfigFiles();
        }
        // No row has a model archive. The service then answers code 0 with an empty path for
        // kx860, unless the override below answers with an error code first.
        cloud.saved.remove("kx860");
        if (macroPath.isEmpty())
            cloud.saved.remove("");
        if (configCode)
            cloud.override(TLAccountManage::ConfigGetEndpoint,
                           [configCode](const LocalHttpServer::Request&) {
                               return FakeCloud::reply(configCode);
                           });
        Page p;
        p.page.slot_startToDownLoadFiles();
        QCOMPARE(p.warnings.types, warnings);
        QCOMPARE(p.warnings.messages.last(), message);
        QCOMPARE(p.reloadConfig.count(), reloads);
        QCOMPARE(p.reloadMacros.count(), reloads);
        QCOMPARE(p.loaded.isEmpty(), false);
    }

    void downloadCheck_data()
    {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("offered");
        QTest::newRow("archive stored") << 200 << true << true;
        QTest::newRow("nothing stored") << 200 << false << false;
        // A 503 is no proof that nothing is stored, so the button stays usable and the normal text
        // 103 is shown, not 350.
        QTest::newRow("service unreachable") << 503 << false << true;
    }
    void downloadCheck()
    {
        QFETCH(int, httpStatus);
        QFETCH(bool, stored);
        QFETCH(bool, offered);
        TranslationFixture texts;
        OnlineFixture net;
        FakeCloud cloud(net.server);
        if (stored)
            cloud.saved.insert("", "/files/MacroFiles.zip");
        if (httpStatus != 200)
            cloud.override(TLAccountManage::MacroConfigGetEndpoint,
                           [httpStatus](const LocalHttpServer::Request&) {
                               return LocalHttpServer::Response::withStatus(httpStatus);
                           });
        Page p;
        p.page.refreshDownloadButton();
        QCOMPARE(p.button("DownloadButton")->isEnabled(), offered);
        QCOMPARE(p.label("DownloadWarningLabel")->text(),
                 TranslationFixture::text(offered ? 103 : 350));
        // The check reports through the button and the label only; no warning may come up, not
        // even with the service failing.
        QVERIFY(p.warnings.types.isEmpty());
    }

    // A step that timed out takes no late answer: the late macro path of the
    // check does not start the download that follows it.
    void lateAnswerReachesNoLaterStep()
    {
        OnlineFixture net;
        FakeCloud cloud(net.server);
        fillLocalFolders(net.app);
        const auto before = treeOf(MacroFilesDir());
        // A file is there to be served, so a download started by mistake would get an answer and
        // show in the request list.
        cloud.files.insert("/files/MacroFiles.zip", "PK");
        int asked = 0;
        cloud.override(
            TLAccountManage::MacroConfigGetEndpoint, [&](const LocalHttpServer::Request&) {
                LocalHttpServer::Response late =
                    FakeCloud::reply(0, {{"filePath", cloud.addressOf("/files/MacroFiles.zip")}},
                                     {{"configType", "macro"}});
                // Only the first request gets the address, 300 ms late. The second gets no answer,
                // so any address the download acts on could only be the late one.
                if (asked++ == 0)
                    late.delayMs = 300;
                else
                    late = LocalHttpServer::Response::silence();
                return std::optional<LocalHttpServer::Response>(late);
            });
        Page p;
        p.page.setWaitTimeouts(150, 150);
        p.page.refreshDownloadButton();
        // A check that ran out of time leaves the button disabled, whereas the 503 answer in
        // downloadCheck enables it.
        QVERIFY(!p.button("DownloadButton")->isEnabled());

        // The check gave up after about 150 ms, so its answer, due at 300 ms, arrives about 150 ms
        // into this new wait. The wait of 600 is long enough for that to happen while the download
        // is listening.
        p.page.setWaitTimeouts(600, 600);
        p.page.slot_startToDownLoadFiles();
        QCOMPARE(asked, 2);
        QCOMPARE(p.warnings.types, QList<int>{Warning::DownloadFailed});
        // Downloads are GET requests and path requests are POST, so a POST as the last one shows
        // that no archive was fetched.
        QCOMPARE(net.server.requests().last().method, QByteArray("POST"));
        QCOMPARE(treeOf(MacroFilesDir()), before);
    }

    // While a sequence waits, the user can reach the page: a second start is
    // refused and the first ends as it would alone.
    void secondSequenceRefused()
    {
        OnlineFixture net;
        FakeCloud cloud(net.server);
        fillLocalFolders(net.app);
        Page p;
        int startsDuringWait = 0;
        QObject::connect(&p.page, &CloudSyncWidget::sig_UploadConfigFile, &p.page,
                         [&](const QString&, bool macro) {
                             if (macro)
                                 return;
                             // The signal comes from inside the running sequence. The timer puts
                             // the second starts off until the event loop turns again, which
                             // happens while the page waits for the upload's answer. Macro uploads
                             // are skipped above, so this happens once.
                             QTimer::singleShot(0, &p.page, [&] {
                                 ++startsDuringWait;
                                 p.page.slot_startToDownLoadFiles();
                                 p.page.slot_startToUploadConfigFiles();
                                 p.page.refreshDownloadButton();
                             });
                         });
        p.page.slot_startToUploadConfigFiles();
        // Shows that the second starts were really tried during the wait; without it the checks
        // below could pass with nothing attempted.
        QCOMPARE(startsDuringWait, 1);
        // The refused starts are silent: no warning of their own, no second loading dialog and no
        // further upload.
        QCOMPARE(p.warnings.types, QList<int>{Warning::UploadDone});
        QCOMPARE(p.removeOld.count(), 1);
        QCOMPARE(p.loading.count(), 1);
        QCOMPARE(cloud.uploads.size(), 2);
        // No path request went out while the upload ran.
        for (const auto& request : net.server.requests())
            QVERIFY(!request.path.contains("config/get") && !request.path.contains("config2/get"));
    }

    void passwordChecks_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("again");
        QTest::addColumn<int>("text");
        QTest::newRow("6 sent") << "abcdef"
                                << "abcdef" << 230;
        QTest::newRow("16 sent") << QString(16, 'a') << QString(16, 'a') << 230;
        QTest::newRow("5 too short") << "abcde"
                                     << "abcde" << 285;
        QTest::newRow("17 too long") << QString(17, 'a') << QString(17, 'a') << 286;
        // Both entries are also too short, but the mismatch text 229 is expected and not 285, so
        // the comparison comes before the length check. Allowed lengths run from 6 to 16, both
        // included.
        QTest::newRow("mismatch first") << "abc"
                                        << "abd" << 229;
    }
    void passwordChecks()
    {
        QFETCH(QString, password);
        QFETCH(QString, again);
        QFETCH(int, text);
        TranslationFixture texts;
        OnlineFixture net;
        // Without an answer, the text shown on sending, 230, stays in the label and can be
        // compared.
        net.server.answerAlways(LocalHttpServer::Response::silence());
        Page p;
        // The button appears only when the fields are filled. The page itself is never shown, so
        // isVisibleTo is asked, which ignores that the parent is hidden.
        QVERIFY(!p.button("ChangePasswordButton")->isVisibleTo(&p.page));
        p.edit("UserOldPasswordLineEdit")->setText("old secret");
        p.edit("UserNewPasswordLineEdit")->setText(password);
        p.edit("UserAgainPasswordLineEdit")->setText(again);
        QVERIFY(p.button("ChangePasswordButton")->isVisibleTo(&p.page));
        p.button("ChangePasswordButton")->click();
        QCOMPARE(p.label("changePasswordMessageLabel")->text(), TranslationFixture::text(text));
        const bool sent = text == 230;
        // The expected result is sent itself: a valid password must bring a request within 3000
        // ms, while for a rejected one the 200 ms must pass without any.
        QCOMPARE(net.server.waitForRequests(1, sent ? 3000 : 200), sent);
    }

    void passwordResults_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QList<int>>("warnings");
        QTest::newRow("changed") << 0 << "" << QList<int>{Warning::PasswordChanged};
        QTest::newRow("wrong current password") << 10003 << "T231" << QList<int>{};
        // The expected text is worked out from the same code table the page's texts come from, so
        // the row follows changes in that table.
        QTest::newRow("other") << 10001 << TranslationFixture::text(replyCodeTextNumber(10001))
                               << QList<int>{};
    }
    void passwordResults()
    {
        QFETCH(int, code);
        QFETCH(QString, label);
        QFETCH(QList<int>, warnings);
        TranslationFixture texts;
        OnlineFixture net;
        net.server.answerAlways(FakeCloud::reply(code));
        Page p;
        p.edit("UserOldPasswordLineEdit")->setText("old secret");
        p.edit("UserNewPasswordLineEdit")->setText("new secret");
        p.edit("UserAgainPasswordLineEdit")->setText("new secret");
        p.button("ChangePasswordButton")->click();
        // The click returns before the answer arrives, so label and warnings are polled until they
        // match.
        QTRY_COMPARE(p.label("changePasswordMessageLabel")->text(), label);
        QTRY_COMPARE(p.warnings.types, warnings);
        // Only success clears the new password. After a failure the entries and the button stay,
        // so the user can correct them and try again.
        QCOMPARE(p.edit("UserNewPasswordLineEdit")->text().isEmpty(), code == 0);
        QCOMPARE(p.button("ChangePasswordButton")->isVisibleTo(&p.page), code != 0);
    }
};

QTEST_MAIN(TstCloudSyncWidget)
#include "tst_cloudsyncwidget.moc"
