#pragma once
// The few texts that may stay cut in a language row: where even the smallest
// font does not fit a row's wording and the layout has no room to widen the
// widget. Each case has its reason; English has none.
#include <QString>

// Whether the text of the widget named objectName on the screen may be cut
// in the language row.
bool isAcceptedCut(int row, const QString& screen, const QString& objectName);
