#pragma once
#include <algorithm>
#include <initializer_list>

// Whether value is one of the listed values: the model tables' test of a
// mouse type against a set of types.
inline bool oneOf(int value, std::initializer_list<int> set)
{
    return std::find(set.begin(), set.end(), value) != set.end();
}
