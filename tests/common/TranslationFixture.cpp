/*
 * Holds a copy of the global TranslateArray while numbered texts stand in its place.
 */
#include "TranslationFixture.h"

#include "TranslateArray.h"

TranslationFixture::TranslationFixture(int count) : m_previous(TranslateArray)
{
    QJsonArray texts;
    for (int n = 0; n < count; ++n)
        texts.append(text(n));
    TranslateArray = texts;
}

TranslationFixture::~TranslationFixture()
{
    TranslateArray = m_previous;
}

void TranslationFixture::setText(int number, const QString& wording)
{
    // Fills any gap first: with 3 texts, number 5 appends T3, T4 and T5, then T5 is replaced.
    while (TranslateArray.size() <= number)
        TranslateArray.append(text(TranslateArray.size()));
    TranslateArray[number] = wording;
}
