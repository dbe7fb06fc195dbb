// Every text the account dialog, the cloud page and the support page read
// has its wording in every language of the shipped translation file.
#include "AccountInputChecks.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

class TstOnlineTexts : public QObject
{
    Q_OBJECT
private slots:
    void everyTextInEveryLanguage()
    {
        using namespace AccountInputChecks;
        const QList<int> numbers{// cloud page
                                 97, 98, 99, 100, 101, 102, 103, 104, 226, 227, 228, 230, 231, 350,
                                 // support page
                                 192, 203, 204, 205, 206, 207, 208,
                                 // account dialog
                                 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 255, 256, 257,
                                 258, 259, 260, 261, 282, 283, 284,
                                 // the input checks
                                 kPasswordsDiffer, kPasswordTooShort, kPasswordTooLong, kFieldEmpty,
                                 kNickNameTooLong, kNickNameNeeded, kEmailNeeded, kPasswordNeeded,
                                 kPasswordAgainNeeded};
        QFile built(QStringLiteral(QZR07_TRANSLATE_JSON));
        QVERIFY(built.open(QIODevice::ReadOnly));
        const QJsonArray rows = QJsonDocument::fromJson(built.readAll()).array();
        QCOMPARE(rows.size(), 12);
        for (int r = 0; r < rows.size(); ++r) {
            const QJsonArray row = rows.at(r).toArray();
            for (const int n : numbers)
                QVERIFY2(!row.at(n).toString().trimmed().isEmpty(),
                         qPrintable(QStringLiteral("row %1, text %2").arg(r).arg(n)));
        }
    }
};

QTEST_GUILESS_MAIN(TstOnlineTexts)
#include "tst_onlinetexts.moc"
