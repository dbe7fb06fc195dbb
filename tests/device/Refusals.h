#pragma once
// The notices of the changes a rule refused, in order: a test passes each
// change's result through and counts the refusals, which the manager
// answers in the result (and nowhere else).
#include "ChangeResult.h"

#include <QList>

struct Refusals
{
    QList<int> notices;

    ChangeResult operator()(ChangeResult result)
    {
        if (result.refused())
            notices << result.notice();
        return result;
    }
    int size() const { return notices.size(); }
    bool isEmpty() const { return notices.isEmpty(); }
};
