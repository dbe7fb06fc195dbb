#include "KeySettingDialog.h"
#include "ui_KeySettingDialog.h"

#include "AnalyticsEventNames.h"
#include "AtomicFile.h"
#include "BasicFunctionRows.h"
#include "ButtonChangeType.h"
#include "ButtonNames.h"
#include "CurrentGearConfig.h"
#include "Form.h"
#include "JsonHandle.h"
#include "KeyNameTable.h"
#include "KeyTranslator.h"
#include "MacroAssignments.h"
#include "ModifyKeyMask.h"
#include "MouseButtonNumber.h"
#include "MouseModels.h"
#include "OutsideText.h"
#include "Paths.h"
#include "TextFit.h"
#include "TranslateArray.h"
#include "WarningType.h"

#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollBar>

namespace {
// A macro folder item's real folder name (its text is the name as shown).
constexpr int kMacroFolderNameRole = Qt::UserRole + 1;
constexpr int kKeyPageText = 121;
constexpr int kMacroPageText = 122;
constexpr int kBasicPageText = 123;
constexpr int kProgramPageText = 124;
constexpr int kDisableText = 149;
constexpr int kDefaultText = 150;
constexpr int kOkText = 116;
constexpr int kDisabledLineText = 291;
constexpr int kMacroText = 292;
// The assignment line's templates ("Current key: %1").
constexpr int kKeyLineText = 481;
constexpr int kFunctionLineText = 482;
constexpr int kMacroLineText = 483;
constexpr int kFactoryLineText = 484;

constexpr int kKeyPage = 0;
constexpr int kMacroPage = 1;
constexpr int kBasicPage = 2;
constexpr int kProgramPage = 3;

// A macro that plays while its button is held cannot go on the wheel (and
// on the CPI buttons of the 128-byte family): the button has no hold.
constexpr int kPlayWhileHeld = 4;

const char* const kKeySettingScreen = "改键页面";

const char* const kPageButtonStyle = "QPushButton{background:transparent;color:#848484;}";
const char* const kChosenPageButtonStyle =
    "QPushButton{background:transparent;border-image: url(:/picture/picture/key_select.png);"
    "color:white;}";

enum class ModifierBox
{
    None,
    Ctrl,
    Shift,
    Alt,
    Win
};

// Which box a key toggles: the side-less Windows codes and both sides.
ModifierBox modifierBoxOf(int code)
{
    switch (code) {
    case 16:
    case 160:
    case 161:
        return ModifierBox::Shift;
    case 17:
    case 162:
    case 163:
        return ModifierBox::Ctrl;
    case 18:
    case 164:
    case 165:
        return ModifierBox::Alt;
    case 91:
    case 92:
        return ModifierBox::Win;
    default:
        return ModifierBox::None;
    }
}
} // namespace

KeySettingDialog::KeySettingDialog(QWidget* parent)
    : QDialog(parent), ui(new Ui::KeySettingDialog), m_jsonHandle(new JsonHandle(this))
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setFocus();
    setPage(kKeyPage);
    loadMacroTitleListWidget();
    setHighFunctionWidgetUnable();
    ui->HighestFunctionButton->hide();
    initKeyNameMap();
    for (QListWidget* list :
         {ui->MacroTitleListWidget, ui->MacroNameListWidget, ui->BasicFuctionListWidget})
        list->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
}

KeySettingDialog::~KeySettingDialog()
{
    delete ui;
}

void KeySettingDialog::setMouseType(int mouseType)
{
    m_mouseType = mouseType;
}

void KeySettingDialog::setChangedButton(int button)
{
    m_changedButton = button;
    initTexts();
    ui->ShowTitleButton->setText(getButtonName(button));
    // Only the left button plays a list; the list of the 128-byte family
    // holds three macros, the others' four. (The basic rows leave out the
    // switch-macro row for it.)
    if (button == LeftKeyButton)
        m_macroCheckLimit = isTalvoMouse(m_mouseType) ? 3 : 4;
}

void KeySettingDialog::initTexts()
{
    setElidedButtonText(ui->ConbinationKeyButton, translatedText(kKeyPageText), kElideShare);
    setElidedButtonText(ui->MarcoEditButton, translatedText(kMacroPageText), kElideShare);
    setElidedButtonText(ui->BasicFunctionButton, translatedText(kBasicPageText), kElideShare);
    setElidedButtonText(ui->HighestFunctionButton, translatedText(kProgramPageText), kElideShare);
    shareFittedSize({ui->ConbinationKeyButton, ui->MarcoEditButton, ui->BasicFunctionButton});
    setElidedButtonText(ui->BackToDefalutButton, translatedText(kDefaultText), 1.0);
    setElidedButtonText(ui->OKButton, translatedText(kOkText), kElideShare);
    // The check box takes the radio buttons' fitting (its whole width).
    setElidedButtonText(ui->ForbidenPressKeyCheckBox, translatedText(kDisableText), 1.0);
    ui->BasicFuctionListWidget->clear();
    for (const BasicFunctionRow& row : basicFunctionRowsFor(m_changedButton, m_mouseType))
        addBasicFunctionItem(row.text(), row.rowCode);
}

void KeySettingDialog::addBasicFunctionItem(const QString& text, int rowCode)
{
    auto* item = new QListWidgetItem(text, ui->BasicFuctionListWidget);
    item->setData(Qt::UserRole, rowCode);
}

void KeySettingDialog::initKeyNameMap()
{
    m_keyNameMap.insert(QStringLiteral("ESCAPE"), 27);
    for (int i = 1; i <= 12; ++i)
        m_keyNameMap.insert(QStringLiteral("F%1").arg(i), 111 + i);
    for (char c = 'A'; c <= 'Z'; ++c)
        m_keyNameMap.insert(QString(QLatin1Char(c)), c);
    for (char c = '0'; c <= '9'; ++c)
        m_keyNameMap.insert(QString(QLatin1Char(c)), c);
    const QList<QPair<QString, int>> named = {
        {QStringLiteral("TAB"), 9},          {QStringLiteral("CAPITAL"), 20},
        {QStringLiteral("RETURN"), 13},      {QStringLiteral("BACK"), 8},
        {QStringLiteral("SPACE"), 32},       {QStringLiteral(";:"), 186},
        {QStringLiteral("+"), 187},          {QStringLiteral(","), 188},
        {QStringLiteral("-"), 189},          {QStringLiteral("."), 190},
        {QStringLiteral("/?"), 191},         {QStringLiteral("`~"), 192},
        {QStringLiteral("[{"), 219},         {QStringLiteral("|"), 220},
        {QStringLiteral("]}"), 221},         {QStringLiteral("'\""), 222},
        {QStringLiteral("PrintScreen"), 44}, {QStringLiteral("Scroll Lock"), 145},
        {QStringLiteral("Pause Break"), 19}, {QStringLiteral("INSERT"), 45},
        {QStringLiteral("HOME"), 36},        {QStringLiteral("PageUp"), 33},
        {QStringLiteral("DELETE"), 46},      {QStringLiteral("END"), 35},
        {QStringLiteral("PageDown"), 34},    {QString::fromUtf8("↑"), 38},
        {QString::fromUtf8("↓"), 40},        {QString::fromUtf8("←"), 37},
        {QString::fromUtf8("→"), 39},        {QStringLiteral("ADD"), 107},
        {QStringLiteral("SUB"), 109},        {QStringLiteral("*"), 106},
        {QStringLiteral("/"), 111},          {QStringLiteral("NumLock"), 144},
        {QStringLiteral("Enter"), 13},       {QStringLiteral("Del"), 110},
        {QStringLiteral("Ctrl"), 162},       {QStringLiteral("Shfit"), 160},
        {QStringLiteral("Alt"), 164},        {QStringLiteral("Win"), 91},
    };
    for (const auto& entry : named)
        m_keyNameMap.insert(entry.first, entry.second);
    for (int i = 0; i <= 9; ++i)
        m_keyNameMap.insert(QStringLiteral("NUMPAD%1").arg(i), 96 + i);
}

QString KeySettingDialog::keyNameOf(int code) const
{
    for (auto it = m_keyNameMap.cbegin(); it != m_keyNameMap.cend(); ++it)
        if (it.value() == code)
            return it.key();
    return QString();
}

QString KeySettingDialog::getModifyKeyName(int mask) const
{
    return ::getModifyKeyName(mask);
}

QString KeySettingDialog::getFunctionName(int code) const
{
    return ::getFunctionName(code);
}

QString KeySettingDialog::getButtonName(int button) const
{
    return ::getButtonName(button, m_mouseType);
}

void KeySettingDialog::setTrueMouseValue(int changeType, int trueMouseValue, int modifyKey)
{
    // The dialog opens on the page and with the values of what the button
    // does now, and its line says so.
    ui->TrueMouseValueLabel->show();
    clearChoices();
    // The box shows the key's state: ticked for a disabled key.
    ui->ForbidenPressKeyCheckBox->setChecked(changeType == MouseButtonChangeToForbidden);
    qDebug() << "setTrueMouseValue changeType trueMouseValue " << changeType << trueMouseValue;
    switch (changeType) {
    case MouseButtonChangeToKey:
        showKeyCombination(modifyKey, trueMouseValue);
        break;
    case MouseButtonChangeToShortcut:
    case MouseButtonChangeToBasicFunction:
        showBasicFunction(trueMouseValue);
        break;
    case MouseButtonChangeToMacro:
        showMacroAssignment();
        break;
    case MouseButtonChangeToForbidden:
        setPage(kKeyPage);
        setAssignmentLine(translatedText(kDisabledLineText));
        break;
    default: // -1: the button's own function
        showFactoryFunction();
        break;
    }
}

void KeySettingDialog::clearChoices()
{
    for (QCheckBox* box : {ui->CtrlCheckBox, ui->ShiftCheckBox, ui->AltCheckBox, ui->WinCheckBox})
        box->setChecked(false);
    m_keyCode = 0;
    ui->KeyCombinationLineEdit->clear();
    ui->BasicFuctionListWidget->setCurrentItem(nullptr);
    for (Form* form : qAsConst(m_formList))
        form->setChecked(false);
}

void KeySettingDialog::setAssignmentLine(const QString& text)
{
    setElidedLabelText(ui->TrueMouseValueLabel, text);
}

void KeySettingDialog::showKeyCombination(int modifyKey, int keyCode)
{
    setPage(kKeyPage);
    const std::pair<QCheckBox*, int> boxes[] = {{ui->CtrlCheckBox, ModifyKeyCtrl},
                                                 {ui->ShiftCheckBox, ModifyKeyShift},
                                                 {ui->AltCheckBox, ModifyKeyAlt},
                                                 {ui->WinCheckBox, ModifyKeyWin}};
    const int mask = modifyKey > 0 ? modifyKey : 0;
    for (const auto& box : boxes)
        box.first->setChecked(mask & box.second);
    m_keyCode = keyCode > 0 ? uint(keyCode) : 0;
    ui->KeyCombinationLineEdit->setText(m_keyCode ? VkName(int(m_keyCode)) : QString());
    QStringList parts;
    if (const QString modifiers = getModifyKeyName(mask); !modifiers.isEmpty())
        parts << modifiers;
    QString keyName = keyNameOf(keyCode);
    if (keyName.isEmpty() && m_keyCode)
        keyName = VkName(keyCode);
    if (!keyName.isEmpty())
        parts << keyName;
    setAssignmentLine(translatedText(kKeyLineText).arg(parts.join(QStringLiteral(" + "))));
}

bool KeySettingDialog::selectBasicRow(int rowCode)
{
    for (int i = 0; i < ui->BasicFuctionListWidget->count(); ++i) {
        QListWidgetItem* item = ui->BasicFuctionListWidget->item(i);
        if (item->data(Qt::UserRole).toInt() == rowCode) {
            ui->BasicFuctionListWidget->setCurrentItem(item);
            return true;
        }
    }
    ui->BasicFuctionListWidget->setCurrentItem(nullptr);
    return false;
}

void KeySettingDialog::showBasicFunction(int code)
{
    setPage(kBasicPage);
    const int rowCode = rowOfReportedFunction(code);
    selectBasicRow(rowCode);
    QString name = getFunctionName(code);
    if (name.isEmpty() && rowCode >= 0)
        name = allBasicFunctionRows().at(rowCode).text();
    setAssignmentLine(translatedText(kFunctionLineText).arg(name));
}

void KeySettingDialog::showFactoryFunction()
{
    setPage(kBasicPage);
    const int rowCode = factoryRowOf(m_changedButton);
    const bool listed = rowCode >= 0 && selectBasicRow(rowCode);
    const QString name =
        listed ? allBasicFunctionRows().at(rowCode).text() : getButtonName(m_changedButton);
    setAssignmentLine(translatedText(kFactoryLineText).arg(name));
}

void KeySettingDialog::showMacroAssignment()
{
    setPage(kMacroPage);
    QStringList paths;
    for (const QString& path : MacroAssignments::macrosOf(
             m_mouseType, CurrentConfigObject.configNumber(), m_changedButton))
        if (QFileInfo(path).isFile())
            paths << path;
    if (paths.isEmpty()) {
        // A copy on the mouse whose file is not known (or gone): no name.
        setAssignmentLine(translatedText(kMacroText));
        return;
    }
    showMacroFolderOf(paths.first());
    QStringList names;
    for (const QString& path : qAsConst(paths)) {
        names << OutsideText::withoutBidiControls(m_jsonHandle->getName(path));
        for (Form* form : qAsConst(m_formList))
            if (QDir::cleanPath(form->GetName()) == QDir::cleanPath(path))
                form->setChecked(true);
    }
    setAssignmentLine(translatedText(kMacroLineText).arg(names.join(QStringLiteral(", "))));
}

void KeySettingDialog::showMacroFolderOf(const QString& path)
{
    const QString folder = QFileInfo(path).dir().dirName();
    for (int i = 0; i < ui->MacroTitleListWidget->count(); ++i) {
        QListWidgetItem* item = ui->MacroTitleListWidget->item(i);
        if (item->data(kMacroFolderNameRole).toString() == folder) {
            ui->MacroTitleListWidget->setCurrentItem(item);
            on_MacroTitleListWidget_itemClicked(item);
            return;
        }
    }
}

// ---- Pages -----------------------------------------------------------------

void KeySettingDialog::setPageButtonStyles(int page)
{
    QPushButton* const buttons[] = {ui->ConbinationKeyButton, ui->MarcoEditButton,
                                    ui->BasicFunctionButton, ui->HighestFunctionButton};
    for (int i = 0; i < 4; ++i)
        buttons[i]->setStyleSheet(
            QString::fromLatin1(i == page ? kChosenPageButtonStyle : kPageButtonStyle));
}

void KeySettingDialog::setPage(int type)
{
    setPageButtonStyles(type);
    if (type >= kKeyPage && type <= kProgramPage)
        ui->stackedWidget->setCurrentIndex(type);
}

void KeySettingDialog::on_ConbinationKeyButton_clicked()
{
    setPage(kKeyPage);
}

void KeySettingDialog::on_MarcoEditButton_clicked()
{
    setPage(kMacroPage);
}

void KeySettingDialog::on_BasicFunctionButton_clicked()
{
    setPage(kBasicPage);
}

void KeySettingDialog::on_HighestFunctionButton_clicked()
{
    setPage(kProgramPage);
}

// ---- Key capture -----------------------------------------------------------

bool KeySettingDialog::focusNextPrevChild(bool)
{
    return false;
}

void KeySettingDialog::keyPressEvent(QKeyEvent* event)
{
    const NativeKeyFacts facts = nativeKeyFacts(*event);
    const int code = windowsVirtualKeyCode(facts);
    qDebug("keyPressEvent 0x%x (keycode %u, keysym 0x%x)", code, facts.nativeScanCode,
           facts.nativeVirtualKey);
    event->accept();
    if (ui->stackedWidget->currentIndex() != kKeyPage || event->isAutoRepeat())
        return;
    setFocus();
    switch (modifierBoxOf(code)) {
    case ModifierBox::Shift:
        setCheckBoxCheckState(ui->ShiftCheckBox);
        return;
    case ModifierBox::Ctrl:
        setCheckBoxCheckState(ui->CtrlCheckBox);
        return;
    case ModifierBox::Alt:
        setCheckBoxCheckState(ui->AltCheckBox);
        return;
    case ModifierBox::Win:
        setCheckBoxCheckState(ui->WinCheckBox);
        return;
    case ModifierBox::None:
        break;
    }
    if (code == 0)
        return; // a key without a code (a media key) keeps what was captured
    m_keyCode = uint(code);
    ui->KeyCombinationLineEdit->setText(VkName(code));
}

void KeySettingDialog::setCheckBoxCheckState(QCheckBox* checkBox)
{
    checkBox->setChecked(!checkBox->isChecked());
}

int KeySettingDialog::countModifyValue()
{
    int mask = ModifyKeyNone;
    if (ui->CtrlCheckBox->isChecked())
        mask |= ModifyKeyCtrl;
    if (ui->ShiftCheckBox->isChecked())
        mask |= ModifyKeyShift;
    if (ui->AltCheckBox->isChecked())
        mask |= ModifyKeyAlt;
    if (ui->WinCheckBox->isChecked())
        mask |= ModifyKeyWin;
    return mask;
}

// ---- OK, default, close ----------------------------------------------------

void KeySettingDialog::on_OKButton_clicked()
{
    if (ui->ForbidenPressKeyCheckBox->isChecked()) {
        sendUIEvent(translatedText(kDisableText));
        disableButton();
        close();
        return;
    }
    switch (ui->stackedWidget->currentIndex()) {
    case kKeyPage:
        sendUIEvent(GA_CHANGE_KEY_NORMAL);
        m_modifyKey = uint(countModifyValue());
        if (m_keyCode != 0 || m_modifyKey != 0) {
            qDebug() << QString::fromUtf8("改单键") << m_changedButton << m_keyCode;
            emitKeyCombination();
        }
        break;
    case kMacroPage:
        sendUIEvent(GA_CHANGE_KEY_MACRO);
        qDebug() << QString::fromUtf8("设置宏") << m_changedButton;
        applyMacroChoice();
        break;
    case kBasicPage:
        sendUIEvent(GA_CHANGE_KEY_BASIC);
        setKeyToBasicFunction();
        break;
    case kProgramPage:
        setKeyToHighestFunction();
        break;
    default:
        break;
    }
    close();
}

void KeySettingDialog::disableButton()
{
    emit sig_ButtonChangeToKey(m_changedButton, 0, 0, MouseButtonChangeToForbidden);
    rememberMacros(m_changedButton, {});
    sendOperationEvent(GA_CHANGE_KEY, QString::fromUtf8("禁用按键"));
}

void KeySettingDialog::emitKeyCombination()
{
    emit sig_ButtonChangeToKey(m_changedButton, m_keyCode, m_modifyKey, MouseButtonChangeToKey);
    rememberMacros(m_changedButton, {});
    QString detail;
    if (m_modifyKey != 0)
        detail = getModifyKeyName(int(m_modifyKey));
    if (m_keyCode != 0) {
        if (!detail.isEmpty())
            detail += QStringLiteral("+");
        detail += keyNameOf(int(m_keyCode));
    }
    sendOperationEvent(GA_CHANGE_KEY_NORMAL, detail);
}

void KeySettingDialog::setKeyToBasicFunction()
{
    QListWidgetItem* item = ui->BasicFuctionListWidget->currentItem();
    if (!item)
        return;
    const int rowCode = item->data(Qt::UserRole).toInt();
    const QVector<BasicFunctionRow>& rows = allBasicFunctionRows();
    if (rowCode < 0 || rowCode >= rows.size())
        return;
    const ButtonTrueValue& assignment = rows.at(rowCode).assignment;
    emitBasicFunction(assignment.trueValue, assignment.modifyKey, assignment.changeType);
}

void KeySettingDialog::emitBasicFunction(int trueValue, int modifyKey, int changeType)
{
    emit sig_ButtonChangeToKey(m_changedButton, uint(trueValue), uint(modifyKey), changeType);
    rememberMacros(m_changedButton, {});
    sendOperationEvent(GA_CHANGE_KEY_BASIC, getFunctionName(changeType));
}

void KeySettingDialog::setKeyToHighestFunction()
{
    emit sig_ButtonChangeToKey(m_changedButton, m_keyCode, m_modifyKey,
                               MouseButtonChangeToOriginal);
    rememberMacros(m_changedButton, {});
}

void KeySettingDialog::on_BackToDefalutButton_clicked()
{
    sendUIEvent(translatedText(kDefaultText));
    restoreDefault();
    close();
}

void KeySettingDialog::restoreDefault()
{
    emit sig_ButtonChangeToKey(m_changedButton, m_keyCode, m_modifyKey,
                               MouseButtonChangeToOriginal);
    rememberMacros(m_changedButton, {});
    sendOperationEvent(GA_CHANGE_KEY, QString::fromUtf8("恢复默认"));
}

void KeySettingDialog::rememberMacros(int button, const QStringList& paths)
{
    // The mouse keeps a copy of a macro, not its file: the link lets the
    // button's line name the macro and the macro page see who plays it.
    const int config = CurrentConfigObject.configNumber();
    if (config >= 1 && !MacroAssignments::setMacros(m_mouseType, config, button, paths))
        qWarning() << "The macro assignments could not be recorded";
}

void KeySettingDialog::on_CloseBattaryButton_clicked()
{
    sendUIEvent(QString::fromUtf8("关闭"));
    close();
}

// ---- Macros ----------------------------------------------------------------

void KeySettingDialog::loadMacroTitleListWidget()
{
    qDebug() << "loadMacroTitleListWidget";
    m_macroRootPath = MacroFilesDir() + QStringLiteral("/");
    const QStringList folders =
        QDir(m_macroRootPath)
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& folder : folders)
        addMacroTitleWidgetItem(folder, ui->MacroTitleListWidget, QString());
}

void KeySettingDialog::addMacroTitleWidgetItem(QString text, QListWidget* listWidget,
                                               QString filePaths)
{
    // Folder names come from the disk, downloaded ones too: shown in their
    // own order, while the item keeps the real name to open the folder.
    auto* item = new QListWidgetItem(OutsideText::withoutBidiControls(text), listWidget);
    item->setData(kMacroFolderNameRole, text);
    item->setSizeHint(QSize(185, 28));
    if (!filePaths.isEmpty())
        item->setData(Qt::UserRole, filePaths);
}

void KeySettingDialog::on_MacroTitleListWidget_itemClicked(QListWidgetItem* item)
{
    if (!item)
        return;
    const QString folder = m_macroRootPath + item->data(kMacroFolderNameRole).toString();
    deleteListWidgetAllItem(ui->MacroNameListWidget);
    m_formList.clear();
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                                                     QDir::Name | QDir::IgnoreCase);
    for (const QString& file : files) {
        // A half-written save of the store is no macro.
        if (isStoreTemporaryFile(file))
            continue;
        const QString path = folder + QStringLiteral("/") + file;
        addMacroListWigetItem(m_jsonHandle->getName(path), ui->MacroNameListWidget, path);
    }
}

void KeySettingDialog::addMacroListWigetItem(QString text, QListWidget* listWidget,
                                             QString filePath)
{
    qDebug() << "addMacroListWigetItem";
    auto* item = new QListWidgetItem;
    item->setSizeHint(QSize(185, 28));
    auto* form = new Form;
    form->SetCheckText(OutsideText::withoutBidiControls(text)); // a name from a file
    connect(form, &Form::sig_rowSelected, this,
            &KeySettingDialog::slot_SetMacroListWidgetItemSelected);
    connect(form, &Form::sig_countChecked, this,
            &KeySettingDialog::slot_CheckIsOutOfMacroCheckRange);
    m_formList.append(form);
    if (!filePath.isEmpty())
        form->SetName(filePath);
    listWidget->addItem(item);
    listWidget->setItemWidget(item, form);
    form->SetRow(listWidget->row(item));
}

void KeySettingDialog::deleteListWidgetAllItem(QListWidget* listWidget)
{
    while (listWidget->count() > 0)
        delete listWidget->takeItem(0);
}

void KeySettingDialog::slot_SetMacroListWidgetItemSelected(int row)
{
    qDebug() << "MacroListWidgetSelected" << row;
    ui->MacroNameListWidget->setCurrentRow(row);
}

void KeySettingDialog::slot_CheckIsOutOfMacroCheckRange()
{
    if (countMacroCheckedNumber() >= m_macroCheckLimit)
        removeFirstSelectedStaeInFormList();
}

int KeySettingDialog::countMacroCheckedNumber()
{
    int checked = 0;
    for (Form* form : qAsConst(m_formList))
        if (form->IsChecked())
            ++checked;
    return checked;
}

void KeySettingDialog::removeFirstSelectedStaeInFormList()
{
    for (Form* form : qAsConst(m_formList)) {
        if (form->IsChecked()) {
            form->setChecked(false);
            return;
        }
    }
}

void KeySettingDialog::on_MacroNameListWidget_itemClicked(QListWidgetItem* item)
{
    auto* form = qobject_cast<Form*>(ui->MacroNameListWidget->itemWidget(item));
    if (!form)
        return;
    if (!form->IsChecked() && countMacroCheckedNumber() == m_macroCheckLimit)
        return;
    form->Toggle();
}

QString KeySettingDialog::getMacroSinglePath()
{
    for (Form* form : qAsConst(m_formList))
        if (form->IsChecked())
            return form->GetName();
    return QString();
}

QStringList KeySettingDialog::getMacroListPath()
{
    QStringList paths;
    for (Form* form : qAsConst(m_formList))
        if (form->IsChecked())
            paths << form->GetName();
    return paths;
}

// The store's reads leave an empty file where none was; a macro that went
// missing since it was listed is not read, so no empty macro appears.
int KeySettingDialog::macroEventCount(const QString& path) const
{
    return QFileInfo(path).isFile() ? m_jsonHandle->getMacroNodeCount(path) : 0;
}

bool KeySettingDialog::isMacroTypeAllowed()
{
    const QString path = getMacroSinglePath();
    return !QFileInfo(path).isFile() || m_jsonHandle->getMacroType(path) != kPlayWhileHeld;
}

void KeySettingDialog::applyMacroChoice()
{
    if (m_changedButton == LeftKeyButton) {
        const QStringList paths = getMacroListPath();
        if (paths.size() == 1)
            writeSingleMacro(LeftKeyButton, paths.first());
        else if (paths.size() > 1)
            writeListMacro(paths);
        return;
    }
    const bool wheel = m_changedButton == WheelForwardButton || m_changedButton == WheelBackButton;
    const bool cpiButtonWithoutHold =
        (m_changedButton == DpiAddButton || m_changedButton == DpiReduceButton) &&
        isTalvoMouse(m_mouseType);
    if ((wheel || cpiButtonWithoutHold) && !isMacroTypeAllowed()) {
        emit sig_ShowWarningDialog(Warning::MacroOnWheelButton);
        return;
    }
    const QString path = getMacroSinglePath();
    if (!path.isEmpty())
        writeSingleMacro(m_changedButton, path);
}

void KeySettingDialog::writeSingleMacro(int button, const QString& path)
{
    close();
    // A missing or unreadable file counts no events (and is not created).
    if (macroEventCount(path) == 0) {
        emit sig_ShowWarningDialog(Warning::KeyDialog50);
        return;
    }
    emit sig_WriteSingleMacro(button, path);
    rememberMacros(button, {path});
    sendOperationEvent(GA_CHANGE_KEY_MACRO, QString::fromUtf8("单宏"));
}

void KeySettingDialog::writeListMacro(const QStringList& list)
{
    close();
    for (const QString& path : list) {
        if (macroEventCount(path) == 0) {
            emit sig_ShowWarningDialog(Warning::KeyDialog51);
            return;
        }
    }
    qDebug() << "writeListMacro copyPathList" << list.size();
    emit sig_WriteListMacro(list);
    rememberMacros(LeftKeyButton, list);
    sendOperationEvent(GA_CHANGE_KEY_MACRO, QString::fromUtf8("压枪宏"));
}

// ---- Program-side page -----------------------------------------------------

void KeySettingDialog::setHighFunctionWidgetUnable()
{
    for (QLineEdit* edit : {ui->PlayMusicLineEdit, ui->StartProgramLineEdit, ui->OpenFileLineEdit,
                            ui->OpenDirectoryLineEdit})
        edit->clear();
    for (QPushButton* button :
         {ui->PlayMusicButton, ui->StartProgramButton, ui->OpenFileButton, ui->OpenDirectoryButton})
        button->setEnabled(false);
}

void KeySettingDialog::on_PlayMusicCheckBox_clicked()
{
    setHighFunctionWidgetUnable();
    ui->PlayMusicButton->setEnabled(true);
}

void KeySettingDialog::on_StartProgramCheckBox_clicked()
{
    setHighFunctionWidgetUnable();
    ui->StartProgramButton->setEnabled(true);
}

void KeySettingDialog::on_OpenFileCheckBox_clicked()
{
    setHighFunctionWidgetUnable();
    ui->OpenFileButton->setEnabled(true);
}

void KeySettingDialog::on_OpenDirectoryCheckBox_clicked()
{
    setHighFunctionWidgetUnable();
    ui->OpenDirectoryButton->setEnabled(true);
}

// The picked paths are only shown: nothing stores or sends them.
void KeySettingDialog::on_PlayMusicButton_clicked()
{
    ui->PlayMusicLineEdit->setText(QFileDialog::getOpenFileName(
        this, QStringLiteral("Sound"), QDir::homePath(), QStringLiteral("Sound Files (*.wav)")));
}

void KeySettingDialog::on_StartProgramButton_clicked()
{
    ui->StartProgramLineEdit->setText(
        QFileDialog::getOpenFileName(this, QStringLiteral("Open Program"),
                                     QStringLiteral("/usr/bin"), QStringLiteral("Program (*)")));
}

void KeySettingDialog::on_OpenFileButton_clicked()
{
    ui->OpenFileLineEdit->setText(QFileDialog::getOpenFileName(
        this, QStringLiteral("Open Program"), QDir::homePath(), QStringLiteral("Files (*)")));
}

void KeySettingDialog::on_OpenDirectoryButton_clicked()
{
    ui->OpenDirectoryLineEdit->setText(QFileDialog::getExistingDirectory(
        this, QStringLiteral("Open Directory"), QStringLiteral("/home"),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks));
}

// ---- Usage events ----------------------------------------------------------

void KeySettingDialog::sendUIEvent(const QString& name)
{
    emit sig_SendEventMessageToGA(GA_UI_EVENT, name + GA_BUTTON, GA_PAGE_MOUSE,
                                  QString::fromUtf8(kKeySettingScreen));
}

void KeySettingDialog::sendOperationEvent(const QString& prefix, const QString& detail)
{
    const QString label = detail.isEmpty() ? prefix : prefix + QStringLiteral("_") + detail;
    emit sig_SendEventMessageToGA(GA_OPERATION_EVENT,
                                  prefix + QStringLiteral("_") + getButtonName(m_changedButton),
                                  label, QString());
}
