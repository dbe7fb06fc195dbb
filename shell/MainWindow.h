#pragma once
#include <QMainWindow>

// The program's one window. For now the frameless 960 x 640 frame that the
// pages will fill; it already answers a second start of the program.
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

private:
    void bringToFront();
};
