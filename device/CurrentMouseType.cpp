/*
 * Defines the program-wide atomic, constant-initialized to 0 before dynamic initializers run.
 */
#include "CurrentMouseType.h"

std::atomic<int> CurrentMouseType{0};
