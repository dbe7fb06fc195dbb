#pragma once
#include <QJsonArray>
#include <QString>

// The texts of the user's language, one element per text number. Empty until
// start-up loads a row; read-only afterwards.
extern QJsonArray TranslateArray;

// Text n of the loaded row; a missing or non-string element reads as "".
QString translatedText(int number);
