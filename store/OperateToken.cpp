/*
 * Keeps the account's token, address and nickname in system.ini through one OperateIni. A token is
 * sealed by protectToken on its way in and, if it carries the mark, opened by openProtectedToken
 * on its way out; the other two values are stored as given. The mark alone decides how a stored
 * token is read, so changing it would make tokens already sealed in files come back as raw sealed
 * text.
 */
#include "OperateToken.h"

#include "SettingsFilePaths.h"
#include "UserDataProtection.h"

#include <QDebug>

namespace {
const QString kTokenKey = QStringLiteral("/INFO/token");
const QString kEmailKey = QStringLiteral("/INFO/email");
const QString kNickNameKey = QStringLiteral("/INFO/nickName");
const QString kNoToken = QStringLiteral("NULL");

// The sealed bytes are arbitrary binary, so they go into the ini text as Base64 behind the mark.
// Callers must test ok before storing the result: on failure it is the empty text, which would
// otherwise replace the token.
QString protectToken(const QString& token, bool* ok)
{
    QByteArray sealed;
    *ok = UserDataProtection().protect(token.toUtf8(), &sealed);
    return *ok ? OperateToken::protectedTokenMark() + QString::fromLatin1(sealed.toBase64())
               : QString();
}

QString openProtectedToken(const QString& stored)
{
    // Without the abort option Qt skips characters that are not Base64, and a damaged value would
    // go on to unprotect as different bytes.
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.mid(OperateToken::protectedTokenMark().size()).toLatin1(),
        QByteArray::AbortOnBase64DecodingErrors);
    QByteArray clear;
    // The decoding result is tested first because it may be dereferenced only when it holds bytes.
    if (!decoded || !UserDataProtection().unprotect(*decoded, &clear))
        return kNoToken;
    return QString::fromUtf8(clear);
}
} // namespace

OperateToken::OperateToken(QObject* parent) : QObject(parent)
{
    m_ini.OpenIniFile(systemIniPath());
}

QString OperateToken::protectedTokenMark()
{
    return QStringLiteral("enc1:");
}

QString OperateToken::GetToken() const
{
    const QString stored = m_ini.ReadIniValue(kTokenKey);
    if (!stored.startsWith(protectedTokenMark()))
        return stored; // clear text (the former form), or "NULL"
    return openProtectedToken(stored);
}

QString OperateToken::GetEmail() const
{
    return m_ini.ReadIniValue(kEmailKey);
}

QString OperateToken::GetNickName() const
{
    return m_ini.ReadIniValue(kNickNameKey);
}

bool OperateToken::SetToken(const QString& token)
{
    bool ok = false;
    const QString stored = protectToken(token, &ok);
    if (ok)
        return m_ini.WriteIniValue(kTokenKey, stored);
    // Never fall back to clear text; a token that cannot be kept is dropped,
    // so that no earlier account's token stays behind either.
    qWarning() << "the account token could not be protected and is not stored";
    m_ini.RemoveIniValue(kTokenKey);
    return false;
}

bool OperateToken::SetAccount(const QString& token, const QString& email,
                              const QString& nickName)
{
    bool ok = false;
    const QString stored = protectToken(token, &ok);
    if (!ok) {
        // As for SetToken: no earlier account's token stays behind.
        qWarning() << "the account token could not be protected; the account is not stored";
        m_ini.RemoveIniValue(kTokenKey);
        return false;
    }
    // Three separate writes could stop after the first and leave the new token beside the previous
    // account's address and nickname.
    return m_ini.WriteIniValues({qMakePair(kTokenKey, stored), qMakePair(kEmailKey, email),
                                 qMakePair(kNickNameKey, nickName)});
}

bool OperateToken::SetEmail(const QString& email)
{
    return m_ini.WriteIniValue(kEmailKey, email);
}

bool OperateToken::SetNickName(const QString& nickName)
{
    return m_ini.WriteIniValue(kNickNameKey, nickName);
}

void OperateToken::RemoveSystemSettings()
{
    m_ini.RemoveIniFile();
}
