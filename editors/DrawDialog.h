#pragma once
// The screen dialog: the picture of the mouse's small screen, drawn on the
// canvas and stored for the current configuration, or one of the screen's
// built-in displays (the CPI value, the APM count, screen off), and the
// screen's light intensity. Its choices become requests that the main window
// wires to the device controller; the dialog waits for none of them.
#include <QDialog>
#include <QFont>
#include <QString>

#include <functional>

namespace Ui {
class DrawDialog;
}
class DrawBorderWidget;

// Asks the user for a background picture; an empty name when cancelled.
using ImageFileChooser = std::function<QString(QWidget* parent)>;

class DrawDialog : public QDialog
{
    Q_OBJECT
public:
    // Display behaviours of sig_OLEDScreenParameter.
    static constexpr int kShowCpi = 1;
    static constexpr int kShowApm = 2;
    static constexpr int kScreenOff = 3;
    static constexpr int kMinIntensity = 5;
    static constexpr int kMaxIntensity = 100;

    explicit DrawDialog(QWidget* parent = nullptr);
    ~DrawDialog() override;

    void setMouseParameter(int mouseType, int firmwareVersion, int configNumber);
    // The slider's position only; nothing is sent. Below kMinIntensity the
    // mouse's brightness is unread: the slider shows no value and takes none.
    void setOLEDScreenLightIntensity(int intensity);
    void setTexts();
    // Replaces the file dialog that offers a background picture.
    void setFileChooser(ImageFileChooser chooser);

    DrawBorderWidget* canvas() const;
    QString configNumber() const { return m_configNumber; }

signals:
    void sig_SetImageOnMouse(QString configNumber);
    void sig_OLEDScreenParameter(int behaviour);
    void sig_OLEDScreenLightIntensity(int intensity);
    void sig_WarningTypeOnMainWindow(int warningType);
    void sig_SendEventMessageToGA(QString category, QString action, QString Label,
                                  QString viewScreen);

public slots:
    void initText();
    void brushButtonSelected(bool brushButtonClick);
    void textEditButtonSelected(bool textEditButtonClick);
    void on_Brush_Button_clicked();
    void on_TextEditButton_clicked();
    void on_Erase_Button_clicked();
    void on_Recall_Button_clicked();
    void on_AddPictureButton_clicked();
    void on_ChangeBackground_CheckBox_stateChanged(int state);
    void on_spinBox_valueChanged(int value);
    void on_DrawOkButton_clicked();
    void on_DrawCancleButton_clicked();
    void on_closeButton_clicked();
    void on_ShowCpiValueButton_clicked();
    void on_ShowApmButton_clicked();
    void on_CloseOLEDScreenButton_clicked();

public:
    // The dialog offers no font choice: this is what a font control would
    // call (a plain method, so that the form does not look for the control).
    void on_fontComboBox_currentFontChanged(QFont f);

private:
    void applyLayout(int mouseType);
    void setToolSelected(QWidget* button, bool selected);
    void chooseDisplay(int behaviour, const QString& caption, const QString& operation);
    void sendUIEvent(const QString& action, const QString& label);
    void sendOperationEvent(const QString& action, const QString& value);

    Ui::DrawDialog* ui;
    QString m_configNumber = QStringLiteral("1");
    int m_mouseType = 0;
    int m_firmwareVersion = 0;
    ImageFileChooser m_chooser;
};
