// The account dialog: the local checks before anything is sent, the page
// navigation, and what each answer of the service does.
#include "AnalyticsEventNames.h"
#include "FakeCloud.h"
#include "OnlineFixture.h"
#include "TestAppDir.h"
#include "TextFit.h"
#include "TranslateArray.h"
#include "TranslationFixture.h"
#include "UserDialog.h"
#include "WarningType.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The dialog is shown after the spies are attached, as members are built before the constructor's
// body runs. It has to be visible from the start, since the tests read a hidden dialog as a closed
// one.
struct Dialog
{
    Dialog() { dialog.show(); }
    UserDialog dialog;
    QSignalSpy loggedIn{&dialog, &UserDialog::loginSucced};
    QSignalSpy warnings{&dialog, &UserDialog::sig_ShowWarningDialog};
    QSignalSpy events{&dialog, &UserDialog::sig_SendUIEventMessageToGA};

    // setText emits textChanged but not textEdited, and only if the text really differs. Whatever
    // the dialog does on typing is reached here through textChanged.
    void type(const char* name, const QString& text)
    {
        dialog.findChild<QLineEdit*>(name)->setText(text);
    }
    // The register page's four fields.
    void typeRegistration(const QString& nick, const QString& email, const QString& password,
                          const QString& again)
    {
        type("UserRegisterNameLineEdit", nick);
        type("UserRegisterEmailLineEdit", email);
        type("UserRegisterPasswordLineEdit", password);
        type("UserRegisterPasswordAgainLineEdit", again);
    }
    // click() does nothing on a disabled button but works on one whose page is hidden, so a test
    // has to be on the right page by itself.
    void click(const char* name) { dialog.findChild<QPushButton*>(name)->click(); }
    QString label(const char* name) const { return dialog.findChild<QLabel*>(name)->text(); }

    // Walks to a page the way the user does; the service's answers are given.
    void goTo(int page)
    {
        // Registration is reached directly from the login page, where each dialog starts; the
        // other pages lie behind the forgotten password.
        if (page == UserDialog::RegisterPage) {
            click("ChooseRegisterButton");
            return;
        }
        if (page == UserDialog::LoginPage)
            return;
        click("ForgetPasswordButton");
        // Relies on the order of the page numbers: code page 3, help 4 and new password 5 all lie
        // beyond the code request. For 5 the way is 2 by the button, 3 by the first answer of 0,
        // then 5 by the second.
        if (page >= UserDialog::IdentifyPage)
            dialog.slot_FindPasswordMessage(0, QString());
        if (page == UserDialog::NoticePage)
            click("SeeNoticeDetialButton");
        if (page == UserDialog::ResetPasswordPage)
            dialog.slot_ValidatePasswordMessage(0, QString());
    }
};

// At least one request must have arrived, as last() may not be called on an empty list; callers
// wait for the request first.
QJsonObject lastBody(const LocalHttpServer& server)
{
    return jsonObjectOf(server.requests().last().body);
}

} // namespace

// Each test builds its fixtures before the dialog. Locals are destroyed in reverse order, so the
// dialog is gone before the server and the texts it uses.
class TstUserDialog : public QObject
{
    Q_OBJECT
private slots:
    void registrationInput_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("again");
        QTest::addColumn<int>("text"); // 0: sent
        const QString mail = "a@b.c";
        // The rows also fix the order of the checks: an empty field (262) comes before a mismatch
        // (229), and a mismatch before the length (285 too short, 286 too long). So "123456" with
        // an empty repeat gives 262, and "123" against "124" gives 229.
        QTest::newRow("all empty: the empty fields first") << ""
                                                           << ""
                                                           << ""
                                                           << "" << 262;
        QTest::newRow("repeat empty: not a mismatch") << "nick" << mail << "123456"
                                                      << "" << 262;
        QTest::newRow("password 5") << "nick" << mail << "12345"
                                    << "12345" << 285;
        QTest::newRow("password 6") << "nick" << mail << "123456"
                                    << "123456" << 0;
        // 16 characters are the longest password sent and 6 the shortest; a nickname may have up
        // to 7, and 8 give text 287.
        QTest::newRow("password 16") << "nick" << mail << QString(16, 'p') << QString(16, 'p') << 0;
        QTest::newRow("password 17")
            << "nick" << mail << QString(17, 'p') << QString(17, 'p') << 286;
        QTest::newRow("nickname 7") << "seven77" << mail << "123456"
                                    << "123456" << 0;
        QTest::newRow("nickname 8") << "eight888" << mail << "123456"
                                    << "123456" << 287;
        QTest::newRow("e-mail empty") << "nick"
                                      << ""
                                      << "123456"
                                      << "123456" << 262;
        QTest::newRow("nickname empty") << "" << mail << "123456"
                                        << "123456" << 262;
        QTest::newRow("mismatch wins over length") << "nick" << mail << "123"
                                                   << "124" << 229;
    }
    void registrationInput()
    {
        QFETCH(QString, nick);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, again);
        QFETCH(int, text);
        TranslationFixture texts;
        OnlineFixture net;
        // The request stays unanswered, so no reply can write over the message the local checks
        // have set.
        net.server.answerAlways(LocalHttpServer::Response::silence());
        Dialog d;
        d.goTo(UserDialog::RegisterPage);
        d.typeRegistration(nick, email, password, again);
        d.click("UserRegisterButton");
        // A text number means that the dialog stopped the input itself. The message is there right
        // after the click, and a wait of 100 ms shows that no request follows.
        if (text) {
            QCOMPARE(d.label("RegisterMessageLabel"), TranslationFixture::text(text));
            QVERIFY(!net.server.waitForRequests(1, 100));
            return;
        }
        QVERIFY(net.server.waitForRequests(1));
        QCOMPARE(lastBody(net.server).value("nickname").toString(), nick);
        // Editing a field empties the message.
        d.dialog.slot_RegisterMessage(7, QString());
        QVERIFY(!d.label("RegisterMessageLabel").isEmpty());
        // The text must differ from what the field already holds; setting the same address again
        // would emit no change and the message would stay.
        d.type("UserRegisterEmailLineEdit", "x" + email);
        QVERIFY(d.label("RegisterMessageLabel").isEmpty());
    }

    // Register with fields left empty: each empty field says what it needs
    // in place of its placeholder (the form's order is the fields' own),
    // the others keep theirs, and nothing is sent. Filled in, the fields
    // are sent and the placeholders are the form's again.
    void emptyFieldsSayWhatTheyNeed_data()
    {
        QTest::addColumn<QStringList>("values"); // nickname, e-mail, password, again
        QTest::addColumn<QList<int>>("placeholders");
        // Numbers 488 to 491 are what the four fields say when empty, in the form's order; 284,
        // 257, 255 and 256 are their usual placeholders. With only the e-mail address missing, 489
        // stands alone among the usual ones.
        QTest::newRow("all empty") << QStringList{"", "", "", ""}
                                   << QList<int>{488, 489, 490, 491};
        QTest::newRow("only the e-mail address")
            << QStringList{"nick", "", "123456", "123456"} << QList<int>{284, 489, 255, 256};
        QTest::newRow("the two passwords")
            << QStringList{"nick", "a@b.c", "", ""} << QList<int>{284, 257, 490, 491};
        QTest::newRow("nickname and repeat")
            << QStringList{"", "a@b.c", "123456", ""} << QList<int>{488, 257, 255, 491};
    }
    void emptyFieldsSayWhatTheyNeed()
    {
        QFETCH(QStringList, values);
        QFETCH(QList<int>, placeholders);
        TranslationFixture texts;
        OnlineFixture net;
        net.server.answerAlways(LocalHttpServer::Response::silence());
        Dialog d;
        d.goTo(UserDialog::RegisterPage);
        const char* const fields[] = {"UserRegisterNameLineEdit", "UserRegisterEmailLineEdit",
                                      "UserRegisterPasswordLineEdit",
                                      "UserRegisterPasswordAgainLineEdit"};
        // One Dialog serves both halves of the test, so the second half starts from the changed
        // placeholders and can show that they are put back.
        d.typeRegistration(values.at(0), values.at(1), values.at(2), values.at(3));
        d.click("UserRegisterButton");
        for (int i = 0; i < 4; ++i)
            QCOMPARE(d.dialog.findChild<QLineEdit*>(fields[i])->placeholderText(),
                     TranslationFixture::text(placeholders.at(i)));
        // The common message for empty fields appears as well; the placeholders add to it and do
        // not replace it.
        QCOMPARE(d.label("RegisterMessageLabel"), TranslationFixture::text(262));
        QVERIFY(!net.server.waitForRequests(1, 100));

        d.typeRegistration("nick", "a@b.c", "123456", "123456");
        d.click("UserRegisterButton");
        QVERIFY(net.server.waitForRequests(1));
        // The placeholders are compared as properties, since the filled fields do not display
        // them.
        const int form[] = {284, 257, 255, 256};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(d.dialog.findChild<QLineEdit*>(fields[i])->placeholderText(),
                     TranslationFixture::text(form[i]));
    }

    void newPasswordInput_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("again");
        QTest::addColumn<int>("text");
        QTest::newRow("5 equal") << "12345"
                                 << "12345" << 285;
        QTest::newRow("17 equal") << QString(17, 'p') << QString(17, 'p') << 286;
        // Too short and different at once: the mismatch is the one reported, as on the register
        // page.
        QTest::newRow("5 differing") << "12345"
                                     << "12346" << 229;
        QTest::newRow("6 sent") << "123456"
                                << "123456" << 0;
    }
    void newPasswordInput()
    {
        QFETCH(QString, password);
        QFETCH(QString, again);
        QFETCH(int, text);
        TranslationFixture texts;
        OnlineFixture net;
        net.server.answerAlways(LocalHttpServer::Response::silence());
        Dialog d;
        d.goTo(UserDialog::ResetPasswordPage);
        d.type("UserResetPasswordLineEdit", password);
        d.type("UserResetPasswordAgianLineEdit", again);
        d.click("UserResetPasswordOkButton");
        // With nothing to complain about, the label must be empty, which is what the null string
        // compares equal to.
        QCOMPARE(d.label("ResetPasswordMessageLabel"),
                 text ? TranslationFixture::text(text) : QString());
        // The wait returns as soon as a request arrives. Up to 3000 ms are allowed where one is
        // due, and only 100 ms where none may come, so the refused rows stay quick.
        QCOMPARE(net.server.waitForRequests(1, text ? 100 : 3000), text == 0);
    }

    void backArrow_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("head");
        // The arrow does not simply go one number back: login and registration stay where they
        // are, and the new password page returns to the code page 3, past the help page 4. The
        // head goes with the page reached: 0 on pages 0 and 1, 1 on pages 2 and 3.
        QTest::newRow("login") << 0 << 0 << 0;
        QTest::newRow("registration") << 1 << 1 << 0;
        QTest::newRow("find password") << 2 << 0 << 0;
        QTest::newRow("enter code") << 3 << 2 << 1;
        QTest::newRow("help") << 4 << 3 << 1;
        QTest::newRow("new password") << 5 << 3 << 1;
    }
    void backArrow()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, head);
        OnlineFixture net;
        Dialog d;
        d.goTo(from);
        QCOMPARE(d.dialog.currentPage(), from);
        // Called by name through the meta-object, which ignores C++ access rules. In the same
        // thread the slot runs before the call returns, so the page can be compared at once.
        QMetaObject::invokeMethod(&d.dialog, "on_pushButton_clicked");
        QCOMPARE(d.dialog.currentPage(), to);
        QCOMPARE(d.dialog.currentHead(), head);
    }

    void codeAndEmailChecks()
    {
        TranslationFixture texts;
        OnlineFixture net;
        net.server.answerAlways(LocalHttpServer::Response::silence());
        Dialog d;
        d.goTo(UserDialog::FindPasswordPage);
        QCOMPARE(d.dialog.currentHead(), int(UserDialog::BackHead));
        // An empty address is caught by the dialog, with text 259. Once an address is typed, the
        // message goes and the same button sends the request, showing 260 while no answer has
        // come.
        d.click("UserIdentifyEmailButton");
        QCOMPARE(d.label("FindPasswordLabel"), QString("T259"));
        d.type("UserIndentifyEmailLineEdit", "me@example.com");
        QVERIFY(d.label("FindPasswordLabel").isEmpty());
        d.click("UserIdentifyEmailButton");
        QCOMPARE(d.label("FindPasswordLabel"), QString("T260"));
        QVERIFY(net.server.waitForRequests(1));
        // The server stays silent, so the answer that opens the code page is given by hand.
        d.dialog.slot_FindPasswordMessage(0, QString());
        QCOMPARE(d.dialog.currentPage(), int(UserDialog::IdentifyPage));
        d.click("UserSendIdetifyCodeButton");
        QCOMPARE(d.label("IdentifyMessageLabel"), QString("T261"));
        // Still only the code request from before: an empty code is refused with text 261 and not
        // sent.
        QCOMPARE(net.server.requestCount(), 1);
    }

    // 20004: the address may set a new password at once; the request then
    // carries no code.
    void codeRequest20004OpensNewPassword()
    {
        OnlineFixture net;
        net.server.answerAlways(FakeCloud::reply(20004));
        Dialog d;
        d.goTo(UserDialog::FindPasswordPage);
        d.type("UserIndentifyEmailLineEdit", "me@example.com");
        d.click("UserIdentifyEmailButton");
        QTRY_COMPARE(d.dialog.currentPage(), int(UserDialog::ResetPasswordPage));
        // The next answer must be in place before the button is clicked, or the new password would
        // be answered with 20004 again.
        net.server.answerAlways(FakeCloud::reply(0));
        d.type("UserResetPasswordLineEdit", "123456");
        d.type("UserResetPasswordAgianLineEdit", "123456");
        d.click("UserResetPasswordOkButton");
        QVERIFY(net.server.waitForRequests(2));
        const QJsonObject body = lastBody(net.server);
        QCOMPARE(body.value("email").toString(), QString("me@example.com"));
        // A missing key reads as an empty string as well, so this holds for an empty code and for
        // none at all.
        QCOMPARE(body.value("captcha").toString(), QString());
        // After a success the dialog reports the new password by warning and closes; it does not
        // go back to the login page.
        QTRY_COMPARE(d.warnings.count(), 1);
        QCOMPARE(d.warnings.at(0).at(0).toInt(), int(Warning::PasswordReset));
        QVERIFY(!d.dialog.isVisible());
    }

    void results_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("warning");
        QTest::addColumn<bool>("login");
        // Code -1 stands for a service that answers 502, and a warning of -1 for none expected.
        // Only a login emits loginSucced; a registration closes the dialog with warning 45 and
        // logs nobody in.
        QTest::newRow("login") << "UserLoginButton" << 0 << 0 << true << -1 << true;
        QTest::newRow("login refused") << "UserLoginButton" << 0 << 10002 << false << -1 << false;
        QTest::newRow("login unreachable") << "UserLoginButton" << 0 << -1 << false << -1 << false;
        QTest::newRow("registered") << "UserRegisterButton" << 1 << 0 << true << 45 << false;
        QTest::newRow("registration refused")
            << "UserRegisterButton" << 1 << 10005 << false << -1 << false;
    }
    void results()
    {
        QFETCH(QString, button);
        QFETCH(int, page);
        QFETCH(int, code);
        QFETCH(bool, closes);
        QFETCH(int, warning);
        QFETCH(bool, login);
        TranslationFixture texts;
        OnlineFixture net;
        net.server.setScript([&](const LocalHttpServer::Request&) {
            LocalHttpServer::Response r = code == -1
                                              ? LocalHttpServer::Response::withStatus(502)
                                              : FakeCloud::reply(code, {{"nickName", "nick"}});
            // The token goes with refused answers too, so the refused rows show that the code
            // decides about the login and not the header.
            r.headers << qMakePair(QByteArray("Authorization"), QByteArray("a-token-long-enough"));
            return r;
        });
        Dialog d;
        d.goTo(page);
        // On the login page these fields are hidden and play no part. The login's own fields stay
        // empty, which does not stop the request.
        d.typeRegistration("nick", "me@example.com", "123456", "123456");
        d.click(button.toLatin1().constData());
        const char* label = page == 0 ? "LoginMessageLabel" : "RegisterMessageLabel";
        // The line is filled on success as well as on failure, so it marks the point from which
        // the other results can be read.
        QTRY_VERIFY(!d.label(label).isEmpty());
        QCOMPARE(d.label(label), TranslationFixture::text(replyCodeTextNumber(code)));
        QCOMPARE(!d.dialog.isVisible(), closes);
        QCOMPARE(d.loggedIn.count(), login ? 1 : 0);
        QCOMPARE(d.warnings.count(), warning < 0 ? 0 : 1);
        if (warning >= 0)
            QCOMPARE(d.warnings.at(0).at(0).toInt(), warning);
        // The operation event follows the button's event.
        const QList<QVariant> last = d.events.last();
        QCOMPARE(last.at(2).toString().endsWith(code == 0 ? GA_SUCCESS : GA_FAILURE), true);
    }

    // Without a service address nothing is sent, and the dialog does not
    // blame the network: its line says the service is not set up, and
    // warning 56 names the file.
    void withoutTheServiceTheDialogSaysItIsNotSetUp_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("label");
        QTest::newRow("log in") << "UserLoginButton" << int(UserDialog::LoginPage)
                                << "LoginMessageLabel";
        QTest::newRow("register") << "UserRegisterButton" << int(UserDialog::RegisterPage)
                                  << "RegisterMessageLabel";
        QTest::newRow("forgotten password")
            << "UserIdentifyEmailButton" << int(UserDialog::FindPasswordPage)
            << "FindPasswordLabel";
    }
    void withoutTheServiceTheDialogSaysItIsNotSetUp()
    {
        QFETCH(QString, button);
        QFETCH(int, page);
        QFETCH(QString, label);
        TestAppDir app; // no ServiceAddresses.ini
        TranslationFixture texts;
        Dialog d;
        d.goTo(page);
        // The fields of all three pages are filled, so that no check for empty input can stop the
        // click before the missing service is noticed.
        d.type("UserLoginNameLineEdit", "me@example.com");
        d.type("UserLoginPasswordLineEdit", "123456");
        d.typeRegistration("nick", "me@example.com", "123456", "123456");
        d.type("UserIndentifyEmailLineEdit", "me@example.com");
        d.click(button.toLatin1().constData());
        QTRY_COMPARE(d.warnings.count(), 1);
        QCOMPARE(d.warnings.at(0).at(0).toInt(), int(Warning::ServiceNotSetUp));
        QCOMPARE(d.label(label.toLatin1().constData()), TranslationFixture::text(450));
        // The dialog stays open, so what was typed is not lost by the failure.
        QVERIFY(d.dialog.isVisible());
        QCOMPARE(d.loggedIn.count(), 0);
    }

    void loginSendsFieldsUnchecked()
    {
        OnlineFixture net;
        net.server.answerAlways(LocalHttpServer::Response::silence());
        Dialog d;
        // Both login fields are empty, and the request goes out all the same; the checks for empty
        // input belong to the other pages.
        d.click("UserLoginButton");
        QVERIFY(net.server.waitForRequests(1));
        QCOMPARE(net.server.requests().at(0).path,
                 TLAccountManage::endpointPath(TLAccountManage::LoginEndpoint).toLatin1());
        // Only the button's event is there, because the operation's event comes with the answer,
        // and this server gives none.
        QCOMPARE(d.events.count(), 1);
        // No translation fixture is set up here, so the expected name is built from whatever
        // translatedText gives for number 212.
        QCOMPARE(d.events.at(0).at(1).toString(), translatedText(212) + GA_BUTTON);
    }
};

QTEST_MAIN(TstUserDialog)
#include "tst_userdialog.moc"
