#include "AccountInputChecks.h"

namespace AccountInputChecks {

int newPasswordProblem(const QString& password, const QString& again)
{
    if (password != again)
        return kPasswordsDiffer;
    if (password.size() < kMinPasswordLength)
        return kPasswordTooShort;
    if (password.size() > kMaxPasswordLength)
        return kPasswordTooLong;
    return kOk;
}

int registrationProblem(const QString& nickName, const QString& email, const QString& password,
                        const QString& again)
{
    if (const int problem = newPasswordProblem(password, again))
        return problem;
    if (email.isEmpty() || nickName.isEmpty() || password.isEmpty() || again.isEmpty())
        return kFieldEmpty;
    if (nickName.size() > kMaxNickNameLength)
        return kNickNameTooLong;
    return kOk;
}

} // namespace AccountInputChecks
