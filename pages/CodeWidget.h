#pragma once
// The receiver pairing page: how to pair the mouse with its 2.4 GHz receiver,
// in two steps. The first shows the receiver, the mouse's power switch and
// its pair button with a button that asks for pairing; the second, shown
// once the device controller reports that pairing runs, asks the user to
// switch the mouse on and press its three keys.
//
// Every click of the pair button emits one usage event and one sig_startCode,
// which the main window relays to the device controller. Until then the
// first step's Back button, and Escape, emit sig_stopCode: the main window
// goes back to the page the user came from. Once Pair was clicked the way
// back waits for the pairing's end (the first step shown again).
#include <QPair>
#include <QString>
#include <QVector>
#include <QWidget>

class QLabel;

namespace Ui {
class CodeWidget;
}

class CodeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CodeWidget(QWidget* parent = nullptr);
    ~CodeWidget() override;

    void showCodePage1(); // the instructions with the pair button
    void showCodePage2(); // pairing runs: switch on, press three keys
    void setTexts();
    // The first step is shown and no pairing was asked for since.
    bool canGoBack() const;

signals:
    void sig_startCode();
    void sig_stopCode();
    void sig_SendUIEventMessageToGA(QString category, QString action, QString Label,
                                    QString viewScreen);

private slots:
    void on_pushButton_code_clicked();
    void on_pushButton_stopCode_3_clicked();
    void on_pushButton_stopCode_clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void sendUIEvent(const QString& name);

    Ui::CodeWidget* ui;
    // The form's rules of the step pictures, kept until the first show.
    QVector<QPair<QLabel*, QString>> m_pictureSheets;
};
