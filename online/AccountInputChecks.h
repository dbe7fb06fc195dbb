#pragma once
// The checks the account forms make before anything is sent. Each answers
// the number of the text that tells the user what is wrong, or 0 when the
// input may be sent. Lengths count characters.
#include <QString>
#include <QVector>

namespace AccountInputChecks {

constexpr int kOk = 0;
constexpr int kPasswordsDiffer = 229;
constexpr int kPasswordTooShort = 285;
constexpr int kPasswordTooLong = 286;
constexpr int kFieldEmpty = 262;
constexpr int kNickNameTooLong = 287;
// What an empty field of the registration form needs, in the form's order.
constexpr int kNickNameNeeded = 488;
constexpr int kEmailNeeded = 489;
constexpr int kPasswordNeeded = 490;
constexpr int kPasswordAgainNeeded = 491;

constexpr int kMinPasswordLength = 6;
constexpr int kMaxPasswordLength = 16;
constexpr int kMaxNickNameLength = 7;

// A new password and its repeat: a mismatch first, then the length.
int newPasswordProblem(const QString& password, const QString& again);

// A registration: any empty field first (each one is told what it needs,
// see below), then the password checks, then the nickname's length.
int registrationProblem(const QString& nickName, const QString& email, const QString& password,
                        const QString& again);

// The need of each empty field of a registration, in the form's order
// (nickname, e-mail address, password, the password again); 0 for a field
// that holds something.
QVector<int> registrationFieldNeeds(const QString& nickName, const QString& email,
                                    const QString& password, const QString& again);

} // namespace AccountInputChecks
