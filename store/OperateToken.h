#pragma once
#include "OperateIni.h"

#include <QObject>
#include <QString>

// The account state of the logged-in user in system.ini, section INFO.
//
// The token is stored sealed with the user's data protection, as a marked
// value; a token stored in clear text (a file written without the seal) is still read, and
// a marked value that does not open reads as no token ("NULL"). The token is
// never written to the log.
class OperateToken : public QObject
{
    Q_OBJECT
public:
    explicit OperateToken(QObject* parent = nullptr);

    Q_INVOKABLE QString GetToken() const;
    Q_INVOKABLE QString GetEmail() const;
    Q_INVOKABLE QString GetNickName() const;
    // Each true when system.ini holds the value afterwards; false when it
    // could not be stored (the file left as it was).
    Q_INVOKABLE bool SetToken(const QString& token);
    Q_INVOKABLE bool SetEmail(const QString& email);
    Q_INVOKABLE bool SetNickName(const QString& nickName);
    // The account of a login, token, address and nickname, in one rewrite of
    // the file: all three are stored, or (false) none and the file stays as
    // it was.
    bool SetAccount(const QString& token, const QString& email, const QString& nickName);

    // Logging out forgets everything system.ini holds (the account and the
    // driver configuration), through the settings objects, so that every
    // live reader of the file reads "NULL" afterwards.
    Q_INVOKABLE void RemoveSystemSettings();

    // What a protected token starts with in the file.
    static QString protectedTokenMark();

private:
    OperateIni m_ini;
};
