#pragma once
// The macro page: the user's macros in a list, the events of the chosen one,
// recording, editing and the play settings.
//
// Recording takes the keyboard keys the page receives while it has the focus
// and the three on-screen mouse buttons, with the gaps between them measured
// on a monotonic clock, and ends by itself at the byte limit of a macro
// (warning 27). Editing inserts, changes or removes a key pair, a delay or a
// pointer move at the selected event row. Every change reaches the macro's
// file at once, as one atomic rewrite of the whole file; a change, a new
// macro or a deletion that does not reach the files is warned of (warning
// 57), and the page then shows what the files hold.
//
// The page never talks to the mouse: assigning a macro to a button is the key
// setting dialog's, which hands the file to the device controller. A change
// of a macro that buttons of the current configuration play is handed on
// (sig_WriteMacroIntoButtons) so that the mouse plays the macro as the file
// now holds it; buttons of other configurations keep their copy until the
// user puts the macro on them again, and the page tells which (warning 59,
// once per macro while the page is shown). It owns no thread; all its file
// work runs on the GUI thread.
#include "MacroEventClock.h"
#include "MacroNode.h"

#include <QList>
#include <QModelIndex>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace Ui {
class MacroEditWidget;
}
class MacroFileAccess;
class MacroRecorder;
class QListWidget;
class QListWidgetItem;

class MacroEditWidget : public QWidget
{
    Q_OBJECT
public:
    // The clock measures the gaps of a recording; none: the monotonic clock.
    explicit MacroEditWidget(QWidget* parent = nullptr,
                             std::unique_ptr<MacroEventClock> clock = nullptr);
    ~MacroEditWidget() override;

    // Every text of the page from the loaded translation row.
    void setTexts();
    // The mouse picture of the model under the three mouse buttons.
    void setMouseType(int type);
    // Ends a running recording (the mouse went away); otherwise nothing.
    void stopRecordIfRunning();
    // The answer Delete to the question of sig_AskToDeleteMacro: the macro
    // of that file goes, file, row and all (nothing where it is no longer
    // listed; the in-use warning where a button plays it by now).
    void deleteMacro(const QString& path);

    // Selects the macro of a row of the list as a press on the row does.
    void selectMacro(int row);

    bool isRecording() const { return m_recording; }
    // The path of the selected macro; empty when none is selected.
    QString currentMacroPath() const;
    // The rows of the event list as the page holds them.
    QList<MacroNode> eventRows() const;
    QStringList folderNames() const { return m_folderNames; }

signals:
    void sig_HeaderButtonEnable(bool state);
    void sig_ShowWarningWidgetOnMacroEditWidget(int type);
    // A warning whose message the page composes (the buttons that play a
    // macro that was to be deleted).
    void sig_ShowWarningWithMessageOnMacroEditWidget(int type, QString message);
    // Delete was clicked on a macro no button plays: the question, naming
    // it, comes first (the main window's), then deleteMacro.
    void sig_AskToDeleteMacro(QString path, QString name);
    void sig_BanClickTopButton(bool state, bool isTransparent);
    // The macro file changed in what the mouse plays (its events or play
    // settings), and buttons of the current configuration play it.
    void sig_WriteMacroIntoButtons(QString path);
    void sig_SendEventMessageToGA(QString category, QString action, QString Label,
                                  QString viewScreen);

public slots:
    void EditArrayEditable(bool state);
    void slot_reLoadMacroNamelist();

private slots:
    // Recording and editing of the events.
    void on_StartRecordButton_clicked();
    void on_AddEventButton_clicked();
    void on_ReduceEventButton_clicked();
    void on_EditEventButton_clicked();
    void on_AddCertainButton_clicked();
    void on_EventListWidget_currentRowChanged(int currentRow);
    void on_ChangeOrInsertKeyRadioButton_clicked();
    void on_ChangeOrInsertDelayTimeRadioButton_clicked();
    void on_ChangeOrInsetAMousePositionRadioButton_clicked();
    void on_LeftMouseButton_pressed();
    void on_LeftMouseButton_released();
    void on_MidMouseButton_pressed();
    void on_MidMouseButton_released();
    void on_RightMouseButton_pressed();
    void on_RightMouseButton_released();

    // The macro list and the play settings.
    void slot_MacroNameEditFinishedfunc();
    void on_CreateButton_clicked();
    void on_DeleteButton_clicked();
    void on_MacroTitleComboBox_currentTextChanged(const QString& text);
    void on_MacroNameListWidget_itemPressed(QListWidgetItem* item);
    void on_MacroNameListWidget_activated(const QModelIndex& index);
    void on_MacroNameListWidget_itemActivated(QListWidgetItem* item);
    void on_RepeatTimesSpinBox_valueChanged(int value);
    void on_IgnoreEventWaiteTimeCheckBox_clicked();
    void on_LoopCount_RadioButton_clicked();
    void on_PlayUntilPressAgain_RadioButton_clicked();
    void on_PlayWhenItPressed_RadioButton_clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    enum class EditKind
    {
        Key,
        Delay,
        Pointer
    };

    // Construction.
    void initForm();
    void initFolderNames();

    // The event list.
    void showRows(const QList<MacroNode>& rows, int current);
    void appendRows(const QList<MacroNode>& rows);
    void addEventListItem(const MacroNode& row, int at);
    void deleteListWidgetAllItem(QListWidget* listWidget);
    void loadEventList(const QString& path);
    int selectedEventRow() const;

    // Recording.
    void startRecording();
    // False when the recording could not be written into its macro.
    bool stopRecording();
    void recordPress(int code);
    void recordRelease(int code);
    // Appends what a key or button gave; at the byte limit, ends the recording.
    void takeRecordedRows(const QList<MacroNode>& rows, bool limitReached);
    void mouseButtonPressed(int code, const QString& event, const char* log);
    void mouseButtonReleased(int code);

    // Editing.
    void editCurrentEvent();
    void setEditKeyAddDelayTimeState(bool addKey, bool addDelayTime);
    void setSpinBoxUnable();
    void setRightMouseButtonShowOrHide(bool state);
    void setMacroBanddingClick(bool state);
    void chooseEditKey(int code);
    EditKind checkedEditKind() const;
    void confirmEdit(int d);
    void leaveEditMode();

    // The macro files.
    // The writes of the page; false when the file was not written, after
    // the page has come back to what the file holds and has warned.
    bool updateMacroFile();
    bool writeCurrentMacro(int members);
    void showStoredMacro(QListWidgetItem* item);
    // After a write of the members into the macro's file: what the buttons
    // that play it need (see the class comment).
    void macroFileChanged(const QString& path, int members);
    void warnMacroNotSaved();
    int getMacroLength() const;
    void loadNameList(const QString& folder);
    void showMacro(const QString& path);
    void createMacroFile();
    // Warns and returns true where a button plays the macro.
    bool warnIfPlayed(const QString& path, const QString& name);
    void playTypeClicked(int text, const char* detail);
    int checkedMacroType() const;

    // Usage events.
    void sendUIEvent(const QString& name);
    void sendOperationEvent(const QString& action, const QString& detail);

    Ui::MacroEditWidget* ui;
    std::unique_ptr<MacroEventClock> m_eventClock;
    std::unique_ptr<MacroRecorder> m_recorder;
    std::unique_ptr<MacroFileAccess> m_files;
    QStringList m_folderNames;
    QList<MacroNode> m_pendingNodes; // the press and release chosen in edit mode
    QStringList m_toldOfOlderCopies; // macros whose kept copies were named
    bool m_recording = false;
    bool m_keyCapture = false;
    bool m_delayInput = false;
    bool m_changeMode = false;
    bool m_notSavedWarningQueued = false;
    int m_mouseType = 0;
};
