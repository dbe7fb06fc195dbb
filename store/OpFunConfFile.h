#pragma once
#include "OperateIni.h"

#include <QObject>
#include <QString>

// The program-side button settings of the driver configuration (system.ini,
// section SET), written as fetched from the web service. A stored value is
// three parts joined by "-": a name, an index and a tag; the getters give it
// as a JSON text {"name": ..., "index": ..., "tag": ...}.
class OpFunConfFile : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString GetMidKeyVal READ GetMidKeyVal)
    Q_PROPERTY(QString GetMidWheelVal READ GetMidWheelVal)
    Q_PROPERTY(QString GetSideDownkeyVal READ GetSideDownkeyVal)
    Q_PROPERTY(QString GetSideUpkeyVal READ GetSideUpkeyVal)
    Q_PROPERTY(QString GetSideWheel READ GetSideWheel)
public:
    explicit OpFunConfFile(QObject* parent = nullptr);

    QString GetMidKeyVal() const;
    QString GetMidWheelVal() const;
    QString GetSideDownkeyVal() const;
    QString GetSideUpkeyVal() const;
    QString GetSideWheel() const;

    Q_INVOKABLE void SetMidKeyVal(const QString& val);
    Q_INVOKABLE void SetMidWheelVal(const QString& val);
    Q_INVOKABLE void SetSideDownkeyVal(const QString& val);
    Q_INVOKABLE void SetSideUpkeyVal(const QString& val);
    Q_INVOKABLE void SetSideWheel(const QString& val);
    Q_INVOKABLE void SetDefault();

    // The JSON text of one stored value: exactly three parts, the second a
    // whole number, or the empty text. The service's texts are only ever
    // values of the object, whatever characters they hold.
    static QString settingValueAsJson(const QString& stored);

private:
    QString readAsJson(const QString& key) const;

    OperateIni m_ini;
};
