#pragma once
// The notices that name something, each with the longest real content it
// may show: the missing settings file in a program folder deep in a user's
// home, "Macro in use" with five buttons and Delete's question, both with a
// macro name as long as its field takes.
#include "ScreenCatalog.h"

QVector<Screen> longContentNotices();
