#pragma once
// The main settings page: the attached mouse's picture with its key buttons,
// up to seven CPI stage rows, the USB report rate, and the desktop's pointer
// speed and wheel lines.
//
// The page never talks to the mouse: it emits signals that the main window
// wires to the device controller and to itself, and receives the device's
// stages, report rate and button states through its slots. It keeps the CPI
// gear file of the current configuration (the value and state of each row)
// up to date, and reports every user action as a usage event.
//
// Until the device's stages arrive after an open, the page is unread: no
// stage is ticked, the CPI entries show a dash and no report rate is chosen.
// A change made then asks for the mouse to be read (the read says when the
// mouse does not answer) and the page stays unread until values arrive.
#include "MainPageLayouts.h"
#include "SystemPointerSettings.h"
#include "WinTypes.h"

#include <QList>
#include <QMap>
#include <QWidget>

namespace Ui {
class MainSettingWidget;
}
class CPIForm;
class MyPushButton;
struct GearRows;

class MainSettingWidget : public QWidget
{
    Q_OBJECT
public:
    // The pointer settings give the starting speed and wheel lines; without
    // them the form's own values (speed 10, 3 lines) stay.
    explicit MainSettingWidget(QWidget* parent = nullptr,
                               const SystemPointerSettings* pointerSettings = nullptr);
    ~MainSettingWidget() override;

    // Adapts the page to the model: picture, markers, key buttons, CPI rows.
    void setMouseType(int type);
    // setMouseType in parts that may run apart (a window that leaves its
    // event loop free between them), in order: 0 the picture and markers,
    // 1 the key buttons, then the CPI rows' sliders and boxes, made anew for
    // the model, kCpiRowsPerPart rows a part (some 1 ms of the window's
    // thread a row), the last with the rows' layout and the screen button.
    // The page is adapted once the last part has run.
    static constexpr int kCpiRowsPerPart = 2;
    static constexpr int kMouseTypeParts =
        2 + (kCpiRowCount + kCpiRowsPerPart - 1) / kCpiRowsPerPart;
    void setMouseTypePart(int type, int part);
    // Shows that nothing was read from the mouse (as at each open).
    void showUnread();
    // Shows no report rate chosen (the mouse's could not be read).
    void showNoReportRate();
    bool isUnread() const { return m_cpiList.isEmpty(); }
    // Every text of the page from the loaded translation row.
    void setTexts();
    // Shows the desktop's pointer speed and wheel lines (nothing is emitted),
    // and what of them the desktop lets the program change: a control it
    // does not is disabled, with a note saying so; for a page the form built
    // without them.
    void initSystemMouseSettings(const SystemPointerSettings* settings);

    int mouseType() const { return m_mouseType; }
    QList<DWORD> cpiList() const { return m_cpiList; }
    CPIForm* cpiForm(int level) const { return m_CPIFormMap.value(level); }
    MyPushButton* keyButton(int key) const { return m_keyButtonMap.value(key); }
    QWidget* keyLabel(int key) const { return m_keyLabelMap.value(key); }

signals:
    void sig_showDrawDialog();
    void sig_showKeySettingDialog(int changedKey, int buttonChangeType, int buttonTrueValue,
                                  int modifyKeyValue);
    void sig_ChangeCPIListValue(QList<DWORD> list);
    void sig_ChangeUSBReportRate(int value);
    // A change on the unread page: the mouse is to be read first.
    void sig_ReadMouseAgain();
    void sig_SetPointSpeed(int value);
    void sig_SetTrolleySpeed(int value);
    void sig_SendEventMessageToGA(QString category, QString action, QString Label,
                                  QString viewScreen);

public slots:
    void slot_SetUSBReportRateOnPage(int value);
    void slot_SetKeyTrueValue(int button, int changeType, int trueMosueValue, int modifyKey);
    void slot_SetCpidListValueOnPage(QList<DWORD> listDword);
    void slot_SetMouseButtonStyleSheetIsOriginal(bool state, int button);
    void on_DrawButton_clicked();
    void on_USBReportRate_125RadioButton_clicked();
    void on_USBReportRate_250RadioButton_clicked();
    void on_USBReportRate_500RadioButton_clicked();
    void on_USBReportRate_1000RadioButton_clicked();
    void on_spinBox_valueChanged(int value);
    void on_TrolleySpeed_RadioButton_2_clicked();
    void on_TrolleySpeed_RadioButton_1_clicked();
    void slot_CheckIsLastOneCpi(int level, int value);
    void slot_ChangeCPIValueOnMouse(int level, int value);
    void slot_ShowKeySettingDialog(int changedKey, int buttonChangeType, int buttonTrueValue,
                                   int modifyKeyValue);
    void slot_CpiChangeUIEvent(bool type);
    void slot_SetPointSpeed(int value);

private:
    void initKeyLabels();
    void initKeyButtons();
    void initCPIForms();
    void initPageText();
    void setMouseWidgetOnPage(int type);
    void setKeyButtonLayout(int type);
    // Each CPI row's slider and box made for the model, rows [first, end).
    void setCpiRowsMouseType(int type, int first, int end);
    void setCPITitleAndLayout(int type);
    void setFiveRowCPILayout(int type);
    void setSevenRowCPILayout(int type);
    void showKeyLabel(bool state, int button);
    void forgetMacrosOfButton(int button);
    void shareKeyButtonRowSizes();
    void setKeyLabelNumber(QWidget* label, int number);
    void resetCPIListOnPage(const GearRows& gear);
    // The row shows the value (false: no such row, or no value).
    void setCPIValueOnPage(int row, DWORD value);
    void reportRateClicked(int value, const QString& caption);
    void setTrolleySpeed(int value);
    void showPointerCapabilities(const PointerCapabilities& can);
    void setPointerNoteTexts();
    void sendUIEvent(const QString& action, const QString& label);
    void sendOperationEvent(const QString& base, const QString& detail, const QString& suffix);
    int visibleCpiRowCount() const;

    Ui::MainSettingWidget* ui;
    QMap<int, QWidget*> m_keyLabelMap;
    QMap<int, MyPushButton*> m_keyButtonMap;
    QMap<int, CPIForm*> m_CPIFormMap;
    QList<DWORD> m_cpiList;
    int m_mouseType = 0;
    // Until the settings say otherwise, everything reaches the desktop.
    PointerCapabilities m_pointerCapabilities{true, true, true};
};
