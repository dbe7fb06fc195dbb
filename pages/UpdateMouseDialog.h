#pragma once
// The dialog in which the user starts a firmware update: a banner in the
// user's language, one tile per offered model (the QZR07), the current
// firmware version, an update button and a close button.
//
// The KX860 family (types 7..12 and 14) is flashed by the program: the
// dialog hands "Nuc123.bin" of the model's update folder to the device
// controller (sig_UpdateFirmwareTalvo). The other models are updated by the
// maker's updater program in the same folder, which the dialog starts; it
// then closes itself after 20 seconds.
//
// An update starts once: the update button is disabled while it runs, and a
// second request (the device controller's isUpdateNow, setVersion) is
// ignored until the update's end is told (slot_UpdateEnded, from the
// update's state); the button comes back with slot_UpdateButtonEnable. Without a
// chosen model (type 0) nothing is updated and the dialog asks to choose
// one; where it offers a single model, chooseOnlyOfferedModel takes it. A
// firmware image that is missing or that the transfer would refuse is named
// in the failure warning.
//
// The dialog can always be left while no transfer runs: its close mark,
// Escape and close(). While one runs (transferRunning, which the window
// answers from the device controller) nothing closes it, and it says why.
#include <QDialog>
#include <QList>
#include <QString>
#include <QTimer>
#include <functional>

namespace Ui {
class UpdateMouseDialog;
}
class MouseWidget;

class UpdateMouseDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kCloseSeconds = 20;

    // What the mouse to update is, as the chosen tile tells it.
    enum class MouseState
    {
        Connected,    // the open mouse
        InUpdateMode, // found in update mode or as its boot loader
        NotConnected, // none connected: only chosen in the dialog
    };
    // The state of a dialog opened for mouseType (0: none given), found in
    // update mode or not.
    static MouseState mouseStateFor(int mouseType, bool foundInUpdateMode);

    explicit UpdateMouseDialog(QWidget* parent = nullptr);
    ~UpdateMouseDialog() override;

    void setUpdateState(bool isChangeable, bool isLocalUpdateState);
    bool setCurrentMouseType(int type);
    void changeMouseType(int type);
    void setVersion(QString version);
    // No mouse whose version could be read is attached.
    void setVersionUnread();
    // Asked before every close: true while a transfer runs (unset: never).
    void setTransferRunningCheck(std::function<bool()> check) { m_transferRunning = std::move(check); }
    bool transferRunning() const { return m_transferRunning && m_transferRunning(); }
    // The tiles' notice, and Update offered only where a mouse or boot
    // loader is there (not while none is connected).
    void setMouseState(MouseState state);
    MouseState mouseState() const { return m_mouseState; }
    // With no model chosen and one tile offered, that model is chosen (its
    // tile selected); true when it was.
    bool chooseOnlyOfferedModel();
    void initText();

    int currentMouseType() const { return m_mouseType; }
    bool isChangeable() const { return m_isChangeable; }
    bool isLocalUpdateState() const { return m_isLocalUpdateState; }
    bool isUpdateRunning() const { return m_updateRunning; }
    const QList<MouseWidget*>& tiles() const { return m_tiles; }

signals:
    void sig_ShowWarningDialog(int warningType);
    void sig_ShowWarningDialogWithMessage(int warningType, QString message);
    void sig_UpdateFirmwareTalvo(QString firmwarePath, QString mouseType);
    void sig_SendUIEventMessageToGA(QString category, QString action, QString Label,
                                    QString viewScreen);

public slots:
    void on_MoustToLeftButton_clicked();
    void on_MoustToRightButton_clicked();
    void on_updateFirmwareButton_clicked();
    void slot_OtherMouseBeGray(int mouseType);
    void on_closeButton_clicked();
    void slot_shortTimeOut();
    void slot_longTimeOut();
    void slot_UpdateFirmware();
    void slot_UpdateButtonEnable();
    // The update this dialog asked for is over: a later confirmation may
    // start another; after a failure the button comes back once the user
    // has read why (slot_UpdateButtonEnable).
    void slot_UpdateEnded();
    void slot_runUpdateExe();
    // The device controller's close: the update has ended (or was refused
    // before it began), whatever the transfer flag still says.
    void slot_CloseByController();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

public:
    void done(int result) override;

private:
    // While a transfer runs: the close is refused and the dialog says why.
    bool refuseCloseWhileTransferRuns();
    void addMouseWidget(int type, bool selected, bool selectable);
    QString currentMouseTypeName() const;
    QString updateFolder() const;
    void disableUpdateButton();
    void offerUpdate(bool offered);
    void startCloseCountdown();
    void removeAllWidgeetInHorizontalLayout();
    void setWidgetInHorizontalLayout();
    void flashInProgram();
    QString firmwareImagePath() const;
    // True when the image can be flashed; else the failure warning names it.
    bool firmwareImageUsable();
    void askToChooseAModel();
    void runOutsideUpdater();
    void sendUIEvent(const QString& name);

    Ui::UpdateMouseDialog* ui;
    int m_mouseType = 0;
    int m_layoutIndex = 2; // only logged
    QString m_updateBasePath;
    bool m_isLocalUpdateState = true;
    bool m_isChangeable = false;
    QTimer m_shortTimer;
    QTimer m_longTimer;
    int m_countdown = kCloseSeconds;
    QList<MouseWidget*> m_tiles;
    bool m_updateRunning = false;
    std::function<bool()> m_transferRunning;
    bool m_controllerCloses = false;
    // Until the window says otherwise, a mouse is there to take the update.
    MouseState m_mouseState = MouseState::Connected;
};
