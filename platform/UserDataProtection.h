#pragma once
#include <QByteArray>
#include <QString>

// Protects small secrets (the account token) for the current user of this
// computer, so that a copied settings file is of no use elsewhere.
//
// A random key of the user's, kept in a file only the user may read, seals
// the data with authenticated encryption (libsodium's secretbox): a sealed
// value is a fresh nonce followed by the ciphertext and its tag. A value that
// was changed, cut short or sealed with another key does not open.
class UserDataProtection
{
public:
    // Uses the user's key file (defaultKeyFilePath()).
    UserDataProtection();
    // Uses the key kept in the given file (created when missing).
    explicit UserDataProtection(const QString& keyFilePath);

    // The user's key file: a folder of ours under the user's configuration
    // location. Empty when the platform names no such location.
    static QString defaultKeyFilePath();

    QString keyFilePath() const { return m_keyFilePath; }

    // Seals clear bytes; false (and sealed left alone) when no key can be
    // read or created.
    bool protect(const QByteArray& clear, QByteArray* sealed) const;
    // Opens a sealed value; false (and clear left alone) when it was not
    // sealed with this user's key or was changed since.
    bool unprotect(const QByteArray& sealed, QByteArray* clear) const;

private:
    QString m_keyFilePath;
};
