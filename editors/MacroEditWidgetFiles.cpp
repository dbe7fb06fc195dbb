// The macro list, the play settings and the file writes of the macro page
// (MacroEditWidgetRecording.cpp and MacroEditWidgetEditing.cpp hold the
// recording and the editing of the events).
#include "MacroEditWidget.h"
#include "ui_MacroEditWidget.h"

#include "AnalyticsEventNames.h"
#include "CurrentGearConfig.h"
#include "MacroAssignments.h"
#include "MacroEventRows.h"
#include "MacroFileAccess.h"
#include "MacroInUseMessage.h"
#include "MacroPageTexts.h"
#include "OutsideText.h"
#include "Paths.h"
#include "ProgramLog.h"
#include "TranslateArray.h"
#include "WarningType.h"

#include <QDateTime>
#include <QDebug>
#include <QSignalBlocker>

using namespace MacroPageTexts;

// ------------------------------------------------------------ the macro files

QString MacroEditWidget::currentMacroPath() const
{
    const QListWidgetItem* item = ui->MacroNameListWidget->currentItem();
    return item ? item->data(MacroRows::kItemRole).toString() : QString();
}

int MacroEditWidget::checkedMacroType() const
{
    if (ui->PlayUntilPressAgain_RadioButton->isChecked())
        return kUntilPressedAgainType;
    if (ui->PlayWhenItPressed_RadioButton->isChecked())
        return kWhilePressedType;
    return kLoopCountType;
}

bool MacroEditWidget::writeCurrentMacro(int members)
{
    QListWidgetItem* item = ui->MacroNameListWidget->currentItem();
    if (!item)
        return true; // no macro, nothing to write
    MacroFileAccess::Content content;
    content.name = item->text().isEmpty() ? translatedText(kUnnamedMacroText) : item->text();
    content.nodes = MacroRows::rowsToNodes(eventRows());
    content.macroType = checkedMacroType();
    content.repeatTimes = ui->RepeatTimesSpinBox->value();
    content.ignoreDelayTime = ui->IgnoreEventWaiteTimeCheckBox->isChecked() ? kIgnoreDelays : 0;
    content.length = MacroRows::macroLength(content.nodes);
    const QString path = item->data(MacroRows::kItemRole).toString();
    if (m_files->update(path, content, MacroFileAccess::Members(members))) {
        macroFileChanged(path, members);
        return true;
    }
    // The change is not in the file: the page shows what the file holds.
    showStoredMacro(item);
    warnMacroNotSaved();
    return false;
}

void MacroEditWidget::macroFileChanged(const QString& path, int members)
{
    // The mouse's copy of a macro holds no name: a new name changes nothing
    // there (the key dialog reads the name from the file).
    if ((members & ~MacroFileAccess::Name) == 0)
        return;
    const int mouseType =
        CurrentConfigObject.mouseType() ? CurrentConfigObject.mouseType() : m_mouseType;
    const int current = CurrentConfigObject.configNumber();
    bool playedNow = false;
    QVector<MacroAssignments::Use> kept;
    for (const MacroAssignments::Use& use : MacroAssignments::usesOf(mouseType, path)) {
        if (use.configNumber == current)
            playedNow = true;
        else
            kept.append(use);
    }
    if (playedNow)
        emit sig_WriteMacroIntoButtons(path);
    if (kept.isEmpty() || m_toldOfOlderCopies.contains(path))
        return;
    m_toldOfOlderCopies << path;
    emit sig_ShowWarningWithMessageOnMacroEditWidget(
        Warning::MacroCopiesKept, olderCopiesMessage(m_files->getName(path), kept, mouseType));
}

void MacroEditWidget::showStoredMacro(QListWidgetItem* item)
{
    const QString path = item->data(MacroRows::kItemRole).toString();
    item->setText(OutsideText::withoutBidiControls(m_files->getName(path)));
    showMacro(path);
}

void MacroEditWidget::warnMacroNotSaved()
{
    // The window shows the warning in a modal dialog. It comes once the
    // action that failed has ended, as an open name editor would otherwise
    // commit its text again when the dialog takes the focus, and the failed
    // writes of one turn of the event loop share one warning.
    if (m_notSavedWarningQueued)
        return;
    m_notSavedWarningQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_notSavedWarningQueued = false;
            emit sig_ShowWarningWidgetOnMacroEditWidget(Warning::MacroNotSaved);
        },
        Qt::QueuedConnection);
}

bool MacroEditWidget::updateMacroFile()
{
    qCDebug(programLog) << "updateMacroFile currentLength" << ui->EventListWidget->count();
    m_pendingNodes.clear();
    return writeCurrentMacro(MacroFileAccess::Events | MacroFileAccess::RepeatTimes |
                             MacroFileAccess::Length | MacroFileAccess::MacroType);
}

int MacroEditWidget::getMacroLength() const
{
    const QString path = currentMacroPath();
    return path.isEmpty() ? 0 : m_files->getMacroLength(path);
}

void MacroEditWidget::slot_reLoadMacroNamelist()
{
    // A running recording ends in its own macro before the list changes.
    stopRecordIfRunning();
    m_toldOfOlderCopies.clear(); // the page is shown anew
    loadNameList(PlayerCustomDir());
    deleteListWidgetAllItem(ui->EventListWidget);
}

void MacroEditWidget::on_MacroTitleComboBox_currentTextChanged(const QString&)
{
    // Whichever folder the box names, the list is the user's own macros.
    slot_reLoadMacroNamelist();
}

void MacroEditWidget::loadNameList(const QString& folder)
{
    deleteListWidgetAllItem(ui->MacroNameListWidget);
    for (const MacroFileAccess::Entry& entry : m_files->listMacros(folder)) {
        qCDebug(programLog) << "loadNameList" << entry.name;
        // Names come from files, downloaded ones too: shown in their own order.
        auto* item = new QListWidgetItem(OutsideText::withoutBidiControls(entry.name));
        item->setTextAlignment(Qt::AlignCenter);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setData(MacroRows::kItemRole, entry.path);
        ui->MacroNameListWidget->addItem(item);
    }
}

void MacroEditWidget::showMacro(const QString& path)
{
    const int repeatTimes = m_files->getRepeatTimes(path);
    const int ignoreDelays = m_files->getIgnoreDelayTime(path);
    const int type = m_files->getMacroType(path);
    loadEventList(path);
    // Showing what the file holds is no change of it: nothing is written.
    const QSignalBlocker spinBlocker(ui->RepeatTimesSpinBox);
    const QSignalBlocker checkBlocker(ui->IgnoreEventWaiteTimeCheckBox);
    ui->RepeatTimesSpinBox->setValue(repeatTimes);
    ui->IgnoreEventWaiteTimeCheckBox->setChecked(ignoreDelays != 0);
    if (type == kLoopCountType)
        ui->LoopCount_RadioButton->setChecked(true);
    else if (type == kUntilPressedAgainType)
        ui->PlayUntilPressAgain_RadioButton->setChecked(true);
    else if (type == kWhilePressedType)
        ui->PlayWhenItPressed_RadioButton->setChecked(true);
}

void MacroEditWidget::selectMacro(int row)
{
    QListWidgetItem* item = ui->MacroNameListWidget->item(row);
    if (!item)
        return;
    ui->MacroNameListWidget->setCurrentItem(item);
    on_MacroNameListWidget_itemPressed(item);
}

void MacroEditWidget::on_MacroNameListWidget_itemPressed(QListWidgetItem* item)
{
    const QString path = currentMacroPath();
    if (!path.isEmpty())
        showMacro(path);
    else if (item)
        showMacro(item->data(MacroRows::kItemRole).toString());
}

void MacroEditWidget::on_MacroNameListWidget_activated(const QModelIndex& index)
{
    qCDebug(programLog) << "on_MacroNameListWidget_activated";
    QListWidgetItem* item = ui->MacroNameListWidget->item(index.row());
    if (!item)
        return;
    ui->MacroNameListWidget->setCurrentItem(item);
    if (writeCurrentMacro(MacroFileAccess::Name))
        showMacro(item->data(MacroRows::kItemRole).toString());
}

void MacroEditWidget::on_MacroNameListWidget_itemActivated(QListWidgetItem*)
{
    qCDebug(programLog) << "item active;";
}

void MacroEditWidget::slot_MacroNameEditFinishedfunc()
{
    qCDebug(programLog) << "slot_MacroNameEditFinishedfunc";
    QListWidgetItem* item = ui->MacroNameListWidget->currentItem();
    if (!item)
        return;
    // An empty name is stored as the unnamed text; the list shows the stored one.
    if (writeCurrentMacro(MacroFileAccess::Name))
        showStoredMacro(item);
}

void MacroEditWidget::on_CreateButton_clicked()
{
    sendUIEvent(translatedText(kNewMacroNameText));
    createMacroFile();
}

void MacroEditWidget::createMacroFile()
{
    const QString name = translatedText(kNewMacroNameText);
    const QString path =
        MacroFileAccess::newMacroFilePath(PlayerCustomDir(), QDateTime::currentDateTime());
    if (!m_files->setName(path, name)) { // a new file that holds only the name
        // The path was free: whatever the attempt left there (an empty
        // file) is its own, and no macro is listed that no file holds.
        m_files->removeFile(path);
        warnMacroNotSaved();
        return;
    }
    auto* item = new QListWidgetItem(name);
    item->setTextAlignment(Qt::AlignCenter);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->setData(MacroRows::kItemRole, path);
    ui->MacroNameListWidget->addItem(item);
    sendOperationEvent(zh("新建宏"), QString());
}

void MacroEditWidget::on_DeleteButton_clicked()
{
    sendUIEvent(translatedText(kDeleteText));
    QListWidgetItem* item = ui->MacroNameListWidget->currentItem();
    if (!item)
        return;
    const QString path = item->data(MacroRows::kItemRole).toString();
    if (warnIfPlayed(path, item->text()))
        return;
    // Deleting cannot be undone: the main window asks first, naming the
    // macro, and calls deleteMacro on Delete.
    emit sig_AskToDeleteMacro(path, item->text());
}

bool MacroEditWidget::warnIfPlayed(const QString& path, const QString& name)
{
    // A button plays a copy of the macro: deleting its file would leave the
    // button playing, and naming, a macro the list no longer has. The user
    // is told which buttons to change first.
    const int mouseType =
        CurrentConfigObject.mouseType() ? CurrentConfigObject.mouseType() : m_mouseType;
    const QVector<MacroAssignments::Use> uses = MacroAssignments::usesOf(mouseType, path);
    if (uses.isEmpty())
        return false;
    emit sig_ShowWarningWithMessageOnMacroEditWidget(Warning::MacroInUse,
                                                     macroInUseMessage(name, uses, mouseType));
    return true;
}

void MacroEditWidget::deleteMacro(const QString& path)
{
    QListWidgetItem* item = nullptr;
    for (int row = 0; row < ui->MacroNameListWidget->count() && !item; ++row) {
        QListWidgetItem* candidate = ui->MacroNameListWidget->item(row);
        if (candidate->data(MacroRows::kItemRole).toString() == path)
            item = candidate;
    }
    // Gone meanwhile (the list was read again), or given to a button while
    // the question was up.
    if (!item || warnIfPlayed(path, item->text()))
        return;
    if (!m_files->removeFile(path)) {
        showStoredMacro(item); // the file is still there, so is the macro
        warnMacroNotSaved();
        return;
    }
    delete ui->MacroNameListWidget->takeItem(ui->MacroNameListWidget->row(item));
    // No neighbour becomes the selected macro: recording and the play
    // settings would then write into a macro the user did not choose.
    ui->MacroNameListWidget->setCurrentItem(nullptr);
    ui->MacroNameListWidget->clearSelection();
    deleteListWidgetAllItem(ui->EventListWidget);
    sendOperationEvent(zh("删除宏"), QString());
}

void MacroEditWidget::playTypeClicked(int text, const char* detail)
{
    sendUIEvent(translatedText(text));
    sendOperationEvent(GA_SELECT_MACRO_PLAY_TYPE, zh(detail));
    writeCurrentMacro(MacroFileAccess::MacroType);
}

void MacroEditWidget::on_LoopCount_RadioButton_clicked()
{
    playTypeClicked(kLoopCountText, "按循环次数播放");
}

void MacroEditWidget::on_PlayUntilPressAgain_RadioButton_clicked()
{
    playTypeClicked(kUntilPressedAgainText, "指派按键开/关播放");
}

void MacroEditWidget::on_PlayWhenItPressed_RadioButton_clicked()
{
    playTypeClicked(kWhilePressedText, "按下时播放");
}

void MacroEditWidget::on_RepeatTimesSpinBox_valueChanged(int value)
{
    sendUIEvent(zh("修改循环次数"));
    sendOperationEvent(zh("修改循环次数"), QString::number(value));
    qCDebug(programLog) << "setMacroRepeateTimesInFile times" << value;
    writeCurrentMacro(MacroFileAccess::RepeatTimes);
}

void MacroEditWidget::on_IgnoreEventWaiteTimeCheckBox_clicked()
{
    const bool ignore = ui->IgnoreEventWaiteTimeCheckBox->isChecked();
    sendUIEvent(translatedText(kIgnoreDelaysText));
    sendOperationEvent(translatedText(kIgnoreDelaysText), ignore ? zh("忽略") : zh("不忽略"));
    writeCurrentMacro(MacroFileAccess::IgnoreDelayTime);
}
