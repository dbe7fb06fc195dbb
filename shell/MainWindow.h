#pragma once
#include <QMainWindow>

// The program's one window. For now the frameless 960 x 640 frame that the
// pages will fill; it already answers a second start of the program and stops
// a restart helper left running by an earlier instance.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

signals:
    void QuitTheApplication();

public slots:
    // A later start of the program sent its application id: come to the
    // front and tell the user the program is already running.
    void slotMessageReceived(const QString& message);

    // OK of the warning that the device keeps coming and going: start the
    // restart helper, which starts the program again once this instance has
    // ended. The window goes on running.
    void slot_startWattingProcess();

private:
    void bringToFront();
};
