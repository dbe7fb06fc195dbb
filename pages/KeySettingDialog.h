#pragma once
// The dialog in which the user gives one mouse button a new function: a key
// combination typed on the keyboard (page 0), one macro file or, for the
// left button, a list of them (page 1), a basic function (page 2) or the
// program-side page (3, not reachable from the page buttons); besides them a
// box that disables the button and a button back to its default.
//
// The dialog writes nothing itself: it emits the choice, which the main
// window connects to the device controller, and numbered warnings for the
// main window's warning dialog. The main window calls, in this order:
// setMouseType (the open device's type), setChangedButton, setTrueMouseValue;
// the last opens the page of the button's current assignment with its values
// (its factory function on the basic page, the macro files it plays ticked,
// named from the store's record of them) and names it in the line below the
// title bar. A choice sent also records which macro files the button plays.
//
// Keys are captured on page 0 as Windows virtual-key codes (the key
// translator of platform/): the modifier keys toggle their boxes and keep the
// key captured so far; every other key becomes the key. While the dialog is
// shown every key press is the dialog's: Tab and Return are captured on page
// 0 and close nothing on the other pages. A capture runs from a click on the
// key page's tab or its key field until a key (not a modifier) is taken;
// while it runs Escape is a key like any other (a button can send Escape),
// otherwise Escape closes the dialog unchanged, on every page.
#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace Ui {
class KeySettingDialog;
}
class Form;
class JsonHandle;
class QCheckBox;
class QListWidget;
class QListWidgetItem;

class KeySettingDialog : public QDialog
{
    Q_OBJECT
public:
    explicit KeySettingDialog(QWidget* parent = nullptr);
    ~KeySettingDialog() override;

    void setMouseType(int mouseType);
    void setChangedButton(int button);
    void setTrueMouseValue(int changeType, int trueMouseValue, int modifyKey);

    QString getModifyKeyName(int mask) const;
    QString getFunctionName(int code) const;
    QString getButtonName(int button) const;
    // The name of a key code in the key name map; "" for a code without one.
    QString keyNameOf(int code) const;

    int changedButton() const { return m_changedButton; }
    uint keyCode() const { return m_keyCode; }
    int macroCheckLimit() const { return m_macroCheckLimit; }
    const QList<Form*>& formList() const { return m_formList; }

signals:
    void sig_ButtonChangeToKey(int button, uint pysicalButton, uint changedModifyKey,
                               int changeType);
    void sig_WriteSingleMacro(int button, QString path);
    void sig_WriteListMacro(QStringList macroList);
    void sig_SetFirstOneUnchecked();
    void sig_ShowWarningDialog(int warningType);
    void sig_SendEventMessageToGA(QString category, QString action, QString Label,
                                  QString viewScreen);

public slots:
    void on_CloseBattaryButton_clicked();
    void on_ConbinationKeyButton_clicked();
    void setPage(int type);
    void on_MarcoEditButton_clicked();
    void on_BasicFunctionButton_clicked();
    void on_HighestFunctionButton_clicked();
    void loadMacroTitleListWidget();
    void addMacroTitleWidgetItem(QString text, QListWidget* listWidget, QString filePaths);
    void addMacroListWigetItem(QString text, QListWidget* listWidget, QString filePath);
    void deleteListWidgetAllItem(QListWidget* listWidget);
    void on_MacroTitleListWidget_itemClicked(QListWidgetItem* item);
    void on_OKButton_clicked();
    void on_BackToDefalutButton_clicked();
    void setCheckBoxCheckState(QCheckBox* checkBox);
    void setKeyToBasicFunction();
    void setKeyToHighestFunction();
    void on_PlayMusicButton_clicked();
    void on_PlayMusicCheckBox_clicked();
    void setHighFunctionWidgetUnable();
    void on_StartProgramCheckBox_clicked();
    void on_OpenFileCheckBox_clicked();
    void on_OpenDirectoryCheckBox_clicked();
    void on_StartProgramButton_clicked();
    void on_OpenFileButton_clicked();
    void on_OpenDirectoryButton_clicked();
    void slot_SetMacroListWidgetItemSelected(int row);
    void slot_CheckIsOutOfMacroCheckRange();
    int countMacroCheckedNumber();
    QString getMacroSinglePath();
    QStringList getMacroListPath();
    int countModifyValue();
    void removeFirstSelectedStaeInFormList();
    void on_MacroNameListWidget_itemClicked(QListWidgetItem* item);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Tab and Backtab reach the capture instead of moving the focus.
    bool focusNextPrevChild(bool next) override;

private:
    // The current assignment: its page, its values and the line that names it.
    void setAssignmentLine(const QString& text);
    void armCapture();
    // No modifier, key, basic row or macro chosen.
    void clearChoices();
    void showKeyCombination(int modifyKey, int keyCode);
    void showBasicFunction(int code);
    void showFactoryFunction();
    void showMacroAssignment();
    void showMacroFolderOf(const QString& path);
    bool selectBasicRow(int rowCode);
    void emitKeyCombination();
    void emitBasicFunction(int trueValue, int modifyKey, int changeType);
    void applyMacroChoice();
    bool isMacroTypeAllowed();
    int macroEventCount(const QString& path) const;
    void writeSingleMacro(int button, const QString& path);
    void writeListMacro(const QStringList& list);
    void disableButton();
    void restoreDefault();
    void initTexts();
    void initKeyNameMap();
    void addBasicFunctionItem(const QString& text, int rowCode);
    void sendUIEvent(const QString& name);
    void sendOperationEvent(const QString& prefix, const QString& detail);
    void setPageButtonStyles(int page);

    Ui::KeySettingDialog* ui;
    int m_mouseType = 0;
    int m_changedButton = 0;
    uint m_keyCode = 0;
    // A capture runs: Escape is captured, not a close (see above).
    bool m_captureArmed = false;
    uint m_modifyKey = 0;
    QString m_macroRootPath;
    int m_macroCheckLimit = 1;
    JsonHandle* m_jsonHandle;
    QList<Form*> m_formList;
    QMap<QString, int> m_keyNameMap;
};
