// The macro page: the macro folders and their macros listed, a macro or a list
// chosen for the button and sent.
#include "KeySettingDialog.h"
#include "ui_KeySettingDialog.h"

#include "AnalyticsEventNames.h"
#include "AtomicFile.h"
#include "BasicFunctionRows.h"
#include "CurrentGearConfig.h"
#include "Form.h"
#include "JsonHandle.h"
#include "KeySettingDialogIds.h"
#include "MacroAssignments.h"
#include "MouseButtonNumber.h"
#include "MouseModels.h"
#include "OutsideText.h"
#include "Paths.h"
#include "ProgramLog.h"
#include "TextFit.h"
#include "TranslateArray.h"
#include "WarningType.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>

using namespace KeySettingDialogIds;

namespace {
// A macro folder item's real folder name (its text is the name as shown).
constexpr int kMacroFolderNameRole = Qt::UserRole + 1;

// A macro that plays while its button is held cannot go on the wheel (and
// on the CPI buttons of the 128-byte family): the button has no hold.
constexpr int kPlayWhileHeld = 4;

// The assignment line of a button that plays a macro: without and with the
// macro's name.
constexpr int kMacroText = 292;
constexpr int kMacroLineText = 483;
constexpr int kOwnMacrosText = 416; // the folder of the user's own macros
} // namespace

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

void KeySettingDialog::loadMacroTitleListWidget()
{
    qCDebug(programLog) << "loadMacroTitleListWidget";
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
    // The user's own folder has a name in the row's language; the folder on
    // disk keeps its fixed name.
    const QString shown = text == QFileInfo(PlayerCustomDir()).fileName()
                              ? translatedText(kOwnMacrosText)
                              : OutsideText::withoutBidiControls(text);
    auto* item = new QListWidgetItem(shown, listWidget);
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
    qCDebug(programLog) << "addMacroListWigetItem";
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
    qCDebug(programLog) << "MacroListWidgetSelected" << row;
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
    qCDebug(programLog) << "writeListMacro copyPathList" << list.size();
    emit sig_WriteListMacro(list);
    sendOperationEvent(GA_CHANGE_KEY_MACRO, QString::fromUtf8("压枪宏"));
}
