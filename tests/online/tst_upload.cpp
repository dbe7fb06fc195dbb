// The cloud upload: the folder's archive, the multipart request that carries
// it and the archive file held open for each upload in flight.
#include "FolderArchive.h"
#include "OnlineFixture.h"
#include "OperateToken.h"
#include "UploadFile.h"

#include <QTemporaryDir>
#include <QtTest>
#include <quazip.h>
#include <quazipfile.h>

namespace {
// The two lists run in parallel: the same index in both belongs to the same part.
struct MultipartBody
{
    QList<QByteArray> partHeaders; // the header block of each part
    QList<QByteArray> partBodies;
};

// Walks from one boundary line to the next and cuts out what lies between. It stops at the closing
// boundary, or at a part that no further boundary ends; such a part is left out.
MultipartBody splitMultipart(const LocalHttpServer::Request& request)
{
    MultipartBody result;
    // Takes the text after the first equals sign, up to a second one if there is any. The quotes
    // that may surround the boundary are not part of it and are removed next.
    QByteArray boundary = request.header("Content-Type").split('=').value(1).trimmed();
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    qsizetype at = request.body.indexOf(delimiter);
    while (at >= 0) {
        const qsizetype start = at + delimiter.size();
        // Two dashes directly after the boundary mark the end of the body.
        if (request.body.mid(start, 2) == "--")
            break;
        const qsizetype next = request.body.indexOf(delimiter, start);
        if (next < 0)
            break;
        // Drops the line break after this boundary and the one before the next. With start 10 and
        // next 50, it takes 36 bytes from position 12, up to and including 47; the bytes at 48 and
        // 49 are the second line break.
        const QByteArray part = request.body.mid(start + 2, next - start - 4); // CRLFs
        // The blank line separates headers from content. The header block is kept without its
        // final line break, so expected texts must not end in one.
        const qsizetype headEnd = part.indexOf("\r\n\r\n");
        result.partHeaders << part.left(headEnd);
        result.partBodies << part.mid(headEnd + 4);
        at = next;
    }
    return result;
}

// Writes the bytes to a temporary file, since the archive is opened by path here, and lists the
// entries. The names are sorted, so the tests do not depend on the order in which they were
// packed.
QStringList zipEntries(const QByteArray& archive)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.zip");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(archive);
    file.close();
    QuaZip zip(path);
    // Returns a marker instead of an empty list, so that a broken archive cannot be mistaken for
    // one without entries.
    if (!zip.open(QuaZip::mdUnzip))
        return {QStringLiteral("<not a zip>")};
    QStringList names = zip.getFileNameList();
    names.sort();
    return names;
}

// Gives an empty array if the archive or the entry cannot be opened, so compare the result with
// content that is not empty.
QByteArray zipEntryContent(const QString& archivePath, const QString& entry)
{
    QuaZip zip(archivePath);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(entry))
        return {};
    // Reads the entry that setCurrentFile() selected, and uses zip while doing so; zip must
    // therefore live longer than file.
    QuaZipFile file(&zip);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A configuration folder with a sub-folder, an empty sub-folder and the
// store's unfinished files beside the real ones.
QString makeConfigFolder(const TestAppDir& app, const QString& name)
{
    app.writeFile(name + "/1.json", "{\"one\":1}");
    app.writeFile(name + "/CPIUIInterfaceFile/1/CpiSetting.json", "{\"cpi\":1}");
    // This file and the two after it show the three kinds of temporary name: six random characters
    // after the real name, the ending .lck, and a leading dot with the ending .saving. None of
    // them may reach the archive.
    app.writeFile(name + "/1.json.Ab3dE9", "{\"half");
    app.writeFile(name + "/system.lck", "");
    app.writeFile(name + "/.1.json.q3Ztx0.saving", "{\"half");
    // Stays empty, so the archive can only show it through a directory entry of its own.
    QDir().mkpath(app.filePath(name + "/PictureFile"));
    return app.filePath(name);
}
} // namespace

class TstUpload : public QObject
{
    Q_OBJECT
private slots:
    // Packs a folder that also holds a link and the temporaries, then compares the complete list
    // of entries, so an extra entry fails as much as a lost one.
    void theArchiveHoldsTheFolderWithoutTheStoresTemporaries()
    {
        TestAppDir app;
        const QString folder = makeConfigFolder(app, "kx860");
        // The link points out of the folder to a file that is written on the next line. It does
        // not appear among the expected entries.
        QFile::link(app.filePath("outside.txt"), folder + "/link.txt");
        app.writeFile("outside.txt", "outside");
        QVERIFY(FolderArchive::compressFolder(folder, folder + ".zip"));
        QFile archive(folder + ".zip");
        QVERIFY(archive.open(QIODevice::ReadOnly));
        // Directories are entries too, with a slash at the end, which is how the empty PictureFile
        // is kept.
        QCOMPARE(zipEntries(archive.readAll()),
                 QStringList({"1.json", "CPIUIInterfaceFile/", "CPIUIInterfaceFile/1/",
                              "CPIUIInterfaceFile/1/CpiSetting.json", "PictureFile/"}));
        QCOMPARE(zipEntryContent(folder + ".zip", "CPIUIInterfaceFile/1/CpiSetting.json"),
                 QByteArray("{\"cpi\":1}"));
        // Nothing of the archive's own making is left beside it.
        QCOMPARE(QDir(app.path()).entryList(QDir::Files),
                 QStringList({"kx860.zip", "outside.txt"}));
    }

    // The upload reads only folders reached without a link: a folder that
    // is a link, or lies behind one, or outside the application directory,
    // sends nothing, and nothing is written where the link points.
    void aFolderReachedThroughALinkIsNotUploaded_data()
    {
        QTest::addColumn<QString>("link");   // made in the application directory, to outside
        QTest::addColumn<QString>("folder"); // what is uploaded, in the application directory
        QTest::newRow("the folder is a link") << "ConfigFiles/MacroFiles"
                                              << "ConfigFiles/MacroFiles";
        // The last folder is a real directory here; the link sits two or more levels above it, so
        // checking the final path component alone would not be enough.
        QTest::newRow("a folder above it is a link")
            << "ConfigFiles" << "ConfigFiles/MouseFile/QZR07/AFile";
        // With an empty link name the test makes no link and uploads the outside directory by its
        // own path.
        QTest::newRow("the folder lies outside") << QString() << QString();
    }
    // Tries the same folder twice, first with the archive function and then through the upload,
    // and expects both to refuse it.
    void aFolderReachedThroughALinkIsNotUploaded()
    {
        QFETCH(QString, link);
        QFETCH(QString, folder);
        OnlineFixture online;
        QTemporaryDir outside;
        // The same tree serves the three rows: the nested file is reached when ConfigFiles is the
        // link, and the copy at the top when the folder itself is the link or is used directly.
        QDir().mkpath(outside.filePath("MouseFile/QZR07/AFile"));
        QFile secret(outside.filePath("MouseFile/QZR07/AFile/secret.json"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("{\"secret\":1}");
        secret.close();
        QFile::copy(secret.fileName(), outside.filePath("secret.json"));
        QString uploaded = outside.path();
        if (!link.isEmpty()) {
            // Creates the directories above the link, but not the link's own name, which must
            // still be free for QFile::link().
            QDir().mkpath(QFileInfo(online.app.filePath(link)).path());
            QVERIFY(QFile::link(outside.path(), online.app.filePath(link)));
            uploaded = online.app.filePath(folder);
        }
        // Proves that the folder can be reached and has content, so the refusal below cannot come
        // from a wrong path.
        QVERIFY(QFileInfo(uploaded + "/secret.json").exists());
        const QStringList outsideBefore = QDir(outside.path()).entryList(QDir::AllEntries);

        // An expected message that does not come fails the test, so this also requires the
        // warning. It covers one message, which is why it is repeated before the upload.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("reached through a link"));
        QVERIFY(!FolderArchive::compressFolder(uploaded, uploaded + ".zip"));
        QVERIFY(!QFileInfo::exists(uploaded + ".zip"));

        UploadFile upload;
        QSignalSpy result(&upload, &UploadFile::sigUploadFileRet);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("reached through a link"));
        upload.UploadConfigFile(uploaded, true);
        QTest::qWait(100);
        QCOMPARE(online.server.requestCount(), 0);
        QCOMPARE(upload.uploadsInFlight(), 0);
        QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries), outsideBefore);
    }

    // The folder to pack was not created, so packing fails. The archive of an earlier run must
    // keep its content, so a failed attempt may not empty or remove it first.
    void aFailedArchiveLeavesTheOldOneAlone()
    {
        TestAppDir app;
        app.writeFile("kx860.zip", "old archive");
        QVERIFY(!FolderArchive::compressFolder(app.filePath("kx860"), app.filePath("kx860.zip")));
        QCOMPARE(app.readFile("kx860.zip"), QByteArray("old archive"));
    }

    void storeTemporaryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("temporary");
        QTest::newRow("rewrite of a JSON file") << "1.json.aB3dE9" << true;
        QTest::newRow("settings lock") << "system.ini.lck" << true;
        QTest::newRow("store rewrite") << ".Config1.json.q3Ztx0.saving" << true;
        QTest::newRow("configuration") << "1.json" << false;
        QTest::newRow("picture") << "drawImage.BMP" << false;
        QTest::newRow("macro file") << "20240101120000123" << false;
        // One character short of the six in "1.json.aB3dE9", so it counts as an ordinary file and
        // would be packed.
        QTest::newRow("five random letters") << "1.json.aB3dE" << false;
    }

    // The decision rests on the name alone; no file is created for it.
    void storeTemporaryNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, temporary);
        QCOMPARE(FolderArchive::isStoreTemporaryName(name), temporary);
    }

    // The flag passed to UploadConfigFile selects the file name the server sees, whatever the
    // folder is called.
    void theUploadIsOneMultipartPart_data()
    {
        QTest::addColumn<bool>("macroArchive");
        QTest::addColumn<QByteArray>("fileName");
        QTest::newRow("configuration archive") << false << QByteArray("LocalFile.zip");
        QTest::newRow("macro archive") << true << QByteArray("MacroFiles.zip");
    }

    // Follows one upload from the folder to the result, then takes the recorded request apart
    // again to check its headers and the archive inside.
    void theUploadIsOneMultipartPart()
    {
        QFETCH(bool, macroArchive);
        QFETCH(QByteArray, fileName);
        OnlineFixture online;
        const QString token = QStringLiteral("tok-0123456789-abcdef");
        OperateToken().SetToken(token);
        const QString folder = makeConfigFolder(online.app, "ConfigFiles/kx860");
        online.server.answerAlways(LocalHttpServer::Response::json(
            R"({"code":0,"msg":"","data":{"filePath":"/f/1.zip"}})"));

        UploadFile upload;
        QSignalSpy result(&upload, &UploadFile::sigUploadFileRet);
        upload.UploadConfigFile(folder, macroArchive);
        QVERIFY(result.wait(3000));
        // The arguments are the code, the message and the path the server gave to the stored file.
        QCOMPARE(result.first(), QList<QVariant>({0, QString(), QString("/f/1.zip")}));

        const auto& request = online.server.requests().first();
        QCOMPARE(request.path, QByteArray("/v1/file/upload"));
        QVERIFY(request.header("Content-Type").startsWith("multipart/form-data; boundary="));
        QVERIFY(!request.hasHeader("Authorization"));
        const MultipartBody body = splitMultipart(request);
        QCOMPARE(body.partHeaders.size(), 1);
        const QByteArray headers = body.partHeaders.first();
        // Comparing the whole block fixes the order of the headers as well, and rules out
        // additional ones.
        QCOMPARE(headers, "Authorization: " + token.toUtf8() +
                              "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
                              fileName + "\"");
        // The archive is unpacked from the bytes the server received, so this also shows that it
        // was sent complete and without the temporaries.
        QCOMPARE(zipEntries(body.partBodies.first()),
                 QStringList({"1.json", "CPIUIInterfaceFile/", "CPIUIInterfaceFile/1/",
                              "CPIUIInterfaceFile/1/CpiSetting.json", "PictureFile/"}));
        // The archive stays on disk beside the folder.
        QVERIFY(QFile::exists(folder + ".zip"));
    }

    // Two uploads run at once on one object and are answered in reverse order. The number in
    // flight must drop by one with each reply.
    void eachArchiveStaysOpenUntilItsReply()
    {
        OnlineFixture online;
        const QString configs = makeConfigFolder(online.app, "ConfigFiles/kx860");
        const QString macros = makeConfigFolder(online.app, "MacroFiles/PlayerCustom");
        online.server.setScript([](const LocalHttpServer::Request& r) {
            // The file name in the part header tells the two uploads apart, as their path is the
            // same.
            const bool macro = r.body.contains("filename=\"MacroFiles.zip\"");
            auto response = LocalHttpServer::Response::json(
                macro ? R"({"code":0,"data":{"filePath":"/f/macro.zip"}})"
                      : R"({"code":0,"data":{"filePath":"/f/config.zip"}})");
            // The macro archive is sent second but answered first, after 150 ms instead of 300.
            response.delayMs = macro ? 150 : 300;
            return response;
        });

        UploadFile upload;
        QSignalSpy result(&upload, &UploadFile::sigUploadFileRet);
        upload.UploadConfigFile(configs, false);
        upload.UploadConfigFile(macros, true);
        // Counted as soon as the calls return, before the event loop has run, and again below once
        // the server has both requests.
        QCOMPARE(upload.uploadsInFlight(), 2);
        QVERIFY(online.server.waitForRequests(2));
        QCOMPARE(upload.uploadsInFlight(), 2);

        QVERIFY(result.wait(3000));
        QCOMPARE(result.last().at(2).toString(), QString("/f/macro.zip"));
        QCOMPARE(upload.uploadsInFlight(), 1);
        // The second result may already be there, and wait() would then look for a third.
        QVERIFY(result.count() == 2 || result.wait(3000));
        QCOMPARE(result.last().at(2).toString(), QString("/f/config.zip"));
        QCOMPARE(upload.uploadsInFlight(), 0);
    }

    // A folder that does not exist ends the upload before the network is used. No result signal
    // comes, as with an unknown save type, and no archive remains counted as in flight.
    void aFolderThatCannotBeZippedSendsNothing()
    {
        OnlineFixture online;
        UploadFile upload;
        QSignalSpy result(&upload, &UploadFile::sigUploadFileRet);
        upload.UploadConfigFile(online.app.filePath("ConfigFiles/missing"), false);
        QTest::qWait(100);
        QCOMPARE(result.count(), 0);
        QCOMPARE(online.server.requestCount(), 0);
        QCOMPARE(upload.uploadsInFlight(), 0);
    }

    // Destroys the upload object while its request is waiting for a reply that the server will not
    // send.
    void anUploadStillInFlightEndsWithItsObject()
    {
        OnlineFixture online;
        online.server.answerAlways(LocalHttpServer::Response::silence());
        const QString folder = makeConfigFolder(online.app, "ConfigFiles/kx860");
        {
            UploadFile upload;
            upload.UploadConfigFile(folder, false);
            // Makes sure the request has reached the server, so the end of this block really
            // interrupts an upload under way.
            QVERIFY(online.server.waitForRequests(1));
        }
        QTest::qWait(20); // nothing left behind touches the closed archive
    }
};

QTEST_MAIN(TstUpload)
#include "tst_upload.moc"
