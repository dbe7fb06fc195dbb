// The report-descriptor parser on descriptors of our own, written item by
// item from the HID standard's encoding (prefix byte: tag << 4 | type << 2 |
// data size; main items 8 input, 9 output, a collection, b feature, c end
// collection; global items 0 usage page, 7 report size, 8 report id, 9 report
// count, a push, b pop; local item 0 usage).
#include "CollectionSummary.h"
#include "HidReportDescriptor.h"

#include <QtTest>

namespace {
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A pointer collection: five buttons, a 3-bit pad, X and Y of 16 bits and
// a wheel byte (6 bytes), with the given report id item (or none).
QByteArray pointer(const char* reportIdItem)
{
    return hex("05 01 09 02 a1 01") + hex(reportIdItem) +
           hex("09 01 a1 00"                   // usage pointer, physical collection
               "05 09 19 01 29 05 15 00 25 01" // buttons 1..5, 0..1
               "95 05 75 01 81 02"             // 5 x 1 bit, input
               "95 01 75 03 81 01"             // 1 x 3 bits, input (constant)
               "05 01 09 30 09 31"             // X, Y
               "16 01 80 26 ff 7f"             // -32767..32767
               "75 10 95 02 81 06"             // 2 x 16 bits, input (relative)
               "09 38 15 81 25 7f"             // wheel, -127..127
               "75 08 95 01 81 06"             // 1 x 8 bits, input (relative)
               "c0 c0");
}

// The vendor collection of a KX860-family mouse: 31 bytes in and 31 out.
QByteArray vendor(const char* reportIdItem)
{
    return hex("06 00 ff 09 0e a1 01") + hex(reportIdItem) +
           hex("09 01 15 00 26 ff 00 75 08 95 1f 81 02" // 31 x 8 bits, input
               "09 02 95 1f 91 02"                      // 31 x 8 bits, output
               "c0");
}
} // namespace

class TstReportDescriptor : public QObject
{
    Q_OBJECT
private slots:
    void eachTopLevelCollectionIsOneEntry_data()
    {
        QTest::addColumn<QByteArray>("descriptor");
        QTest::addColumn<QStringList>("collections");
        QTest::newRow("boot mouse, unnumbered")
            << hex("05 01 09 02 a1 01 09 01 a1 00 05 09 19 01 29 03 15 00 25 01"
                   "95 03 75 01 81 02 95 01 75 05 81 01"
                   "05 01 09 30 09 31 15 81 25 7f 75 08 95 02 81 06 c0 c0")
            << QStringList{"0001:0002 in 4 [0] out 0 [] feature 0 []"};
        QTest::newRow("mouse: vendor beside pointer, numbered")
            << pointer("85 01") + vendor("85 ba")
            << QStringList{"0001:0002 in 7 [1] out 0 [] feature 0 []",
                           "ff00:000e in 32 [ba] out 32 [ba] feature 0 []"};
        QTest::newRow("mouse: vendor beside pointer, unnumbered")
            << pointer("") + vendor("")
            << QStringList{"0001:0002 in 7 [0] out 0 [] feature 0 []",
                           "ff00:000e in 32 [0] out 32 [0] feature 0 []"};
        QTest::newRow("vendor collection first")
            << vendor("85 ba") + pointer("85 01")
            << QStringList{"ff00:000e in 32 [ba] out 32 [ba] feature 0 []",
                           "0001:0002 in 7 [1] out 0 [] feature 0 []"};
        QTest::newRow("keyboard, consumer and vendor features in one interface")
            << hex("05 01 09 06 a1 01 85 02 05 07 19 e0 29 e7 15 00 25 01 75 01 95 08 81 02"
                   "95 06 75 08 26 ff 00 19 00 2a ff 00 81 00" // 6 key bytes, input
                   "05 08 19 01 29 05 95 05 75 01 91 02"       // 5 LEDs, output
                   "95 01 75 03 91 01 c0"                      // pad, output
                   "05 0c 09 01 a1 01 85 03 15 00 26 ff 03 19 00 2a ff 03"
                   "75 10 95 01 81 00 c0"                               // one 16-bit usage
                   "06 00 ff 09 01 a1 01 85 05 09 01 75 08 95 05 b1 02" // feature id 5: 5 bytes
                   "85 06 09 01 96 07 04 b1 02 c0")                     // feature id 6: 1031 bytes
            << QStringList{"0001:0006 in 8 [2] out 2 [2] feature 0 []",
                           "000c:0001 in 3 [3] out 0 [] feature 0 []",
                           "ff00:0001 in 0 [] out 0 [] feature 1032 [5 6]"};
        QTest::newRow("two input items of one id add up")
            << hex("06 00 ff 09 0e a1 01 85 ba 75 08 95 01 81 02 95 1e 81 02 c0")
            << QStringList{"ff00:000e in 32 [ba] out 0 [] feature 0 []"};
        QTest::newRow("push and pop keep the report size")
            << hex("06 00 ff 09 0e a1 01 75 08 a4 75 01 95 08 81 02 b4 95 1f 91 02 c0")
            << QStringList{"ff00:000e in 2 [0] out 32 [0] feature 0 []"};
        QTest::newRow("long item is skipped")
            << hex("06 00 ff 09 0e a1 01 fe 03 00 aa bb cc 75 08 95 1f 81 02 c0")
            << QStringList{"ff00:000e in 32 [0] out 0 [] feature 0 []"};
        QTest::newRow("four-byte usage names its own page")
            << hex("05 01 0b 0e 00 00 ff a1 01 75 08 95 1f 81 02 c0")
            << QStringList{"ff00:000e in 32 [0] out 0 [] feature 0 []"};
        QTest::newRow("nested application collections make one")
            << hex("06 00 ff 09 0e a1 01 09 01 a1 01 75 08 95 04 81 02 c0 95 1f 91 02 c0")
            << QStringList{"ff00:000e in 5 [0] out 32 [0] feature 0 []"};
        QTest::newRow("end without collection, then a collection")
            << hex("c0 06 00 ff 09 0e a1 01 75 08 95 1f 81 02 c0")
            << QStringList{"ff00:000e in 32 [0] out 0 [] feature 0 []"};
        QTest::newRow("input outside any collection counts nowhere")
            << hex("75 08 95 04 81 02 06 00 ff 09 0e a1 01 95 1f 91 02 c0")
            << QStringList{"ff00:000e in 0 [] out 32 [0] feature 0 []"};
        QTest::newRow("collection never closed")
            << hex("06 00 ff 09 0e a1 01 75 08 95 1f 81 02") << QStringList{};
        QTest::newRow("item cut short at the end")
            << vendor("85 ba") + hex("06 00")
            << QStringList{"ff00:000e in 32 [ba] out 32 [ba] feature 0 []"};
        QTest::newRow("long item longer than the rest") << hex("fe ff 00") << QStringList{};
    }
    void eachTopLevelCollectionIsOneEntry()
    {
        QFETCH(QByteArray, descriptor);
        QFETCH(QStringList, collections);
        QCOMPARE(summary(HidReportDescriptor::topLevelCollections(descriptor)), collections);
    }
};

QTEST_GUILESS_MAIN(TstReportDescriptor)
#include "tst_reportdescriptor.moc"
