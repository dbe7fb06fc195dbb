#pragma once
#include "OperateIni.h"

#include <QObject>
#include <QString>

// The program-side paths and addresses of the driver configuration
// (system.ini, section PATH), for the middle button and the two side
// sliders. Every getter reopens the file first, so that it sees what other
// objects wrote.
class OpConfPath : public QObject
{
    Q_OBJECT
public:
    explicit OpConfPath(QObject* parent = nullptr);

    Q_INVOKABLE QString GetMidWebUrl();
    Q_INVOKABLE QString GetMidFilePath();
    Q_INVOKABLE QString GetMidFloderPath();
    Q_INVOKABLE QString GetMidAppPath();
    Q_INVOKABLE QString GetSliderUpWebUrl();
    Q_INVOKABLE QString GetSliderUpFilePath();
    Q_INVOKABLE QString GetSliderUpFloderPath();
    Q_INVOKABLE QString GetSliderUpAppPath();
    Q_INVOKABLE QString GetSliderDownWebUrl();
    Q_INVOKABLE QString GetSliderDownFilePath();
    Q_INVOKABLE QString GetSliderDownFloderPath();
    Q_INVOKABLE QString GetSliderDownAppPath();

    Q_INVOKABLE void SetMidWebUrl(const QString& url);
    Q_INVOKABLE void SetMidFilePath(const QString& fPath);
    Q_INVOKABLE void SetMidFolderPath(const QString& path);
    Q_INVOKABLE void SetMidAppPath(const QString& app_path);
    Q_INVOKABLE void SetSliderUpWebUrl(const QString& url);
    Q_INVOKABLE void SetSliderUpFilePath(const QString& fPath);
    Q_INVOKABLE void SetSliderUpFolderPath(const QString& path);
    Q_INVOKABLE void SetSliderUpAppPath(const QString& app_path);
    Q_INVOKABLE void SetSliderDownWebUrl(const QString& url);
    Q_INVOKABLE void SetSliderDownFilePath(const QString& fPath);
    Q_INVOKABLE void SetSliderDownFolderPath(const QString& path);
    Q_INVOKABLE void SetSliderDownAppPath(const QString& app_path);

    // Writes the empty text to all twelve keys.
    Q_INVOKABLE void SetDefault();

private:
    QString readFresh(const QString& key);

    OperateIni m_ini;
};
