// The key dialog's construction, texts and key names, its four pages and the
// program-side page, and the usage events it sends.
#include "KeySettingDialog.h"
#include "ui_KeySettingDialog.h"

#include "AnalyticsEventNames.h"
#include "BasicFunctionRows.h"
#include "ButtonChangeType.h"
#include "ButtonNames.h"
#include "Form.h"
#include "JsonHandle.h"
#include "KeyNameTable.h"
#include "KeySettingDialogIds.h"
#include "ModifyKeyMask.h"
#include "MouseButtonNumber.h"
#include "MouseModels.h"
#include "ProgramLog.h"
#include "StyleSheetChange.h"
#include "TextFit.h"
#include "TranslateArray.h"
#include "UnreadSign.h"

#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QListWidget>
#include <QScrollBar>

using namespace KeySettingDialogIds;

namespace {
constexpr int kKeyPageText = 121;
constexpr int kMacroPageText = 122;
constexpr int kBasicPageText = 123;
constexpr int kProgramPageText = 124;
constexpr int kOkText = 116;
constexpr int kDisabledLineText = 291;
// The assignment line's templates ("Current key: %1").
constexpr int kKeyLineText = 481;
constexpr int kFunctionLineText = 482;
constexpr int kFactoryLineText = 484;
const char* const kKeySettingScreen = "改键页面";
const char* const kPageButtonStyle = "QPushButton{background:transparent;color:#848484;}";

const char* const kChosenPageButtonStyle =
    "QPushButton{background:transparent;border-image: url(:/picture/picture/key_select.png);"
    "color:white;}";
} // namespace

// Prepares only what does not depend on the button. The owner then calls setMouseType,
// setChangedButton and setTrueMouseValue in this order, as each one uses what the one before it
// stored or filled.
KeySettingDialog::KeySettingDialog(QWidget* parent)
    : QDialog(parent), ui(new Ui::KeySettingDialog), m_jsonHandle(new JsonHandle(this))
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    setFocus();
    setPage(kKeyPage);
    loadMacroTitleListWidget();
    setHighFunctionWidgetUnable();
    // With its button hidden, the program page cannot be reached by a click, though setPage still
    // accepts its number.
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

// Only stores the type and refreshes nothing. Call it before setChangedButton, which reads it for
// the function rows, the button's name and the macro limit.
void KeySettingDialog::setMouseType(int mouseType)
{
    m_mouseType = mouseType;
}

void KeySettingDialog::setChangedButton(int button)
{
    // Set before initTexts, which picks the basic function rows by this button.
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
    // Emptied first because this runs for each newly chosen button; otherwise the rows would pile
    // up. It also deletes the old items, so no pointer to one may be kept across this call.
    ui->BasicFuctionListWidget->clear();
    for (const BasicFunctionRow& row : basicFunctionRowsFor(m_changedButton, m_mouseType))
        addBasicFunctionItem(row.text(), row.rowCode);
}

// Passing the list to the constructor appends the item and gives the list its ownership. The row
// code travels with the item because its position says nothing: the list holds just the rows that
// suit the button and the model.
void KeySettingDialog::addBasicFunctionItem(const QString& text, int rowCode)
{
    auto* item = new QListWidgetItem(text, ui->BasicFuctionListWidget);
    item->setData(Qt::UserRole, rowCode);
}

void KeySettingDialog::initKeyNameMap()
{
    m_keyNameMap.insert(QStringLiteral("ESCAPE"), 27);
    // The values are Windows virtual-key codes, where F1 is 112: 111 + 1 up to 111 + 12 = 123.
    for (int i = 1; i <= 12; ++i)
        m_keyNameMap.insert(QStringLiteral("F%1").arg(i), 111 + i);
    // For letters and digits the virtual-key code equals the ASCII code of the upper-case letter
    // or the digit, so the character itself is the value.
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

// The map is keyed by name, so finding a code means walking through it. Code 13 is stored under
// both RETURN and Enter, and the one met first in the map's order is returned. An unknown code, 0
// included, gives an empty string.
QString KeySettingDialog::keyNameOf(int code) const
{
    for (auto it = m_keyNameMap.cbegin(); it != m_keyNameMap.cend(); ++it)
        if (it.value() == code)
            return it.key();
    return QString();
}

QString KeySettingDialog::getModifyKeyName(int mask) const
{
    // The leading :: picks the free function of the same name; without it the method would call
    // itself without end. The next two methods need it for the same reason.
    return ::getModifyKeyName(mask);
}

QString KeySettingDialog::getFunctionName(int code) const
{
    return ::getFunctionName(code);
}

QString KeySettingDialog::getButtonName(int button) const
{
    // The model is passed along because a button's name can depend on it.
    return ::getButtonName(button, m_mouseType);
}

// Expects the mouse type and the button to be set already: the branches search the list that
// setChangedButton filled, and the factory branch also uses the button itself.
void KeySettingDialog::setTrueMouseValue(int changeType, int trueMouseValue, int modifyKey)
{
    // The dialog opens on the page and with the values of what the button
    // does now, and its line says so.
    ui->TrueMouseValueLabel->show();
    // Clears the choices on all pages first, since each branch fills only its own page and the
    // others would keep those of the button shown before.
    clearChoices();
    // The box shows the key's state: ticked for a disabled key.
    ui->ForbidenPressKeyCheckBox->setChecked(changeType == MouseButtonChangeToForbidden);
    qCDebug(programLog) << "setTrueMouseValue changeType trueMouseValue " << changeType
                        << trueMouseValue;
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
    // An assignment that could not be read selects no row, and the line shows the unread sign in
    // place of a function name, so nothing is presented as the button's current function.
    case kButtonAssignmentUnread:
        setPage(kBasicPage);
        setAssignmentLine(translatedText(kFunctionLineText).arg(kUnreadSign));
        break;
    // Any change type without a case of its own ends here too, not just -1.
    default: // -1: the button's own function
        showFactoryFunction();
        break;
    }
}

void KeySettingDialog::clearChoices()
{
    for (QCheckBox* box : {ui->CtrlCheckBox, ui->ShiftCheckBox, ui->AltCheckBox, ui->WinCheckBox})
        box->setChecked(false);
    // 0 stands for "no key chosen", here and in showKeyCombination.
    m_keyCode = 0;
    ui->KeyCombinationLineEdit->clear();
    ui->BasicFuctionListWidget->setCurrentItem(nullptr);
    // Form::setChecked emits no clicked, so clearing the rows does not set off their selection and
    // counting signals.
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
    // A mask of -1 has all its bits set and would tick all four boxes, so negative values count as
    // no modifier.
    const int mask = modifyKey > 0 ? modifyKey : 0;
    for (const auto& box : boxes)
        box.first->setChecked(mask & box.second);
    // Negative codes become 0 before the change to unsigned, which would otherwise turn -1 into a
    // huge key code.
    m_keyCode = keyCode > 0 ? uint(keyCode) : 0;
    ui->KeyCombinationLineEdit->setText(m_keyCode ? VkName(int(m_keyCode)) : QString());
    QStringList parts;
    if (const QString modifiers = getModifyKeyName(mask); !modifiers.isEmpty())
        parts << modifiers;
    // The assignment line prefers the dialog's own key name and falls back to VkName for codes the
    // map lacks, while the edit field above takes VkName directly. Code 65 with no modifier puts
    // "A" in the line. With a code of 0 or less only the modifiers are left, and if there are none
    // the template gets an empty string.
    QString keyName = keyNameOf(keyCode);
    if (keyName.isEmpty() && m_keyCode)
        keyName = VkName(keyCode);
    if (!keyName.isEmpty())
        parts << keyName;
    setAssignmentLine(translatedText(kKeyLineText).arg(parts.join(QStringLiteral(" + "))));
}

// Compares row codes, not positions. The result tells the caller whether this button's list offers
// the row at all.
bool KeySettingDialog::selectBasicRow(int rowCode)
{
    for (int i = 0; i < ui->BasicFuctionListWidget->count(); ++i) {
        QListWidgetItem* item = ui->BasicFuctionListWidget->item(i);
        if (item->data(Qt::UserRole).toInt() == rowCode) {
            ui->BasicFuctionListWidget->setCurrentItem(item);
            return true;
        }
    }
    // Without this, a code that is not listed would leave the earlier row highlighted as if it
    // were the current function.
    ui->BasicFuctionListWidget->setCurrentItem(nullptr);
    return false;
}

void KeySettingDialog::showBasicFunction(int code)
{
    setPage(kBasicPage);
    // Translates the code the mouse reported into a row code. A negative result means that no row
    // matches.
    const int rowCode = rowOfReportedFunction(code);
    selectBasicRow(rowCode);
    QString name = getFunctionName(code);
    // The row's own text stands in when the function has no name. The check for a negative code
    // guards at(), and the lookup relies on row codes being positions in the full table, not in
    // the list on screen.
    if (name.isEmpty() && rowCode >= 0)
        name = allBasicFunctionRows().at(rowCode).text();
    setAssignmentLine(translatedText(kFunctionLineText).arg(name));
}

void KeySettingDialog::showFactoryFunction()
{
    setPage(kBasicPage);
    const int rowCode = factoryRowOf(m_changedButton);
    // A factory row can exist in the full table and still be left out of this button's list. Then
    // no row is highlighted and the line names the button instead.
    const bool listed = rowCode >= 0 && selectBasicRow(rowCode);
    const QString name =
        listed ? allBasicFunctionRows().at(rowCode).text() : getButtonName(m_changedButton);
    setAssignmentLine(translatedText(kFactoryLineText).arg(name));
}

// ---- Pages -----------------------------------------------------------------

void KeySettingDialog::setPageButtonStyles(int page)
{
    // The order must follow the page numbers, because the loop compares each index with the page
    // to find the chosen button.
    QPushButton* const buttons[] = {ui->ConbinationKeyButton, ui->MarcoEditButton,
                                    ui->BasicFunctionButton, ui->HighestFunctionButton};
    for (int i = 0; i < 4; ++i)
        setStyleSheetWhenChanged(
            buttons[i], QString::fromLatin1(i == page ? kChosenPageButtonStyle : kPageButtonStyle));
}

void KeySettingDialog::setPage(int type)
{
    // Each page change ends a pending key capture, so a key pressed on another page is not taken
    // as the new assignment.
    m_captureArmed = false;
    setPageButtonStyles(type);
    // A number outside the four pages leaves the visible page as it is, but by then all four
    // buttons have lost the chosen style.
    if (type >= kKeyPage && type <= kProgramPage)
        ui->stackedWidget->setCurrentIndex(type);
}

void KeySettingDialog::on_ConbinationKeyButton_clicked()
{
    setPage(kKeyPage);
    // Has to come after setPage, which would disarm the capture again.
    armCapture();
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

// ---- Program-side page -----------------------------------------------------

void KeySettingDialog::setHighFunctionWidgetUnable()
{
    // Empties all four fields and disables all four pick buttons. Each check box handler below
    // calls this and then enables its own button, so at most one can be used at a time and
    // switching the choice drops the path picked before.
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
    // A cancelled dialog returns an empty string, so cancelling clears a path shown earlier. The
    // same holds for the three pickers below.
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
    // The flags limit the choice to directories and keep a symbolic link's own path instead of its
    // target.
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
    // The label gets the detail only when there is one: prefix "a" with detail "b" gives "a_b",
    // and without a detail just "a", so no underscore is left at the end. The action joins the
    // prefix with the name of the button being edited, so setChangedButton must have run before.
    const QString label = detail.isEmpty() ? prefix : prefix + QStringLiteral("_") + detail;
    emit sig_SendEventMessageToGA(GA_OPERATION_EVENT,
                                  prefix + QStringLiteral("_") + getButtonName(m_changedButton),
                                  label, QString());
}
