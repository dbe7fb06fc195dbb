// The window test harness itself: the dialog driver inside nested exec
// loops, the captured desktop services, the recorded exit and the texts.
#include "DialogDriver.h"
#include "ExitRecorder.h"
#include "TestAppDir.h"
#include "TranslateArray.h"
#include "TranslationFixture.h"
#include "UrlCapture.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// A small dialog with a label and two buttons; "Nested" runs a second one
// of its kind modally from its click, as the window does with warnings.
class ProbeDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int level READ level)
public:
    // The level goes into the label, the tooltip and the property, so level 2 reads "level 2" and
    // "tip 2" and a test can tell which instance a step reached.
    explicit ProbeDialog(int level, QWidget* parent = nullptr) : QDialog(parent), m_level(level)
    {
        // Outer and inner dialogs share this name, so a step naming "ProbeDialog" fits either and
        // only the level separates them.
        setObjectName(QStringLiteral("ProbeDialog"));
        auto* label = new QLabel(QStringLiteral("level %1").arg(level), this);
        label->setObjectName(QStringLiteral("Label"));
        label->setToolTip(QStringLiteral("tip %1").arg(level));
        auto* close = new QPushButton(QStringLiteral("Close"), this);
        close->setObjectName(QStringLiteral("CloseButton"));
        connect(close, &QPushButton::clicked, this, &QDialog::accept);
        auto* nested = new QPushButton(QStringLiteral("Nested"), this);
        nested->setObjectName(QStringLiteral("NestedButton"));
        connect(nested, &QPushButton::clicked, this, [this] {
            // The inner dialog lives on the stack and exec() blocks, so this click handler does
            // not return until the inner dialog closes, and the inner dialog is destroyed right
            // after.
            ProbeDialog inner(m_level + 1, this);
            innerResult = inner.exec();
        });
        auto* hidden = new QPushButton(QStringLiteral("Hidden"), this);
        hidden->setObjectName(QStringLiteral("HiddenButton"));
        // An explicit hide() keeps the button hidden when the dialog is shown; it can still be
        // found as a child, unlike a button that does not exist.
        hidden->hide();
    }
    int level() const { return m_level; }
    // -1 is neither Rejected (0) nor Accepted (1), so it means no nested dialog has finished.
    int innerResult = -1;

private:
    int m_level;
};

} // namespace

class TstWindowHarness : public QObject
{
    Q_OBJECT
private slots:
    void textsReadTheirNumber()
    {
        TestAppDir app;
        // Taken before the fixture exists, to compare with the global once the fixture's scope has
        // ended.
        const QJsonArray before = TranslateArray;
        {
            TranslationFixture texts(400);
            QCOMPARE(translatedText(116), QStringLiteral("T116"));
            QCOMPARE(translatedText(399), QStringLiteral("T399"));
            // 400 texts cover indexes 0 to 399, so the first index past them reads as empty.
            QCOMPARE(translatedText(400), QString());
            texts.setText(500, QStringLiteral("long"));
            QCOMPARE(translatedText(500), QStringLiteral("long"));
            // Setting 500 also fills the gap before it: 450 now has its numbered text, though 400
            // was empty a moment ago.
            QCOMPARE(translatedText(450), QStringLiteral("T450"));
        }
        QCOMPARE(TranslateArray, before);
    }

    void driverClicksInsideNestedLoops()
    {
        DialogDriver driver;
        // The steps are queued before exec(), which blocks this function; without both Close steps
        // the two loops would not end.
        driver.click("ProbeDialog", QStringLiteral("NestedButton"))
            .click("ProbeDialog", QStringLiteral("CloseButton"))
            .click("ProbeDialog", QStringLiteral("CloseButton"));
        ProbeDialog outer(1);
        QCOMPARE(outer.exec(), int(QDialog::Accepted));
        QCOMPARE(outer.innerResult, int(QDialog::Accepted));
        QVERIFY(driver.done());
        QVERIFY2(driver.errors().isEmpty(), qPrintable(driver.errors().join("; ")));

        // Steps act on the newest dialog: outer, inner, then outer again.
        QCOMPARE(driver.acted().size(), 3);
        QCOMPARE(driver.acted().at(0).property("level").toInt(), 1);
        // The inner dialog is already destroyed here, so the record has to hold its own copy of
        // the values.
        QCOMPARE(driver.acted().at(1).property("level").toInt(), 2);
        QCOMPARE(driver.acted().at(2).property("level").toInt(), 1);
        QCOMPARE(driver.acted().at(1).text("Label"), QStringLiteral("level 2"));
        QCOMPARE(driver.acted().at(1).toolTip("Label"), QStringLiteral("tip 2"));
        QVERIFY(!driver.acted().at(1).shown("HiddenButton"));
        QCOMPARE(driver.acted().at(1).className, QStringLiteral("ProbeDialog"));

        // Each appearance is seen once.
        QCOMPARE(driver.seen().size(), 2);
    }

    void hiddenButtonIsAnErrorAndNotClicked()
    {
        DialogDriver driver;
        // The first two steps must each record an error and let the queue move on, because only
        // the last one ends exec().
        driver.click("ProbeDialog", QStringLiteral("HiddenButton"))
            .click("ProbeDialog", QStringLiteral("NoSuchButton"))
            .click("ProbeDialog", QStringLiteral("CloseButton"));
        ProbeDialog dialog(1);
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(driver.errors().size(), 2);
    }

    void expectRecordsAModelessDialog()
    {
        DialogDriver driver;
        driver.expect("ProbeDialog");
        ProbeDialog dialog(7);
        dialog.show();
        // show() returns at once, so this wait has to let events run for the step to be handled.
        QVERIFY(driver.waitUntilDone(2000));
        QVERIFY(dialog.isVisible());
        QCOMPARE(driver.acted().at(0).property("level").toInt(), 7);
        // Compares the whole list, so a dialog left visible by another test would fail here.
        QCOMPARE(DialogDriver::visibleDialogs(), QList<QDialog*>{&dialog});
    }

    void openUrlIsCaptured()
    {
        UrlCapture capture;
        QVERIFY(QDesktopServices::openUrl(QUrl(QStringLiteral("https://example.com/a"))));
        QVERIFY(QDesktopServices::openUrl(QUrl(QStringLiteral("file:///tmp/x"))));
        QCOMPARE(capture.urls().size(), 2);
        QCOMPARE(capture.urls().at(0), QUrl(QStringLiteral("https://example.com/a")));
        QCOMPARE(capture.urls().at(1).scheme(), QStringLiteral("file"));
    }

    void exitIsRecorded()
    {
        {
            ExitRecorder recorder;
            exitProcess(0);
            // Reached only because the recorded exit returns to its caller.
            exitProcess(3);
            // The extra parentheses keep the macro from splitting its arguments at the comma
            // inside the braces.
            QCOMPARE(recorder.codes(), (QList<int>{0, 3}));
        }
        // Outside a recorder the real exit is back; nested recorders restore
        // the outer one.
        ExitRecorder outer;
        {
            ExitRecorder inner;
            exitProcess(1);
            QCOMPARE(inner.codes(), QList<int>{1});
        }
        exitProcess(2);
        // Code 1 stayed with the inner recorder, so the outer one holds just 2.
        QCOMPARE(outer.codes(), QList<int>{2});
    }
};

QTEST_MAIN(TstWindowHarness)
#include "tst_windowharness.moc"
