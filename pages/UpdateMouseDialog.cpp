/*
 * Leads a firmware update from the choice of a model to the start of the transfer. A click on the
 * update button passes checks, then a question or notice where one applies, and ends in
 * slot_runUpdateExe. That either emits the image's path for a transfer inside the program, or
 * launches a separate updater and counts down to closing the dialog. The chosen type (0 for none),
 * the mouse's state and m_updateRunning decide what is allowed at each step. Once an update has
 * started, slot_UpdateButtonEnable is what makes another one possible.
 */
#include "UpdateMouseDialog.h"
#include "ui_UpdateMouseDialog.h"

#include "AnalyticsEventNames.h"
#include "AppDir.h"
#include "FirmwareFile.h"
#include "LogHandler.h"
#include "MouseModels.h"
#include "MouseWidget.h"
#include "Paths.h"
#include "ProgramLauncher.h"
#include "ProgramLog.h"
#include "StyleSheetChange.h"
#include "TextFit.h"
#include "TranslateArray.h"
#include "WarningType.h"

#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QKeyEvent>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr int kLanguageNameText = 0;
constexpr int kUpdateButtonText = 209;
constexpr int kClosingText = 210;
constexpr int kVersionText = 211;
constexpr int kVersionUnreadText = 408; // until the mouse reports its version
constexpr int kChooseMouseText = 454;
constexpr int kFirmwareMissingText = 455;
constexpr int kFirmwareUnusableText = 456;
constexpr int kTransferRunningText = 499; // why the dialog does not close now

// The tile's notice for each state of the mouse.
int noticeText(UpdateMouseDialog::MouseState state)
{
    // There is no default case, so a compiler can warn when a new state has no notice; the return
    // below covers a value outside the enumeration.
    switch (state) {
    case UpdateMouseDialog::MouseState::Connected:
        return 200;
    case UpdateMouseDialog::MouseState::InUpdateMode:
        return 452;
    case UpdateMouseDialog::MouseState::NotConnected:
        return 453;
    }
    return 200;
}

constexpr int kOfferedMouseType = 11; // the one tile the dialog offers

// These bytes are UTF-8, which is why sendUIEvent decodes them with fromUtf8; fromLatin1 would
// garble them.
const char* const kUpdateScreen = "更新界面";
const char* const kFirmwareFileName = "Nuc123.bin";

const char* const kEnabledButtonStyle =
    "QPushButton{background-color: rgba(0,216,98, 0.2);border:  1px solid #3fc5dd;color:white;}"
    "QPushButton:hover{background-color: rgba(0,216,98, 0.2);border:  1px solid white;"
    "color:white;}QPushButton:press{background-color: #3fc5dd;border:  1px solid white;"
    "color:white;}";
const char* const kDisabledButtonStyle =
    "QPushButton{background-color: rgba(0,216,98, 0.2);border:  1px solid gray;color:white;}"
    "QPushButton:hover{ background-color: rgba(0,216,98, 0.2);border:  1px solid white;"
    "color:white; }QPushButton:press{background-color: #3fc5dd;border:  1px solid white;"
    "color:white;}";
QString bannerPath(const QString& language)
{
    return QStringLiteral(":/picture/banner/picture/UpdateWarning/%1.png").arg(language);
}
} // namespace

UpdateMouseDialog::UpdateMouseDialog(QWidget* parent)
    : QDialog(parent), ui(new Ui::UpdateMouseDialog),
      m_updateBasePath(AppDirPath() + QStringLiteral("/Update/")), m_shortTimer(this),
      m_longTimer(this)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    addMouseWidget(kOfferedMouseType, false, true);
    setWidgetInHorizontalLayout();
    connect(&m_shortTimer, &QTimer::timeout, this, &UpdateMouseDialog::slot_shortTimeOut);
    connect(&m_longTimer, &QTimer::timeout, this, &UpdateMouseDialog::slot_longTimeOut);
    // The long timer fires once to close the dialog, while the short one repeats to redraw the
    // remaining seconds.
    m_longTimer.setSingleShot(true);
    ui->timeLabel->hide();
    ui->closeWidgetLabel->hide();
    ui->chooseMouseLabel->hide();
    initText();
    ui->MoustToLeftButton->hide();
    ui->MoustToRightButton->hide();
    // Escape reaches the dialog, not a page under it.
    setFocusPolicy(Qt::StrongFocus);
}

void UpdateMouseDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

void UpdateMouseDialog::slot_CloseByController()
{
    // close() runs closeEvent and done before it returns, so the flag covers both checks and is
    // down again for the user's next attempt.
    m_controllerCloses = true;
    close();
    m_controllerCloses = false;
}

// True means the close must not go on. The reason is shown in the label that otherwise asks for a
// model, so each of the two messages replaces the other.
bool UpdateMouseDialog::refuseCloseWhileTransferRuns()
{
    if (m_controllerCloses || !transferRunning())
        return false;
    setElidedLabelText(ui->chooseMouseLabel, translatedText(kTransferRunningText));
    ui->chooseMouseLabel->show();
    return true;
}

void UpdateMouseDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Escape takes the same way as the close button, through closeEvent, and so meets the same
    // refusal.
    event->accept();
    close();
}

void UpdateMouseDialog::closeEvent(QCloseEvent* event)
{
    if (refuseCloseWhileTransferRuns()) {
        // An ignored close event leaves the window open.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// accept() and reject() arrive here without a close event, so the check in closeEvent alone would
// let them end the dialog during a transfer.
void UpdateMouseDialog::done(int result)
{
    if (refuseCloseWhileTransferRuns())
        return;
    QDialog::done(result);
}

UpdateMouseDialog::~UpdateMouseDialog()
{
    delete ui;
}

// This also puts the version label back to its unread text, so a version shown earlier has to be
// set again afterwards.
void UpdateMouseDialog::initText()
{
    setElidedLabelText(ui->closeWidgetLabel, translatedText(kClosingText));
    setElidedLabelText(ui->warningLabel, translatedText(kVersionText) + QStringLiteral(":"));
    setElidedLabelText(ui->versionLabel, translatedText(kVersionUnreadText));
    setElidedButtonText(ui->updateFirmwareButton, translatedText(kUpdateButtonText), 0.8);
    QString language = translatedText(kLanguageNameText);
    // Banner files are looked up without spaces: a row named "Traditional Chinese" would need
    // TraditionalChinese.png.
    language.remove(QLatin1Char(' '));
    // Every row has a banner in its own language (the screenshot check
    // fails on one that shows another's words); should one be missing, the
    // English one is shown rather than none.
    if (!QFile::exists(bannerPath(language)))
        language = QStringLiteral("English");
    setStyleSheetWhenChanged(ui->UpdateWarningLabel,
                             QStringLiteral("border-image: url(%1);").arg(bannerPath(language)));
    // The Korean notice needs two lines.
    ui->UpdateWarningLabel->setFixedSize(712, language == QLatin1String("Korean") ? 60 : 37);
}

// Update mode wins over the type: (0, true) gives InUpdateMode, (11, false) Connected and (0,
// false) NotConnected.
UpdateMouseDialog::MouseState UpdateMouseDialog::mouseStateFor(int mouseType,
                                                               bool foundInUpdateMode)
{
    if (foundInUpdateMode)
        return MouseState::InUpdateMode;
    return mouseType != 0 ? MouseState::Connected : MouseState::NotConnected;
}

void UpdateMouseDialog::setMouseState(MouseState state)
{
    m_mouseState = state;
    for (MouseWidget* tile : qAsConst(m_tiles))
        tile->setNotice(noticeText(state));
    // While an update runs only the notices follow the state, and the button stays disabled.
    // slot_UpdateButtonEnable later offers the update again from the state stored here.
    if (!m_updateRunning)
        offerUpdate(state != MouseState::NotConnected);
}

void UpdateMouseDialog::offerUpdate(bool offered)
{
    // Update is offered only while a mouse or boot loader is there to take
    // it; without one the tile's notice says which mouse to connect.
    ui->updateFirmwareButton->setEnabled(offered);
    setStyleSheetWhenChanged(ui->updateFirmwareButton,
                             QString::fromLatin1(offered ? kEnabledButtonStyle
                                                         : kDisabledButtonStyle));
}

// Chooses for the user when there is nothing to choose between. Returns false and changes nothing
// if a model is already chosen, if there is not exactly one tile, or if that tile is not
// selectable.
bool UpdateMouseDialog::chooseOnlyOfferedModel()
{
    if (m_mouseType != 0 || m_tiles.size() != 1 || !m_tiles.first()->isSelectable())
        return false;
    MouseWidget* tile = m_tiles.first();
    tile->setSelected(true);
    // setSelected emits no signal, so the slot is called directly to store the type and hide the
    // request to choose.
    slot_OtherMouseBeGray(tile->mouseType());
    return true;
}

void UpdateMouseDialog::askToChooseAModel()
{
    setElidedLabelText(ui->chooseMouseLabel, translatedText(kChooseMouseText));
    ui->chooseMouseLabel->show();
}

void UpdateMouseDialog::addMouseWidget(int type, bool selected, bool selectable)
{
    auto* tile = new MouseWidget(ui->horizontalLayoutWidget);
    tile->setMouseWidget(type, selected, selectable);
    connect(tile, &MouseWidget::sig_OtherMouseBeGray, this,
            &UpdateMouseDialog::slot_OtherMouseBeGray);
    m_tiles.append(tile);
}

void UpdateMouseDialog::setWidgetInHorizontalLayout()
{
    // Only the first tile is placed in the layout, and an empty list places none.
    if (!m_tiles.isEmpty())
        ui->horizontalLayout->addWidget(m_tiles.first(), 0, Qt::AlignCenter);
    ui->horizontalLayoutWidget->move(108, 144);
    ui->horizontalLayoutWidget->resize(745, 340);
}

void UpdateMouseDialog::removeAllWidgeetInHorizontalLayout()
{
    for (MouseWidget* tile : qAsConst(m_tiles))
        ui->horizontalLayout->removeWidget(tile);
}

// The first flag says whether the user may pick the model, and is then asked before the update;
// the second picks the folder that updates are taken from.
void UpdateMouseDialog::setUpdateState(bool isChangeable, bool isLocalUpdateState)
{
    m_isChangeable = isChangeable;
    m_isLocalUpdateState = isLocalUpdateState;
}

// Type 0 is refused and leaves the earlier choice as it was. When the model is not changeable, its
// own tile is selected and the others are locked, so a click cannot replace the type.
bool UpdateMouseDialog::setCurrentMouseType(int type)
{
    if (type == 0)
        return false;
    m_mouseType = type;
    if (!m_isChangeable) {
        for (MouseWidget* tile : qAsConst(m_tiles)) {
            if (tile->mouseType() == type)
                tile->setSelected(true);
            else
                tile->setSelectable(false);
        }
    }
    return true;
}

void UpdateMouseDialog::changeMouseType(int type)
{
    if (!setCurrentMouseType(type))
        return;
    // The tile is taken out before it is added again, so that the layout never holds it twice.
    removeAllWidgeetInHorizontalLayout();
    m_layoutIndex = type;
    qCDebug(programLog) << "changeMouseType layout index" << m_layoutIndex;
    setWidgetInHorizontalLayout();
}

void UpdateMouseDialog::setVersion(QString version)
{
    // The mouse reports a whole number: "3" is shown as "3.0".
    ui->versionLabel->setText(version + QStringLiteral(".0"));
    bool isNumber = false;
    // A KX810 on firmware 3 cannot wait for the user: its updater starts.
    if (version.toInt(&isNumber) == 3 && isNumber && isKX810(m_mouseType))
        slot_runUpdateExe();
}

void UpdateMouseDialog::setVersionUnread()
{
    setElidedLabelText(ui->versionLabel, translatedText(kVersionUnreadText));
}

void UpdateMouseDialog::sendUIEvent(const QString& name)
{
    emit sig_SendUIEventMessageToGA(GA_UI_EVENT, name + GA_BUTTON, GA_PAGE_NORMAL,
                                    QString::fromUtf8(kUpdateScreen));
}

void UpdateMouseDialog::on_updateFirmwareButton_clicked()
{
    // The usage event goes out before the checks, so a refused click is counted as well.
    sendUIEvent(translatedText(kUpdateButtonText));
    if (m_mouseState == MouseState::NotConnected) {
        logInfo(QStringLiteral("updateFirmware refused: no mouse connected"));
        return;
    }
    if (m_mouseType == 0) {
        logInfo(QStringLiteral("updateFirmware refused: no mouse chosen"));
        askToChooseAModel();
        return;
    }
    // A missing image is said before the question, not after its Yes.
    if (isTalvoMouse(m_mouseType) && !firmwareImageUsable())
        return;
    if (m_isChangeable)
        emit sig_ShowWarningDialog(Warning::UpdateFirmwareConfirm);
    else
        slot_UpdateFirmware();
}

void UpdateMouseDialog::slot_UpdateFirmware()
{
    // A repeated confirmation during an update ends here. m_updateRunning is not set in this slot,
    // because slot_runUpdateExe would then ignore the call that follows.
    if (m_mouseType == 0 || m_updateRunning)
        return;
    disableUpdateButton();
    if (showsUpdateNotice(m_mouseType))
        emit sig_ShowWarningDialog(Warning::UpdateFirmwareVortane);
    else
        slot_runUpdateExe();
}

void UpdateMouseDialog::slot_runUpdateExe()
{
    if (m_mouseType == 0) {
        logInfo(QStringLiteral("runUpdateExe refused: no mouse chosen"));
        return;
    }
    if (m_updateRunning) {
        logInfo(QStringLiteral("runUpdateExe ignored: an update runs"));
        return;
    }
    // A Yes that comes after the mouse went (its question closes then).
    if (m_mouseState == MouseState::NotConnected) {
        logInfo(QStringLiteral("runUpdateExe refused: no mouse connected"));
        return;
    }
    // The flag must be up before flashInProgram runs: if the image turns out unusable, that method
    // clears it again, and setting it afterwards would block every later update.
    m_updateRunning = true;
    disableUpdateButton();
    if (isTalvoMouse(m_mouseType))
        flashInProgram();
    else
        runOutsideUpdater();
}

QString UpdateMouseDialog::firmwareImagePath() const
{
    // For local updates the path is the program's folder, then Update/Local/, the model's type
    // name and Nuc123.bin; otherwise Clouds/ stands in place of Local/.
    return updateFolder() + currentMouseTypeName() + QLatin1Char('/') + kFirmwareFileName;
}

bool UpdateMouseDialog::firmwareImageUsable()
{
    const QString path = firmwareImagePath();
    if (isFlashableFirmwareFile(path))
        return true;
    // Missing, empty or larger than the mouse's flash: nothing is sent, and
    // the warning names the file by its full path.
    logInfo(QStringLiteral("updateFirmware refused: no usable image at ") + path);
    const QFileInfo file(path);
    // A file that exists but cannot be flashed gets a different text from one that is absent; both
    // texts take the full path as their argument.
    const int text = file.exists() ? kFirmwareUnusableText : kFirmwareMissingText;
    emit sig_ShowWarningDialogWithMessage(
        Warning::FirmwareUpdateFailed,
        translatedText(text).arg(QDir::toNativeSeparators(file.absoluteFilePath())));
    return false;
}

void UpdateMouseDialog::flashInProgram()
{
    // Checked again: the file may have gone while the question was up.
    if (!firmwareImageUsable()) {
        // Undoes what slot_runUpdateExe did: clears the running flag, offers the button again if a
        // mouse is there, and brings back the close button.
        slot_UpdateButtonEnable();
        return;
    }
    emit sig_UpdateFirmwareTalvo(firmwareImagePath(), currentMouseTypeName());
}

void UpdateMouseDialog::runOutsideUpdater()
{
    // The countdown starts before the launch and does not depend on its result.
    startCloseCountdown();
    const QString program =
        updateFolder() + currentMouseTypeName() + QLatin1Char('/') + UpdaterProgramName();
    logInfo(QStringLiteral("runUpdateExe ") + fileUrlText(program));
    const LaunchResult result = launchProgram(program);
    if (result == LaunchResult::Started)
        logInfo(QStringLiteral("runUpdateExe ok1"));
    else
        logInfo(QStringLiteral("runUpdateExe fail1: ") + launchResultText(result));
}

QString UpdateMouseDialog::currentMouseTypeName() const
{
    return MouseTypeName(m_mouseType);
}

QString UpdateMouseDialog::updateFolder() const
{
    return m_updateBasePath +
           (m_isLocalUpdateState ? QStringLiteral("Local/") : QStringLiteral("Clouds/"));
}

void UpdateMouseDialog::disableUpdateButton()
{
    ui->updateFirmwareButton->setEnabled(false);
    setStyleSheetWhenChanged(ui->updateFirmwareButton, QString::fromLatin1(kDisabledButtonStyle));
    // The close button stays hidden until slot_UpdateButtonEnable shows it.
    ui->closeButton->hide();
}

// Clears the flag only. The buttons stay as they are, unlike in slot_UpdateButtonEnable.
void UpdateMouseDialog::slot_UpdateEnded()
{
    m_updateRunning = false;
}

void UpdateMouseDialog::slot_UpdateButtonEnable()
{
    m_updateRunning = false;
    offerUpdate(m_mouseState != MouseState::NotConnected);
    ui->closeButton->show();
}

void UpdateMouseDialog::startCloseCountdown()
{
    m_countdown = kCloseSeconds;
    ui->timeLabel->show();
    ui->closeWidgetLabel->show();
    ui->timeLabel->setText(QStringLiteral("%1s").arg(m_countdown));
    m_shortTimer.start(1000);
    // The closing hangs on this timer alone; the figure in the label is only for show, so a late
    // tick does not delay the close.
    m_longTimer.start(kCloseSeconds * 1000);
}

void UpdateMouseDialog::slot_shortTimeOut()
{
    // A tick that arrives after the figure has reached 0 must not show a negative number.
    if (m_countdown > 0)
        --m_countdown;
    ui->timeLabel->setText(QStringLiteral("%1s").arg(m_countdown));
}

void UpdateMouseDialog::slot_longTimeOut()
{
    // The short timer repeats, so it would go on ticking behind a closed dialog.
    m_shortTimer.stop();
    close();
}

// Runs for a click on a tile and for the automatic choice. It stores the type first, then greys
// every tile of another type; the chosen tile has already drawn itself as selected.
void UpdateMouseDialog::slot_OtherMouseBeGray(int mouseType)
{
    ui->chooseMouseLabel->hide();
    setCurrentMouseType(mouseType);
    for (MouseWidget* tile : qAsConst(m_tiles))
        if (tile->mouseType() != mouseType)
            tile->setSelected(false);
}

void UpdateMouseDialog::on_closeButton_clicked()
{
    sendUIEvent(QStringLiteral("关闭"));
    // Going through close() keeps the refusal during a transfer in force here too.
    close();
}

void UpdateMouseDialog::on_MoustToLeftButton_clicked()
{
    sendUIEvent(QStringLiteral("鼠标列表向左"));
    removeAllWidgeetInHorizontalLayout();
    m_layoutIndex = 0;
    setWidgetInHorizontalLayout();
}

void UpdateMouseDialog::on_MoustToRightButton_clicked()
{
    sendUIEvent(QStringLiteral("鼠标列表向右"));
    removeAllWidgeetInHorizontalLayout();
    m_layoutIndex = 0;
    setWidgetInHorizontalLayout();
}
