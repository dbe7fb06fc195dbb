#pragma once
#include <QJsonArray>
#include <QString>

// Fills the global translation array for the lifetime of the object so that
// text n reads "T<n>": a test then sees which text number a widget shows
// (text 116 reads "T116"). The former array is restored afterwards.
class TranslationFixture
{
public:
    // Texts 0 .. count-1; a number at or past count reads as the program's
    // missing text ("").
    explicit TranslationFixture(int count = 1000);
    ~TranslationFixture();
    TranslationFixture(const TranslationFixture&) = delete;
    TranslationFixture& operator=(const TranslationFixture&) = delete;

    // What text n reads while the fixture is in place.
    static QString text(int number) { return QStringLiteral("T%1").arg(number); }

    // Gives text n another wording (a long one to test eliding, say).
    void setText(int number, const QString& wording);

private:
    QJsonArray m_previous;
};
