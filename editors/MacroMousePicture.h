#pragma once
// The picture of the mouse under the macro page's three mouse buttons, by
// mouse type.
#include <QString>
#include <optional>

// The resource path of the type's picture; none for a type that keeps the
// picture it has (17 and every value outside 2..18).
std::optional<QString> macroMousePicture(int mouseType);
