/*
 * Hides request classes with different send methods and result signals behind one driver
 * interface, so that a test can run the same checks over them in a loop. A table entry holds a
 * factory instead of an object: calling make builds a fresh request together with a spy on its
 * result signal, send fires the sample call, and wait turns the first recorded signal into an
 * outcome. The spy is attached while the driver is built, so a result emitted inside send is
 * caught too. The table is shared and constant, while a driver belongs to the test that made it.
 */
#pragma once
// Every request class of the web service, driven the same way: make one,
// send its request with sample arguments, wait for its one result.
#include "FindPasswd.h"
#include "GetDownLoadFilePath.h"
#include "GetDriverConf.h"
#include "LastVersion.h"
#include "LoginAccount.h"
#include "NewPassword.h"
#include "RegisterAccount.h"
#include "SaveConfigInfo.h"
#include "UpdatePasswdAccount.h"
#include "UploadFile.h"
#include "ValidatePassword.h"

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>
#include <functional>
#include <memory>

struct RequestOutcome
{
    // Stays false when the wait times out. The code is then 0 only because it started so, and 0 is
    // also a possible real code, so look at this flag first.
    bool answered = false;
    int code = 0;
    QString msg;
    QList<QVariant> arguments;
};

// One request object with its result signal and how to send.
class RequestDriver
{
public:
    virtual ~RequestDriver() = default;
    virtual TLAccountManage* object() = 0;
    virtual void send() = 0;
    // Waits for the result; checks that no second result follows.
    RequestOutcome wait(int timeoutMs = 5000)
    {
        // The spy is looked at before waiting because QSignalSpy::wait counts only signals that
        // arrive during the call. A result already emitted inside send would otherwise run into
        // the full time-out.
        RequestOutcome outcome;
        if (m_spy->isEmpty() && !m_spy->wait(timeoutMs))
            return outcome;
        outcome.answered = true;
        // Taking the result out leaves only later ones in the spy, so after this call a non-empty
        // spy() means a second result.
        outcome.arguments = m_spy->takeFirst();
        outcome.code = outcome.arguments.value(0).toInt();
        outcome.msg = outcome.arguments.value(m_msgIndex).toString();
        return outcome;
    }
    QSignalSpy& spy() { return *m_spy; }

protected:
    // Null until the derived constructor fills it, as only that class knows the request object and
    // its signal.
    std::unique_ptr<QSignalSpy> m_spy;
    // Position of the message among the signal's arguments; the code is read from position 0 for
    // every kind.
    int m_msgIndex = 1;
};

// Signal is the type of a pointer to a member function of R, so a signal that R lacks fails at
// compile time.
template <class R, class Signal> class TypedDriver : public RequestDriver
{
public:
    TypedDriver(Signal signal, std::function<void(R&)> send, int msgIndex) : m_send(std::move(send))
    {
        // Made in the body, when m_request is already constructed. On destruction the request goes
        // first and the spy, a base member, after it; QObject drops the connection in between.
        m_spy = std::make_unique<QSignalSpy>(&m_request, signal);
        m_msgIndex = msgIndex;
    }
    TLAccountManage* object() override { return &m_request; }
    void send() override { m_send(m_request); }
    R& request() { return m_request; }

private:
    R m_request;
    std::function<void(R&)> m_send;
};

struct RequestKind
{
    // The key for requestKind(), so it must be unique. Classes that appear twice carry their
    // variant in parentheses.
    QString name;
    // Not unique: GetDownLoadFilePath(kx860) and GetDriverConf share 9, and the two LastVersion
    // kinds share 11.
    int endpoint;
    int defaultCode;     // the code of a reply without "code"
    QString networkText; // the network-error result text
    std::function<std::unique_ptr<RequestDriver>()> make;
};

// A folder of the application directory that the upload can zip.
inline QString sampleUploadFolder()
{
    // The variable is read at each call, so the folder belongs to the application directory that
    // is set when the driver is made, not when the table is built.
    const QString folder = qEnvironmentVariable("QZR07_APP_DIR") + "/ConfigFiles/upload";
    QDir().mkpath(folder + "/sub");
    // WriteOnly truncates, so repeated calls leave the same single file beside the empty "sub"
    // folder.
    QFile file(folder + "/1.json");
    if (file.open(QIODevice::WriteOnly))
        file.write("{\"a\":1}");
    return folder;
}

// R has to be named by the caller because it cannot be deduced from a lambda; Signal is deduced.
template <class R, class Signal>
std::unique_ptr<RequestDriver> driver(Signal signal, std::function<void(R&)> send, int msgIndex = 1)
{
    return std::make_unique<TypedDriver<R, Signal>>(signal, std::move(send), msgIndex);
}

// Built at the first call and kept until the program ends, so references to its entries stay
// valid.
inline const QList<RequestKind>& requestKinds()
{
    static const QString net = QStringLiteral("Network Error, please try again later");
    static const QList<RequestKind> kinds{
        {"LoginAccount", 0, 10, net,
         [] {
             // The outer lambda runs at make, the inner one only at send, so making a driver sends
             // nothing.
             return driver<LoginAccount>(&LoginAccount::sigLoginRet, [](LoginAccount& r) {
                 r.TlPostLoginJson("user@example.test", "pw-1");
             });
         }},
        {"RegisterAccount", 1, 0, QStringLiteral("Network Error"),
         [] {
             return driver<RegisterAccount>(
                 &RegisterAccount::sigRegisterRet, [](RegisterAccount& r) {
                     r.TlPostRegisiterJson("nick", "user@example.test", "pw-1", "pw-1");
                 });
         }},
        {"UpdatePasswdAccount", 2, 0, net,
         [] {
             return driver<UpdatePasswdAccount>(
                 &UpdatePasswdAccount::sigUpdatePwdRet, [](UpdatePasswdAccount& r) {
                     r.TlUpdatePasswdJson("user@example.test", "old-pw", "new-pw");
                 });
         }},
        {"FindPasswd", 3, 0, net,
         [] {
             return driver<FindPasswd>(&FindPasswd::sigFindPwdRet, [](FindPasswd& r) {
                 r.TlFindPasswdJson("user@example.test");
             });
         }},
        {"ValidatePassword", 4, 0, net,
         [] {
             return driver<ValidatePassword>(
                 &ValidatePassword::sigValidateCodeRet, [](ValidatePassword& r) {
                     r.TlValidatePasswordJson("user@example.test", "123456");
                 });
         }},
        {"NewPassword", 5, 0, net,
         [] {
             return driver<NewPassword>(&NewPassword::sigAlterPwdRet, [](NewPassword& r) {
                 r.TlNewPasswordJson("user@example.test", "123456", "new-pw");
             });
         }},
        {"UploadFile", 6, 0, net,
         [] {
             // The folder is prepared at make and captured by value, since the inner lambda
             // outlives this scope.
             const QString folder = sampleUploadFolder();
             return driver<UploadFile>(&UploadFile::sigUploadFileRet, [folder](UploadFile& r) {
                 r.UploadConfigFile(folder, false);
             });
         }},
        {"SaveConfigInfo(MacroConfig)", 7, 0, net,
         [] {
             return driver<SaveConfigInfo>(&SaveConfigInfo::sigSaveConfRet, [](SaveConfigInfo& r) {
                 r.TlSaveConfigInfoJson("/files/m.zip", "", "MacroConfig");
             });
         }},
        {"SaveConfigInfo(LocalConfig)", 8, 0, net,
         [] {
             return driver<SaveConfigInfo>(&SaveConfigInfo::sigSaveConfRet, [](SaveConfigInfo& r) {
                 r.TlSaveConfigInfoJson("/files/c.zip", "kx860", "LocalConfig");
             });
         }},
        {"GetDownLoadFilePath(kx860)", 9, 0, net,
         [] {
             // The trailing 2 says that the message is the third argument of this signal; the
             // default of 1 would read another argument as the text.
             return driver<GetDownLoadFilePath>(
                 &GetDownLoadFilePath::sig_DownLoadFilePathRet,
                 [](GetDownLoadFilePath& r) { r.TlDownLoadFilePathJson("kx860"); }, 2);
         }},
        {"GetDriverConf", 9, 10, net,
         [] {
             return driver<GetDriverConf>(&GetDriverConf::sigGetConfRet,
                                          [](GetDriverConf& r) { r.TlDownConfigInfoJson(); });
         }},
        {"GetDownLoadFilePath(macro)", 10, 0, net,
         [] {
             return driver<GetDownLoadFilePath>(
                 &GetDownLoadFilePath::sig_DownLoadFilePathRet,
                 [](GetDownLoadFilePath& r) { r.TlDownLoadFilePathJson(""); }, 2);
         }},
        {"LastVersion(software)", 11, 0, net,
         [] {
             return driver<LastVersion>(&LastVersion::sigLastVersionRet, [](LastVersion& r) {
                 r.TlLastSoftwareVersionJson("ironmantisqzr7");
             });
         }},
        {"LastVersion(firmware)", 11, 0, net,
         [] {
             return driver<LastVersion>(&LastVersion::sigLastVersionRet,
                                        [](LastVersion& r) { r.TlLastFirmVersionJson("kx860"); });
         }},
    };
    return kinds;
}

inline const RequestKind& requestKind(const QString& name)
{
    // The match is exact, with the variant in parentheses included.
    for (const RequestKind& kind : requestKinds())
        if (kind.name == name)
            return kind;
    // qFatal does not return, so a mistyped name ends the test program instead of yielding a
    // dangling reference.
    qFatal("no request kind %s", qPrintable(name));
}
