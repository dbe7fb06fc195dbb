/*
 * Drives the account dialog through two stacks: one holds a page per step, the other switches the
 * head between the tabs and the way back. A click reads the fields, checks them where a check
 * exists and hands the texts to that step's request object. The answer returns by signal to a
 * slot_ method, which shows it through showReply, reports it for analytics and then changes the
 * page or closes the dialog. The e-mail address and code stay in their fields and are read again
 * by later steps, so they must not be cleared on the way.
 */
#include "UserDialog.h"
#include "ui_UserDialog.h"

#include "AccountInputChecks.h"
#include "AnalyticsEventNames.h"
#include "FindPasswd.h"
#include "LoginAccount.h"
#include "NewPassword.h"
#include "ProgramLog.h"
#include "RegisterAccount.h"
#include "ServiceAddresses.h"
#include "TextFit.h"
#include "TranslateArray.h"
#include "ValidatePassword.h"
#include "WarningType.h"

#include <QDebug>

namespace {

const QString kActiveLoginTab = QStringLiteral(
    "QPushButton{border-top-left-radius:8px ; background:rgba(0,216,98,1);color:white;}");
const QString kActiveRegisterTab = QStringLiteral(
    "QPushButton{border-top-right-radius: 8px ; background:rgba(0,216,98,1);color:white;}");
const QString kPlainTab = QStringLiteral("QPushButton{background:transparent;color:white;}");

// The view screen of every button event of the dialog.
const QString kViewScreen = QStringLiteral("用户登录/注册界面");

// Text number for the message label when the service has no usable address; the warning dialog is
// raised separately.
constexpr int kAccountServiceNotSetUpText = 450;

} // namespace

UserDialog::UserDialog(QWidget* parent) : QDialog(parent), ui(new Ui::UserDialog)
{
    // setupUi also connects the on_<widget>_<signal> slots by name, so renaming a widget in the
    // form without its slot breaks the connection with no compile error.
    ui->setupUi(this);
    // A child overlay of the window that darkens all of it.
    setWindowFlags(Qt::FramelessWindowHint);
    // Lets a background from a style sheet be painted on these widgets.
    setAttribute(Qt::WA_StyledBackground);
    ui->widget->setAttribute(Qt::WA_StyledBackground);

    // One request object per kind serves every click. They are children of the dialog, so Qt
    // deletes them with it and the destructor only frees ui.
    m_register = new RegisterAccount(this);
    m_login = new LoginAccount(this);
    m_findPassword = new FindPasswd(this);
    m_validate = new ValidatePassword(this);
    m_newPassword = new NewPassword(this);
    connect(m_login, &LoginAccount::sigLoginRet, this, &UserDialog::slot_LoginMessage);
    connect(m_register, &RegisterAccount::sigRegisterRet, this, &UserDialog::slot_RegisterMessage);
    connect(m_findPassword, &FindPasswd::sigFindPwdRet, this,
            &UserDialog::slot_FindPasswordMessage);
    connect(m_validate, &ValidatePassword::sigValidateCodeRet, this,
            &UserDialog::slot_ValidatePasswordMessage);
    connect(m_newPassword, &NewPassword::sigAlterPwdRet, this,
            &UserDialog::slot_ResetPasswordMessage);

    // The nickname field is not in this list, so it keeps its input method.
    for (QLineEdit* edit :
         {ui->UserLoginNameLineEdit, ui->UserLoginPasswordLineEdit, ui->UserRegisterEmailLineEdit,
          ui->UserRegisterPasswordLineEdit, ui->UserRegisterPasswordAgainLineEdit,
          ui->UserIndentifyEmailLineEdit, ui->UserIndentifyCodeLineEdit,
          ui->UserResetPasswordLineEdit, ui->UserResetPasswordAgianLineEdit})
        disableInputMethod(edit);

    setTexts();
    // The head is set apart from the page because chooseTab changes only the tab styles and the
    // body stack.
    ui->HeadWidget->setCurrentIndex(TabsHead);
    chooseTab(true);
}

UserDialog::~UserDialog()
{
    delete ui;
}

int UserDialog::currentPage() const
{
    return ui->stackedWidget->currentIndex();
}

int UserDialog::currentHead() const
{
    return ui->HeadWidget->currentIndex();
}

// Fills every text from its translation number. The same number serves several places: 212 is both
// the login tab and the login button, 255 the password hint on three pages.
void UserDialog::setTexts()
{
    setElidedButtonText(ui->ChooseLoginButton, translatedText(212), 1.0);
    setElidedButtonText(ui->ChooseRegisterButton, translatedText(213), 1.0);
    // Needs both captions in place, since the two tabs are to share one fitted size.
    shareFittedSize({ui->ChooseLoginButton, ui->ChooseRegisterButton});

    setElidedPlaceholderText(ui->UserLoginNameLineEdit, translatedText(257));
    setElidedPlaceholderText(ui->UserLoginPasswordLineEdit, translatedText(255));
    setElidedButtonText(ui->UserLoginButton, translatedText(212), 1.0);
    setElidedButtonText(ui->ForgetPasswordButton, translatedText(214) + QStringLiteral("?"), 1.2);

    // Called without needs, this gives all four fields their ordinary placeholders.
    showRegistrationPlaceholders();
    setElidedButtonText(ui->UserRegisterButton, translatedText(213), 1.0);

    setElidedLabelText(ui->ForgetPasswordLabel, translatedText(214));
    setElidedLabelText(ui->IdentifyCodeLabel, translatedText(215));
    setElidedPlaceholderText(ui->UserIndentifyEmailLineEdit, translatedText(257));
    setElidedButtonText(ui->UserIdentifyEmailButton, translatedText(216), 1.0);

    setElidedLabelText(ui->PleaseEnterEmailLabel, translatedText(217));
    setElidedLabelText(ui->IdentifyLabel, translatedText(218));
    setElidedPlaceholderText(ui->UserIndentifyCodeLineEdit, translatedText(258));
    setElidedButtonText(ui->UserSendIdetifyCodeButton, translatedText(216), 1.0);
    setElidedButtonText(ui->SeeNoticeDetialButton, translatedText(219), 1.2);

    setTextEditText(ui->textEdit, translatedText(282));
    setTextEditText(ui->textEdit_2, translatedText(283));
    setElidedButtonText(ui->UserBackToIdentifyButton, translatedText(220), 1.0);

    setElidedLabelText(ui->ResetPasswordLabel, translatedText(221));
    setElidedPlaceholderText(ui->UserResetPasswordLineEdit, translatedText(255));
    setElidedPlaceholderText(ui->UserResetPasswordAgianLineEdit, translatedText(256));
    setElidedButtonText(ui->UserResetPasswordOkButton, translatedText(104), 1.0);
}

// Changes the body stack only; a move into or out of the forgotten-password steps must set
// HeadWidget as well.
void UserDialog::showPage(int page)
{
    ui->stackedWidget->setCurrentIndex(page);
}

void UserDialog::chooseTab(bool login)
{
    ui->ChooseLoginButton->setStyleSheet(login ? kActiveLoginTab : kPlainTab);
    ui->ChooseRegisterButton->setStyleSheet(login ? kPlainTab : kActiveRegisterTab);
    showPage(login ? LoginPage : RegisterPage);
}

// Takes needs by position, in the order of fields. With needs {0, 259} the e-mail field shows text
// 259, while the others fall back to 284, 255 and 256, because a missing entry counts as 0.
void UserDialog::showRegistrationPlaceholders(const QVector<int>& needs)
{
    // Both arrays must keep the same order and length, as one index walks through them and needs.
    QLineEdit* const fields[] = {ui->UserRegisterNameLineEdit, ui->UserRegisterEmailLineEdit,
                                 ui->UserRegisterPasswordLineEdit,
                                 ui->UserRegisterPasswordAgainLineEdit};
    constexpr int kPlaceholders[] = {284, 257, 255, 256};
    for (int i = 0; i < 4; ++i) {
        const int need = i < needs.size() ? needs.at(i) : 0;
        setElidedPlaceholderText(fields[i], translatedText(need ? need : kPlaceholders[i]));
    }
}

void UserDialog::showText(QLabel* label, int number)
{
    setElidedLabelText(label, translatedText(number));
}

// The user sees a text chosen by the code, not the service's own message. The message is logged
// and compared, nothing more.
void UserDialog::showReply(QLabel* label, const char* slot, int code, const QString& message)
{
    qCDebug(programLog) << slot << code << message;
    // Code -1 also stands for network and server failures, so only the message tells that no
    // address was set.
    if (message == ServiceAddresses::notSetUpMessage()) {
        // Nothing was sent: the line says so, and the warning names the file.
        showText(label, kAccountServiceNotSetUpText);
        emit sig_ShowWarningDialog(Warning::ServiceNotSetUp);
        return;
    }
    setReplyCodeText(label, code);
}

// ---------------------------------------------------------------- navigation

void UserDialog::on_ChooseLoginButton_clicked()
{
    sendUIEvent(translatedText(212), GA_PAGE_NORMAL);
    chooseTab(true);
}

void UserDialog::on_ChooseRegisterButton_clicked()
{
    sendUIEvent(translatedText(213), GA_PAGE_NORMAL);
    chooseTab(false);
}

void UserDialog::on_ForgetPasswordButton_clicked()
{
    sendUIEvent(translatedText(214), GA_PAGE_NORMAL);
    // Both stacks move together here; the later steps leave the head as it is until the user
    // returns to the login page.
    showPage(FindPasswordPage);
    ui->HeadWidget->setCurrentIndex(BackHead);
}

void UserDialog::on_SeeNoticeDetialButton_clicked()
{
    sendUIEvent(QStringLiteral("没有收到验证码"), GA_PAGE_NORMAL);
    showPage(NoticePage);
}

void UserDialog::on_UserBackToIdentifyButton_clicked()
{
    showPage(IdentifyPage);
}

// Goes one step back. The login and register pages have no step before them, so nothing happens
// there.
void UserDialog::on_pushButton_clicked()
{
    switch (currentPage()) {
    case FindPasswordPage:
        showPage(LoginPage);
        ui->HeadWidget->setCurrentIndex(TabsHead);
        chooseTab(true);
        break;
    case IdentifyPage:
    case NoticePage:
        // Relies on the order of the Page values: 3 (code) goes back to 2 (e-mail), 4 (help) goes
        // back to 3.
        showPage(currentPage() - 1);
        break;
    case ResetPasswordPage:
        // Subtracting 1 from page 5 would land on the help page, so the code page is named
        // outright.
        showPage(IdentifyPage);
        break;
    default:
        break;
    }
}

void UserDialog::on_CloseUserDialogButton_clicked()
{
    sendUIEvent(QStringLiteral("关闭用户界面"), GA_PAGE_USER);
    close();
}

// ---------------------------------------------------------------- requests

void UserDialog::on_UserLoginButton_clicked()
{
    sendUIEvent(translatedText(212), GA_PAGE_USER);
    // The texts go on as typed; unlike registration, no check runs here first.
    m_login->TlPostLoginJson(ui->UserLoginNameLineEdit->text(),
                             ui->UserLoginPasswordLineEdit->text());
}

void UserDialog::on_UserRegisterButton_clicked()
{
    sendUIEvent(translatedText(213), GA_PAGE_USER);
    const QString nickName = ui->UserRegisterNameLineEdit->text();
    const QString email = ui->UserRegisterEmailLineEdit->text();
    const QString password = ui->UserRegisterPasswordLineEdit->text();
    const QString again = ui->UserRegisterPasswordAgainLineEdit->text();
    // Every empty field says what it needs; the message names the problem.
    showRegistrationPlaceholders(
        AccountInputChecks::registrationFieldNeeds(nickName, email, password, again));
    // A problem is a text number, and 0 means the input may be sent. The placeholders were
    // refreshed before this test, so hints from an earlier attempt disappear even when all is well
    // now.
    if (const int problem =
            AccountInputChecks::registrationProblem(nickName, email, password, again)) {
        showText(ui->RegisterMessageLabel, problem);
        return;
    }
    m_register->TlPostRegisiterJson(nickName, email, password, again);
}

void UserDialog::on_UserIdentifyEmailButton_clicked()
{
    sendUIEvent(QStringLiteral("发送邮箱"), GA_PAGE_USER);
    const QString email = ui->UserIndentifyEmailLineEdit->text();
    if (email.isEmpty()) {
        showText(ui->FindPasswordLabel, 259);
        return;
    }
    // Shown before the request goes out, so that the answer's text replaces it and not the other
    // way round.
    showText(ui->FindPasswordLabel, 260);
    m_findPassword->TlFindPasswdJson(email);
}

void UserDialog::on_UserSendIdetifyCodeButton_clicked()
{
    sendUIEvent(QStringLiteral("验证验证码"), GA_PAGE_USER);
    const QString code = ui->UserIndentifyCodeLineEdit->text();
    if (code.isEmpty()) {
        showText(ui->IdentifyMessageLabel, 261);
        return;
    }
    // The address comes from the previous page's field, so going back and editing it changes which
    // address the code is checked against.
    m_validate->TlValidatePasswordJson(ui->UserIndentifyEmailLineEdit->text(), code);
}

void UserDialog::on_UserResetPasswordOkButton_clicked()
{
    sendUIEvent(QStringLiteral("重置密码完成"), GA_PAGE_USER);
    const QString password = ui->UserResetPasswordLineEdit->text();
    // Both entries are checked here, but only the first is sent on.
    if (const int problem = AccountInputChecks::newPasswordProblem(
            password, ui->UserResetPasswordAgianLineEdit->text())) {
        showText(ui->ResetPasswordMessageLabel, problem);
        return;
    }
    // Address and code are read again from the earlier pages. After answer 20004 the code page is
    // skipped, so the code field may still be empty.
    m_newPassword->TlNewPasswordJson(ui->UserIndentifyEmailLineEdit->text(),
                                     ui->UserIndentifyCodeLineEdit->text(), password);
}

// ---------------------------------------------------------------- answers

void UserDialog::slot_LoginMessage(int code, const QString& message)
{
    // showReply runs for every code, including 0, before the dialog decides whether to close.
    showReply(ui->LoginMessageLabel, "slot_LoginMessage", code, message);
    sendResultEvent(GA_LOGIN, code);
    if (code == 0) {
        // Closed before the signal is sent, so whatever reacts to loginSucced finds the dialog
        // already out of the way.
        close();
        emit loginSucced();
    }
}

void UserDialog::slot_RegisterMessage(int code, const QString& message)
{
    showReply(ui->RegisterMessageLabel, "slot_RegisterMessage", code, message);
    sendResultEvent(GA_REGISTER, code);
    if (code == 0) {
        // Closing first keeps the dialog from standing behind the warning window that the signal
        // asks for.
        close();
        emit sig_ShowWarningDialog(Warning::Registered);
    }
}

void UserDialog::slot_FindPasswordMessage(int code, const QString& message)
{
    // The service answers 20004 when the address may set a new password at once.
    constexpr int kGoToNewPassword = 20004;
    // Code 0 leads to the code page and 20004 straight to the new password; with any other code
    // the page stays and its label tells why.
    showReply(ui->FindPasswordLabel, "slot_FindPasswordMessage", code, message);
    sendResultEvent(GA_REGISTER, code);
    if (code == 0)
        showPage(IdentifyPage);
    else if (code == kGoToNewPassword)
        showPage(ResetPasswordPage);
}

void UserDialog::slot_ValidatePasswordMessage(int code, const QString& message)
{
    showReply(ui->IdentifyMessageLabel, "slot_ValidatePasswordMessage", code, message);
    sendResultEvent(GA_REGISTER, code);
    // A refused code leaves the user on this page, free to correct it and send again.
    if (code == 0)
        showPage(ResetPasswordPage);
}

void UserDialog::slot_ResetPasswordMessage(int code, const QString& message)
{
    showReply(ui->ResetPasswordMessageLabel, "slot_ResetPasswordMessage", code, message);
    sendResultEvent(GA_VERIFY_CODE, code);
    // On failure the dialog stays open with its fields untouched, so another password can be
    // tried.
    if (code == 0) {
        close();
        emit sig_ShowWarningDialog(Warning::PasswordReset);
    }
}

// ---------------------------------------------------------------- edits

void UserDialog::on_UserIndentifyEmailLineEdit_textChanged(const QString&)
{
    // An answer belongs to the input that was sent; once the text changes it no longer applies.
    // The slots below do the same for their pages.
    ui->FindPasswordLabel->clear();
}

void UserDialog::on_UserLoginNameLineEdit_textChanged(const QString&)
{
    // Both login fields clear the one label they share.
    ui->LoginMessageLabel->clear();
}

void UserDialog::on_UserLoginPasswordLineEdit_textChanged(const QString&)
{
    ui->LoginMessageLabel->clear();
}

void UserDialog::on_UserRegisterNameLineEdit_textChanged(const QString&)
{
    // The four registration fields share one label, so an edit in any of them removes the last
    // problem or answer.
    ui->RegisterMessageLabel->clear();
}

void UserDialog::on_UserRegisterEmailLineEdit_textChanged(const QString&)
{
    ui->RegisterMessageLabel->clear();
}

void UserDialog::on_UserRegisterPasswordLineEdit_textChanged(const QString&)
{
    ui->RegisterMessageLabel->clear();
}

void UserDialog::on_UserRegisterPasswordAgainLineEdit_textChanged(const QString&)
{
    ui->RegisterMessageLabel->clear();
}

// ---------------------------------------------------------------- analytics

void UserDialog::sendUIEvent(const QString& buttonText, const QString& label)
{
    // The caller gives the bare button text; the GA_BUTTON suffix and the view screen are added
    // here.
    emit sig_SendUIEventMessageToGA(GA_UI_EVENT, buttonText + GA_BUTTON, label, kViewScreen);
}

// Builds the label from the action, an underscore and the outcome. Only code 0 counts as a
// success, so 20004 is reported with GA_FAILURE.
void UserDialog::sendResultEvent(const QString& action, int code)
{
    emit sig_SendUIEventMessageToGA(
        GA_OPERATION_EVENT, action,
        action + QStringLiteral("_") + (code == 0 ? GA_SUCCESS : GA_FAILURE), QString());
}
