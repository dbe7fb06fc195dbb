#pragma once
#include <QDialog>
#include <QString>

class FindPasswd;
class LoginAccount;
class NewPassword;
class QLabel;
class RegisterAccount;
class ValidatePassword;

namespace Ui {
class UserDialog;
}

// The account dialog: login and registration on two tabs, and the forgotten
// password in three steps (send a code to the e-mail address, check the
// code, set a new password) with a help page for a code that did not come.
// Input is checked here before anything is sent; each page shows its
// request's answer in its message label. A successful login, registration or
// password reset closes the dialog.
class UserDialog : public QDialog
{
    Q_OBJECT
public:
    // The pages of the two stacks.
    enum Page : int
    {
        LoginPage = 0,
        RegisterPage = 1,
        FindPasswordPage = 2,
        IdentifyPage = 3,
        NoticePage = 4,
        ResetPasswordPage = 5,
    };
    enum HeadPage : int
    {
        TabsHead = 0,
        BackHead = 1
    };

    explicit UserDialog(QWidget* parent = nullptr);
    ~UserDialog() override;

    int currentPage() const;
    int currentHead() const;

signals:
    void loginSucced();
    void sig_ShowWarningDialog(int type);
    void sig_SendUIEventMessageToGA(QString category, QString action, QString Label,
                                    QString viewScreen);

public slots:
    void slot_LoginMessage(int code, const QString& message);
    void slot_RegisterMessage(int code, const QString& message);
    void slot_FindPasswordMessage(int code, const QString& message);
    void slot_ValidatePasswordMessage(int code, const QString& message);
    void slot_ResetPasswordMessage(int code, const QString& message);

private slots:
    void on_ChooseLoginButton_clicked();
    void on_ChooseRegisterButton_clicked();
    void on_ForgetPasswordButton_clicked();
    void on_pushButton_clicked();
    void on_UserIdentifyEmailButton_clicked();
    void on_SeeNoticeDetialButton_clicked();
    void on_UserBackToIdentifyButton_clicked();
    void on_UserResetPasswordOkButton_clicked();
    void on_UserSendIdetifyCodeButton_clicked();
    void on_UserLoginButton_clicked();
    void on_UserRegisterButton_clicked();
    void on_CloseUserDialogButton_clicked();
    void on_UserIndentifyEmailLineEdit_textChanged(const QString&);
    void on_UserLoginNameLineEdit_textChanged(const QString&);
    void on_UserLoginPasswordLineEdit_textChanged(const QString&);
    void on_UserRegisterNameLineEdit_textChanged(const QString&);
    void on_UserRegisterEmailLineEdit_textChanged(const QString&);
    void on_UserRegisterPasswordLineEdit_textChanged(const QString&);
    void on_UserRegisterPasswordAgainLineEdit_textChanged(const QString&);

private:
    void setTexts();
    void showPage(int page);
    void chooseTab(bool login);
    void showText(QLabel* label, int number);
    // The register page's fields, in the form's order, with their
    // placeholders, or with what each empty one needs in place of its
    // placeholder (needs: a text number per field, 0 for none).
    void showRegistrationPlaceholders(const QVector<int>& needs = {});
    // The answer's text in the label; the service's message goes to the log.
    void showReply(QLabel* label, const char* slot, int code, const QString& message);
    void sendUIEvent(const QString& buttonText, const QString& label);
    void sendResultEvent(const QString& action, int code);

    Ui::UserDialog* ui;
    RegisterAccount* m_register;
    LoginAccount* m_login;
    FindPasswd* m_findPassword;
    ValidatePassword* m_validate;
    NewPassword* m_newPassword;
};
