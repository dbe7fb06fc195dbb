// Turns the reviewable text table (one line per text number: number, meaning,
// then the text in each language, tab-separated) into the translation file the
// program reads: a JSON array of language rows, each an array of every text.
//
//   maketranslate <table.tsv> <translate.json>
//
// A number listed in the table must have its text in every language; numbers
// not listed stay empty strings.
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>
#include <QVector>

namespace {
// Size of each language row, so the highest number accepted is 599; a text numbered 600 needs this
// raised first.
constexpr int kTextCount = 600;  // numbers 0 .. 599
constexpr int kFixedColumns = 2; // number, meaning

int fail(const QString& message)
{
    QTextStream(stderr) << "maketranslate: " << message << "\n";
    return 1;
}

QString unescape(QString text)
{
    // A cell cannot hold a real tab or line break, since those separate cells and lines, so the
    // table spells them as a backslash and a letter. The backslash has no escape of its own, so
    // these two pairs cannot be kept as literal text.
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\\t"), QStringLiteral("\t"));
    return text;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: maketranslate <table.tsv> <translate.json>"));

    QFile table(args.at(1));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot read ") + args.at(1));
    QTextStream in(&table);
    in.setCodec("UTF-8");

    // The header fixes the column count for the whole table: four cells give 4 - 2 = 2 languages.
    // An empty file reads as one empty cell, giving -1, and is refused below.
    const QStringList header = in.readLine().split('\t');
    const int languages = header.size() - kFixedColumns;
    if (languages < 1)
        return fail(QStringLiteral("the header names no language"));

    QVector<QVector<QString>> rows(languages, QVector<QString>(kTextCount));
    QVector<bool> seen(kTextCount, false);
    int lineNumber = 1;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNumber;
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        const QStringList cells = line.split('\t');
        const QString where = QStringLiteral("line %1: ").arg(lineNumber);
        // Must come before the cells are indexed: it guarantees that every language column exists.
        // Empty cells count, so a trailing tab adds a column.
        if (cells.size() != header.size())
            return fail(where + QStringLiteral("has %1 columns, the header %2")
                                    .arg(cells.size())
                                    .arg(header.size()));
        bool ok = false;
        const int number = cells.at(0).toInt(&ok);
        if (!ok || number < 0 || number >= kTextCount)
            return fail(where + QStringLiteral("bad text number ") + cells.at(0));
        if (seen[number])
            return fail(where + QStringLiteral("text %1 is listed twice").arg(number));
        seen[number] = true;
        for (int language = 0; language < languages; ++language) {
            const QString text = cells.at(kFixedColumns + language);
            if (text.isEmpty())
                return fail(where + QStringLiteral("text %1 has no %2 wording")
                                        .arg(number)
                                        .arg(header.at(kFixedColumns + language)));
            // Languages keep the header's column order, which becomes the order of rows in the
            // JSON.
            rows[language][number] = unescape(text);
        }
    }

    QJsonArray document;
    // The position in the inner array is the text number, so unlisted numbers must be written too,
    // or later texts would shift.
    for (const auto& row : rows) {
        QJsonArray texts;
        for (const QString& text : row)
            texts.append(text);
        document.append(texts);
    }
    QSaveFile out(args.at(2));
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write ") + args.at(2));
    out.write(QJsonDocument(document).toJson(QJsonDocument::Compact));
    // The target is replaced only here; a failed write also makes the commit fail, so this one
    // result covers both.
    return out.commit() ? 0 : fail(QStringLiteral("cannot write ") + args.at(2));
}
