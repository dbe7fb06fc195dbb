/*
 * Looks texts up by index in one global JSON array.
 */
#include "TranslateArray.h"

QJsonArray TranslateArray;

QString translatedText(int number)
{
    return TranslateArray.at(number).toString();
}
