#pragma once
// The checks the account forms make before anything is sent. Each answers
// the number of the text that tells the user what is wrong, or 0 when the
// input may be sent. Lengths count characters.
#include <QString>

namespace AccountInputChecks {

constexpr int kOk = 0;
constexpr int kPasswordsDiffer = 229;
constexpr int kPasswordTooShort = 285;
constexpr int kPasswordTooLong = 286;
constexpr int kFieldEmpty = 262;
constexpr int kNickNameTooLong = 287;

constexpr int kMinPasswordLength = 6;
constexpr int kMaxPasswordLength = 16;
constexpr int kMaxNickNameLength = 7;

// A new password and its repeat: a mismatch first, then the length.
int newPasswordProblem(const QString& password, const QString& again);

// A registration: the password checks first (so that an all-empty form
// reports the length), then any empty field, then the nickname's length.
int registrationProblem(const QString& nickName, const QString& email, const QString& password,
                        const QString& again);

} // namespace AccountInputChecks
