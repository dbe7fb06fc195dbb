// The cloud page's construction, texts and threads, the password change, its
// buttons, and the warnings and usage events it sends.
#include "CloudSyncWidget.h"
#include "ui_CloudSyncWidget.h"

#include "AccountInputChecks.h"
#include "AnalyticsEventNames.h"
#include "OperateToken.h"
#include "OutsideText.h"
#include "ProgramLog.h"
#include "ServiceAddresses.h"
#include "TextFit.h"
#include "TranslateArray.h"
#include "UpdatePasswdAccount.h"
#include "WarningType.h"

#include <QDebug>
#include <QThread>

namespace {

// The result code that slot_changePasswordResult answers with its own text, 231, instead of the
// general text for a code.
constexpr int kWrongCurrentPassword = 10003;
constexpr int kCloudServiceNotSetUpText = 450;

// Returns a thread that idles in its event loop until an object moved to it receives a call. The
// owner is its parent and deletes the QThread object, so the thread has to be stopped before that.
QThread* startedThread(QObject* owner)
{
    auto* thread = new QThread(owner);
    thread->start(QThread::InheritPriority);
    return thread;
}

} // namespace

// Builds the form first, then the threads, then the password request object, which is moved before
// it is connected. The connections pick their kind from the receiver's thread when a signal is
// emitted: the request runs on m_passwordThread and its answer is queued back to the page's
// thread.
CloudSyncWidget::CloudSyncWidget(QWidget* parent) : QWidget(parent), ui(new Ui::CloudSyncWidget)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    for (QWidget* frame : {ui->UserOldPasswordWidget, ui->UserNewPasswordWidget,
                           ui->UserAgainPasswordWidget, ui->UserOldPasswordWidget_2})
        frame->setAttribute(Qt::WA_StyledBackground);
    setTexts();
    // The fields start empty; checkPasswordIsDone shows the button once all three hold text.
    ui->ChangePasswordButton->hide();
    for (QLineEdit* edit :
         {ui->UserOldPasswordLineEdit, ui->UserNewPasswordLineEdit, ui->UserAgainPasswordLineEdit})
        disableInputMethod(edit);

    // The password change keeps one request object: its answer only fills
    // the message label, so a late one mixes nothing up. The other three
    // threads get a request object per step.
    m_passwordThread = startedThread(this);
    m_uploadThread = startedThread(this);
    m_saveThread = startedThread(this);
    m_pathThread = startedThread(this);
    // Created without a parent, because Qt does not move an object that has one to another thread.
    // The destructor therefore has to delete it.
    m_passwordChanger = new UpdatePasswdAccount;
    m_passwordChanger->moveToThread(m_passwordThread);
    connect(this, &CloudSyncWidget::sig_UpdatePassword, m_passwordChanger,
            &UpdatePasswdAccount::TlUpdatePasswdJson);
    connect(m_passwordChanger, &UpdatePasswdAccount::sigUpdatePwdRet, this,
            &CloudSyncWidget::slot_changePasswordResult);
    m_tokenStore = new OperateToken(this);
}

// The order matters: the current step is ended, the request object's deletion is posted, and only
// then are the threads stopped. The form object goes last.
CloudSyncWidget::~CloudSyncWidget()
{
    endStep();
    // Deleted on its own thread, since a request may be running there at this moment.
    m_passwordChanger->deleteLater();
    // Deferred deletions of the request objects run as their threads end.
    for (QThread* thread : {m_passwordThread, m_uploadThread, m_saveThread, m_pathThread}) {
        // Destroying a QThread that still runs aborts the program, so each one is waited for
        // before the widget deletes its children. The wait has no time limit: a slot still busy on
        // a thread holds up the closing of the page until it returns.
        thread->quit();
        thread->wait();
    }
    delete ui;
}

void CloudSyncWidget::setTexts()
{
    setElidedLabelText(ui->TitleLabel_1, translatedText(97));
    setElidedLabelText(ui->TitleLabel_2, translatedText(98));
    setElidedLabelText(ui->TitleLabel_3, translatedText(99));
    setElidedButtonText(ui->UploadButton, translatedText(100), 1.0);
    setElidedButtonText(ui->DownloadButton, translatedText(101), 1.0);
    setElidedLabelText(ui->UploadWarningLabel, translatedText(102));
    setElidedLabelText(ui->DownloadWarningLabel, translatedText(103));
    setElidedPlaceholderText(ui->UserOldPasswordLineEdit, translatedText(226));
    setElidedPlaceholderText(ui->UserNewPasswordLineEdit, translatedText(227));
    setElidedPlaceholderText(ui->UserAgainPasswordLineEdit, translatedText(228));
    setElidedButtonText(ui->ChangePasswordButton, translatedText(104), 1.0);
}

void CloudSyncWidget::setWaitTimeouts(int requestMs, int downloadMs)
{
    m_requestWaitMs = requestMs;
    m_downloadWaitMs = downloadMs;
}

// The name is cleared of direction controls, which could otherwise change the order in which its
// characters are shown.
void CloudSyncWidget::setUserNameLineEdit(const QString& text)
{
    ui->UserNameLineEdit->setText(OutsideText::withoutBidiControls(text));
}

// Empties the form after a successful change, message included. Clearing a field from code emits
// textChanged but not textEdited, so the message label has to be cleared here explicitly.
void CloudSyncWidget::clearPasswordEdits()
{
    ui->UserOldPasswordLineEdit->clear();
    ui->UserNewPasswordLineEdit->clear();
    ui->UserAgainPasswordLineEdit->clear();
    ui->changePasswordMessageLabel->clear();
    // The tool tip is a property apart from the text, and clear() leaves it in place.
    ui->changePasswordMessageLabel->setToolTip(QString());
    // A field that was already empty emits no textChanged, so the button's state is settled here
    // in every case.
    checkPasswordIsDone();
}

void CloudSyncWidget::setDownloadButtonEnabled(bool enabled)
{
    ui->DownloadButton->setEnabled(enabled);
    // The label explains the button's state: text 103 while downloading is possible, 350 while it
    // is not.
    setElidedLabelText(ui->DownloadWarningLabel, translatedText(enabled ? 103 : 350));
}

// ---------------------------------------------------------------- password

void CloudSyncWidget::on_ChangePasswordButton_clicked()
{
    sendUIEvent(QStringLiteral("修改密码") + GA_BUTTON);
    const QString password = ui->UserNewPasswordLineEdit->text();
    // The problem number is itself a text number and goes straight to translatedText. A
    // five-character password repeated correctly shows text 285, and no request is sent.
    if (const int problem = AccountInputChecks::newPasswordProblem(
            password, ui->UserAgainPasswordLineEdit->text())) {
        setElidedLabelText(ui->changePasswordMessageLabel, translatedText(problem));
        return;
    }
    // The e-mail address comes from the token store, not from the name shown on the page.
    emit sig_UpdatePassword(m_tokenStore->GetEmail(), ui->UserOldPasswordLineEdit->text(),
                            password);
    // Text 230 stays until the answer replaces it. The answer comes through this thread's event
    // loop, so it cannot arrive before this line and be overwritten by it.
    setElidedLabelText(ui->changePasswordMessageLabel, translatedText(230));
}

// Handles the answer to a password change, testing the two known codes before the message text.
// Only success empties the fields; after a failure they keep their input for another try. Each
// answer, good or bad, ends in one operation event.
void CloudSyncWidget::slot_changePasswordResult(int rCode, const QString& rMsg)
{
    qCDebug(programLog) << "slot_changePasswordResult" << rCode << rMsg;
    if (rCode == 0) {
        // Also removes the waiting text, so no message stays on the page beside the success
        // notice.
        clearPasswordEdits();
        emit sig_EndLoadingDialog();
        showWarning(Warning::PasswordChanged);
    } else if (rCode == kWrongCurrentPassword) {
        setElidedLabelText(ui->changePasswordMessageLabel, translatedText(231));
    } else if (rMsg == ServiceAddresses::notSetUpMessage()) {
        // This case is recognised by its message, not by a code, so the comparison relies on the
        // request object passing that message on unchanged.
        setElidedLabelText(ui->changePasswordMessageLabel,
                           translatedText(kCloudServiceNotSetUpText));
        showWarning(Warning::ServiceNotSetUp);
    } else {
        setReplyCodeText(ui->changePasswordMessageLabel, rCode);
    }
    sendOperationResult(GA_CHANGE_PASSWORD, rCode == 0);
}

// Checks only that the three fields are filled. Whether the new passwords match and have an
// allowed length is tested on the click.
void CloudSyncWidget::checkPasswordIsDone()
{
    ui->ChangePasswordButton->setVisible(!ui->UserOldPasswordLineEdit->text().isEmpty() &&
                                         !ui->UserNewPasswordLineEdit->text().isEmpty() &&
                                         !ui->UserAgainPasswordLineEdit->text().isEmpty());
}

// textChanged also fires for changes made by code, so the button follows clearPasswordEdits as
// well as typing. The other two fields work the same way.
void CloudSyncWidget::on_UserOldPasswordLineEdit_textChanged(const QString&)
{
    checkPasswordIsDone();
}

void CloudSyncWidget::on_UserNewPasswordLineEdit_textChanged(const QString&)
{
    checkPasswordIsDone();
}

void CloudSyncWidget::on_UserAgainPasswordLineEdit_textChanged(const QString&)
{
    checkPasswordIsDone();
}

// textEdited fires only for the user's own edits: the old message goes as soon as a correction
// begins, while changes made by code leave it alone.
void CloudSyncWidget::on_UserOldPasswordLineEdit_textEdited(const QString&)
{
    ui->changePasswordMessageLabel->clear();
}

void CloudSyncWidget::on_UserNewPasswordLineEdit_textEdited(const QString&)
{
    ui->changePasswordMessageLabel->clear();
}

void CloudSyncWidget::on_UserAgainPasswordLineEdit_textEdited(const QString&)
{
    ui->changePasswordMessageLabel->clear();
}

// ---------------------------------------------------------------- buttons

void CloudSyncWidget::on_UploadButton_clicked()
{
    sendUIEvent(translatedText(100) + GA_BUTTON);
    // The click only asks for confirmation; no transfer starts in this slot. The signal to end the
    // loading dialog goes out before the one for the warning.
    emit sig_EndLoadingDialog();
    showWarning(Warning::UploadConfirm);
}

void CloudSyncWidget::on_DownloadButton_clicked()
{
    sendUIEvent(translatedText(101) + GA_BUTTON);
    emit sig_EndLoadingDialog();
    showWarning(Warning::DownloadConfirm);
}

// ---------------------------------------------------------------- out

void CloudSyncWidget::showWarning(int type)
{
    // The page opens no dialog itself; it passes the warning type to whoever is connected.
    emit sig_ShowWarningDialogOnCloudSyncWidget(type);
}

void CloudSyncWidget::showWarningWithMessage(int type, const QString& message)
{
    emit sig_ShowWarningDialogWithSpecifyMessageOnCloudSyncWidget(type, message);
}

void CloudSyncWidget::sendUIEvent(const QString& action)
{
    // Text 97, also the page's first title, goes along as the last value, so it follows the chosen
    // language.
    emit sig_SendUIEventMessageToGA(GA_UI_EVENT, action, GA_PAGE_CLOUD, translatedText(97));
}

void CloudSyncWidget::sendOperationEvent(const QString& action, const QString& result)
{
    // The label joins action and result, so action "A" with result "B" is sent as "A_B"; the last
    // value stays empty, unlike in a UI event.
    emit sig_SendUIEventMessageToGA(GA_OPERATION_EVENT, action,
                                    action + QStringLiteral("_") + result, QString());
}

void CloudSyncWidget::sendOperationResult(const QString& action, bool success)
{
    sendOperationEvent(action, success ? GA_SUCCESS : GA_FAILURE);
}
