#include "MainWindow.h"

#include "RestartHelper.h"
#include "TranslateArray.h"

#include <QDebug>
#include <QMessageBox>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowFlags(Qt::FramelessWindowHint);
    setFixedSize(960, 640);
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    setCentralWidget(central);
    // The helper an earlier instance started has done its work (or waits in
    // vain): only the one recorded by the program is stopped.
    RestartHelper::stopStarted();
}

void MainWindow::bringToFront()
{
    const Qt::WindowFlags flags = windowFlags();
    setWindowFlags(flags | Qt::WindowStaysOnTopHint);
    show();
    setWindowFlags(flags);
    showNormal();
}

void MainWindow::slotMessageReceived(const QString& message)
{
    bringToFront();
    qDebug() << message;
    QMessageBox::warning(this, translatedText(343), translatedText(342), QMessageBox::Ok);
}

void MainWindow::slot_startWattingProcess()
{
    // A missing helper gives no message; the launcher logs why.
    RestartHelper::start();
}
