/*
 * Checks form input in a fixed order and stops at the first problem, so one number comes back even
 * when several faults apply. A registration reuses the password check between its own two, while
 * registrationFieldNeeds looks at all four fields independently.
 */
#include "AccountInputChecks.h"

namespace AccountInputChecks {

int newPasswordProblem(const QString& password, const QString& again)
{
    if (password != again)
        return kPasswordsDiffer;
    // Both strings are equal by now, so measuring one is enough. The limits are inclusive: 6 and
    // 16 pass, 5 and 17 do not.
    if (password.size() < kMinPasswordLength)
        return kPasswordTooShort;
    if (password.size() > kMaxPasswordLength)
        return kPasswordTooLong;
    return kOk;
}

int registrationProblem(const QString& nickName, const QString& email, const QString& password,
                        const QString& again)
{
    if (email.isEmpty() || nickName.isEmpty() || password.isEmpty() || again.isEmpty())
        return kFieldEmpty;
    // kOk is 0, so the branch is taken only for a real problem.
    if (const int problem = newPasswordProblem(password, again))
        return problem;
    if (nickName.size() > kMaxNickNameLength)
        return kNickNameTooLong;
    return kOk;
}

QVector<int> registrationFieldNeeds(const QString& nickName, const QString& email,
                                    const QString& password, const QString& again)
{
    return {nickName.isEmpty() ? kNickNameNeeded : kOk, email.isEmpty() ? kEmailNeeded : kOk,
            password.isEmpty() ? kPasswordNeeded : kOk,
            again.isEmpty() ? kPasswordAgainNeeded : kOk};
}

} // namespace AccountInputChecks
