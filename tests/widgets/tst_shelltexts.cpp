// Every text the shell's dialogs read has its wording in every language of
// the shipped translation file.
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

} // namespace

class TstShellTexts : public QObject
{
    Q_OBJECT
private slots:
    void everyTextInEveryLanguage()
    {
        QFile built(QStringLiteral(QZR07_TRANSLATE_JSON));
        QVERIFY(built.open(QIODevice::ReadOnly));
        const QJsonArray rows = QJsonDocument::fromJson(built.readAll()).array();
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
};

QTEST_GUILESS_MAIN(TstShellTexts)
#include "tst_shelltexts.moc"
