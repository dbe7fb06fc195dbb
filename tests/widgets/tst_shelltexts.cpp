// Every text the shell's dialogs read has its wording in every language of
// the shipped translation file, and the first-start question speaks of the
// configuration with the configuration buttons' own word in every language.
#include "TextFit.h"
#include "WarningTable.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QtTest>

namespace {

QSet<int> textsTheDialogsRead()
{
    QSet<int> numbers;
    for (int type = 0; type < Warning::kCount; ++type) {
        const Warning::Entry& row = Warning::entry(type);
        for (const int n : {row.title, row.message, row.okText, row.cancelText, row.messageForKx410,
                            row.busyText})
            numbers << n;
    }
    numbers.remove(Warning::kNoText);
    // Buttons and links of the warning dialog, the device-needed cover.
    for (const int n : {116, 117, 207, 223, 359, 368, 201, 202, 252, 253})
        numbers << n;
    // The reply-code texts.
    for (int code = -2; code <= 7; ++code)
        numbers << replyCodeTextNumber(code);
    for (int code = 10001; code <= 10031; ++code)
        numbers << replyCodeTextNumber(code);
    numbers << replyCodeTextNumber(10050);
    return numbers;
}

QJsonArray shippedRows()
{
    QFile built(QStringLiteral(QZR07_TRANSLATE_JSON));
    if (!built.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(built.readAll()).array();
}

} // namespace

class TstShellTexts : public QObject
{
    Q_OBJECT
private slots:
    void everyTextInEveryLanguage()
    {
        const QJsonArray rows = shippedRows();
        QCOMPARE(rows.size(), 12);
        const QSet<int> numbers = textsTheDialogsRead();
        QVERIFY(numbers.size() > 150);
        for (int r = 0; r < rows.size(); ++r) {
            const QJsonArray row = rows.at(r).toArray();
            for (const int n : numbers) {
                QVERIFY2(!row.at(n).toString().trimmed().isEmpty(),
                         qPrintable(QStringLiteral("row %1, text %2").arg(r).arg(n)));
            }
        }
    }

    // The question's buttons are its two choices, and it names configuration
    // 1 as the configuration button under the pages does ("Profil 1" beside
    // "Profil 1 laden", not "Konfiguration" and "1 laden").
    void firstStartQuestionUsesItsButtonsWords()
    {
        const Warning::Entry& question = Warning::entry(Warning::NoMatchingConfiguration);
        const int keep = question.okText;
        const int load = question.cancelText;
        constexpr int kConfigButton1 = 193;
        const QJsonArray rows = shippedRows();
        QCOMPARE(rows.size(), 12);
        for (int r = 0; r < rows.size(); ++r) {
            const QJsonArray row = rows.at(r).toArray();
            const auto text = [&](int n) { return row.at(n).toString().toCaseFolded(); };
            const QString where = QStringLiteral("row %1: ").arg(r);
            const QString config1 = text(kConfigButton1);
            // The word alone: "Config. 1" gives "config", "配置1" gives "配置".
            QString word = config1;
            word.remove(QLatin1Char('1'));
            word = word.trimmed();
            if (word.endsWith(QLatin1Char('.')))
                word.chop(1);
            QVERIFY2(!word.isEmpty(), qPrintable(where + config1));
            QVERIFY2(text(question.title).contains(word),
                     qPrintable(where + text(question.title) + " / " + word));
            QVERIFY2(text(question.message).contains(config1),
                     qPrintable(where + text(question.message) + " / " + config1));
            QVERIFY2(text(load).contains(config1), qPrintable(where + text(load)));
            for (const int button : {keep, load})
                QVERIFY2(text(question.message).contains(text(button)),
                         qPrintable(where + text(question.message) + " / " + text(button)));
        }
    }
};

QTEST_GUILESS_MAIN(TstShellTexts)
#include "tst_shelltexts.moc"
