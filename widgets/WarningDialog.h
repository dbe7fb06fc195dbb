#pragma once
#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QString>

namespace Ui {
class WarningDialog;
}
namespace Warning {
enum class FollowUp;
}

// Every failure, confirmation and notice reaches the user here, chosen by its
// warning type (store/WarningType.h). The type's row of the warning table
// decides titles, messages, buttons and what the buttons do; the dialog
// emits the follow-up after it closed, and the window connects the signals.
//
// The window creates one dialog per warning, hands it the open mouse's
// product id and type and the address of newer software, calls one of the
// three setters and runs it with exec.
class WarningDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int warningType READ warningType)
public:
    static const QString kMessageNetworkError; // the account service's network error

    explicit WarningDialog(QWidget* parent = nullptr);
    ~WarningDialog() override;

    void SetPid(ushort pid);
    // The address of the newer software version (types 1 and 52).
    void SetDownloadAddress(const QString& address);
    // The open mouse's type, which a few warnings depend on.
    void SetMouseType(int mouseType);

    // The normal form of a type.
    void setWarningType(int type);
    // The same for a message that names something (its %1): a macro's name,
    // shown as the user wrote it, without direction controls.
    void setWarningType(int type, const QString& subject);
    // The busy form (types 12, 13 and 42): the window closes it; the
    // download's (12) also has Cancel, which closes it and asks for the
    // download to stop (sig_CancelBusyWork).
    void setUpdatingType(int type);
    // The busy notice of a firmware transfer also says that the program
    // ends once the update is finished (an end was asked for meanwhile).
    void slot_NoteEndAfterUpdate();
    // One button and a message given by the caller.
    void setWarningMessage(int type, const QString& message);

    int warningType() const { return m_type; }

    // The panel's place once a type is set.
    static constexpr QPoint kPanelPosition{314, 229};

signals:
    void sig_QuitUser();
    void sig_ResetMouseToOriginal();
    void sig_ChangeConfiFileBeforeStartToUploadFile();
    void sig_StarToDownloadFile();
    void sig_GetMouseProfileAgain();
    void sig_GoToMatchCodePage();
    void sig_DownloadAndUpdateFirmwareNow();
    void sig_UpdateFirmwareNow();
    void sig_UpdateFirmwareNow_Vortane();
    void sig_SaveCurrentProfileFileToConfig1();
    void sig_ConfigRevcover(int i);
    void sig_GoToSupportWidget();
    void sig_ShowUpdateWidget(bool isChangeable, bool isLocalUpdateState, int mouseType,
                              bool isUpdateNow);
    void sig_UpdateButtonEnable();
    void sig_OpenMouseAgain();
    void sig_exitSoftware();
    void sig_RestartSoftware();
    void sig_CancelBusyWork();
    void sig_SendUIEventMessageToGA(QString category, QString action, QString Label,
                                    QString viewScreen);

private slots:
    void on_OkButton_clicked();
    void on_Cancle_Button_clicked();
    void on_SupportButton_clicked();
    void on_WakeUpMouseFailePushButton_clicked();
    void on_BusyCancelButton_clicked();
    void on_CloseNoticeButton_clicked();

protected:
    // Escape as the warning table says (escapeFollowUp); the busy form keeps it.
    void keyPressEvent(QKeyEvent* event) override;
    // The notice takes the keyboard: Escape reaches it, and no key reaches
    // the page it covers.
    void showEvent(QShowEvent* event) override;

private:
    // The widgets as the form placed them, before any type changed them.
    struct FormLayout
    {
        QRect panel, textEdit, ok, cancel, support, busy;
        QFont textEditFont;
    };

    void restoreForm();
    void showPanel();
    void useOneButtonLayout();
    void useFirmwareNoticeLayout();
    void alignMessage(Qt::Alignment alignment);
    void setTitleAndMessage(const QString& title, const QString& message);
    // A message taller than its box even at the smallest font: the panel
    // grows to hold it.
    void growForMessage(const QString& message);
    // Runs a follow-up; false when the dialog was destroyed by a receiver.
    bool runFollowUp(Warning::FollowUp followUp);
    void storeReminder();
    void openDownloadAddress();
    void sendButtonEvent(const QString& buttonText, const QString& title);

    Ui::WarningDialog* ui;
    FormLayout m_form;
    QString m_downloadAddress;
    ushort m_pid = 0;
    int m_mouseType = 0;
    int m_type = -1;
};
