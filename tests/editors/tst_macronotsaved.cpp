// The macro page when a macro file cannot be written (the file or the macro
// folder made read-only): every action of the page warns once (warning 57),
// leaves the files as they were and shows what they hold; once the files
// may be written again the same action goes through without a warning. Run
// as an ordinary user (root may write any file).
#include "MacroPageFixture.h"
#include "UnprivilegedRun.h"
#include "WarningType.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <sys/stat.h>

namespace {

// A macro with a setting of each kind, none of them the page's defaults.
const QJsonObject kStoredMacro{{"Name", "stored"},
                               {"RepeatTimes", 4},
                               {"MacroType", 4},
                               {"IgnoreDelayTime", 0},
                               {"MacroLength", 9},
                               {"Macro", QJsonArray{keyEvent('B', 0, 5), keyEvent('B', 1, 0),
                                                    keyEvent('C', 0, 7), keyEvent('C', 1, 0)}}};

// What the page shows of the macros.
struct PageView
{
    QStringList names;
    QString selected;
    QStringList rows;
    int repeat;
    bool ignoreDelays;
    bool whilePressed;
    bool untilPressedAgain;
    bool loopCount;

    bool operator==(const PageView& o) const
    {
        return names == o.names && selected == o.selected && rows == o.rows && repeat == o.repeat &&
               ignoreDelays == o.ignoreDelays && whilePressed == o.whilePressed &&
               untilPressedAgain == o.untilPressedAgain && loopCount == o.loopCount;
    }
};

PageView viewOf(const MacroPageFixture& f)
{
    return {f.macroNames(),
            f.page->currentMacroPath(),
            f.rowTexts(),
            f.child<QSpinBox>("RepeatTimesSpinBox")->value(),
            f.child<QCheckBox>("IgnoreEventWaiteTimeCheckBox")->isChecked(),
            f.child<QRadioButton>("PlayWhenItPressed_RadioButton")->isChecked(),
            f.child<QRadioButton>("PlayUntilPressAgain_RadioButton")->isChecked(),
            f.child<QRadioButton>("LoopCount_RadioButton")->isChecked()};
}

QByteArray describe(const PageView& v)
{
    return QStringLiteral("names %1, selected %2, rows %3, repeat %4, ignore %5, type %6%7%8")
        .arg(v.names.join('|'), v.selected, v.rows.join('|'))
        .arg(v.repeat)
        .arg(v.ignoreDelays)
        .arg(v.whilePressed)
        .arg(v.untilPressedAgain)
        .arg(v.loopCount)
        .toUtf8();
}

void clickAt(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 8));
}

void record(MacroPageFixture& f)
{
    f.click("StartRecordButton");
    f.advance(100);
    f.press(Keys::A);
    f.advance(40);
    f.release(Keys::A);
    f.click("StartRecordButton");
}

void removeAnEvent(MacroPageFixture& f)
{
    f.pressRow(f.eventList(), 2);
    f.click("ReduceEventButton");
}

void insertDelay(MacroPageFixture& f)
{
    f.pressRow(f.eventList(), 1);
    f.click("AddEventButton");
    clickAt(f.child<QRadioButton>("ChangeOrInsertDelayTimeRadioButton"));
    QTest::keyClicks(f.child<QLineEdit>("lineEdit"), "250");
    f.click("AddCertainButton");
}

void rename(MacroPageFixture& f)
{
    QListWidgetItem* item = f.macroList()->currentItem();
    QVERIFY(item);
    f.macroList()->editItem(item);
    auto* editor = f.macroList()->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("renamed"));
    QTest::keyClick(editor, Qt::Key_Return); // the delegate commits on its next turn
    QTRY_VERIFY(!f.macroList()->viewport()->findChild<QLineEdit*>());
}

struct PageAction
{
    const char* name;
    bool folderReadOnly; // else the macro file is read-only
    std::function<void(MacroPageFixture&)> run;
};

const std::vector<PageAction>& pageActions()
{
    static const std::vector<PageAction> actions{
        {"recording", false, record},
        {"removing an event", false, removeAnEvent},
        {"inserting a delay", false, insertDelay},
        {"repeat count", false,
         [](MacroPageFixture& f) { f.child<QSpinBox>("RepeatTimesSpinBox")->setValue(12); }},
        {"play mode", false,
         [](MacroPageFixture& f) {
             clickAt(f.child<QRadioButton>("PlayUntilPressAgain_RadioButton"));
         }},
        {"ignoring delays", false,
         [](MacroPageFixture& f) { clickAt(f.child<QCheckBox>("IgnoreEventWaiteTimeCheckBox")); }},
        {"rename", false, rename},
        {"create", true, [](MacroPageFixture& f) { f.click("CreateButton"); }},
        {"delete", true, [](MacroPageFixture& f) { f.click("DeleteButton"); }},
    };
    return actions;
}

// Every file of the folder, hidden ones too, with its bytes.
QMap<QString, QByteArray> folderContent(const QString& folder)
{
    QMap<QString, QByteArray> content;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        content.insert(name, MacroPageFixture::fileBytes(folder + QLatin1Char('/') + name));
    return content;
}

bool setMode(const QString& path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

int notSavedWarnings(const QSignalSpy& spy)
{
    int count = 0;
    for (const QList<QVariant>& emitted : spy)
        count += emitted.at(0).toInt() == Warning::MacroNotSaved ? 1 : 0;
    return count;
}

} // namespace

class TstMacroNotSaved : public QObject
{
    Q_OBJECT
private slots:
    void aWriteThatFailsIsWarnedOfAndUndone_data()
    {
        QTest::addColumn<int>("action");
        for (int i = 0; i < int(pageActions().size()); ++i)
            QTest::newRow(pageActions()[size_t(i)].name) << i;
    }
    void aWriteThatFailsIsWarnedOfAndUndone()
    {
        QZR07_RUN_UNPRIVILEGED();
        QFETCH(int, action);
        const PageAction& act = pageActions()[size_t(action)];
        MacroPageFixture f;
        MacroPageFixture::writeMacro(QStringLiteral("20250101000000000.json"), {{"Name", "other"}});
        const QString path =
            MacroPageFixture::writeMacro(QStringLiteral("20260101000000000.json"), kStoredMacro);
        f.page->slot_reLoadMacroNamelist();
        f.pressRow(f.macroList(), 1);
        QCOMPARE(f.page->currentMacroPath(), path);
        const PageView shown = viewOf(f);
        QCOMPARE(shown.names, (QStringList{"other", "stored"}));
        QCOMPARE(shown.rows.size(), 6);
        const QString folder = PlayerCustomDir();
        const QMap<QString, QByteArray> stored = folderContent(folder);

        const QString locked = act.folderReadOnly ? folder : path;
        QVERIFY(setMode(locked, act.folderReadOnly ? 0555 : 0444));
        act.run(f);
        QCoreApplication::processEvents(); // the warning comes after the action
        const QMap<QString, QByteArray> kept = folderContent(folder);
        const PageView afterFailure = viewOf(f);
        QVERIFY(setMode(locked, act.folderReadOnly ? 0755 : 0644));

        QCOMPARE(notSavedWarnings(*f.warnings), 1);
        QCOMPARE(f.warnings->size(), 1);
        QCOMPARE(kept, stored);
        QVERIFY2(afterFailure == shown, describe(afterFailure) + " against " + describe(shown));
        QVERIFY(!f.page->isRecording());

        // Writable again: the same action is stored and not warned of.
        f.warnings->clear();
        act.run(f);
        QCoreApplication::processEvents();
        QCOMPARE(f.warnings->size(), 0);
        QVERIFY(folderContent(folder) != stored);
        const PageView afterSuccess = viewOf(f);
        QVERIFY(!(afterSuccess == shown));
        if (!act.folderReadOnly) {
            // What the page shows is what the file now holds.
            f.page->slot_reLoadMacroNamelist();
            f.pressRow(f.macroList(), 1);
            const PageView reread = viewOf(f);
            QVERIFY2(reread == afterSuccess,
                     describe(reread) + " against " + describe(afterSuccess));
        }
    }

    // The window shows the warning in a modal dialog. The open name editor
    // loses the focus to it: the name the file holds stays the one shown, and
    // the warning comes once.
    void aModalWarningKeepsTheStoredName()
    {
        QZR07_RUN_UNPRIVILEGED();
        MacroPageFixture f;
        const QString path = f.selectNewMacro(kStoredMacro);
        QObject::connect(f.page.get(), &MacroEditWidget::sig_ShowWarningWidgetOnMacroEditWidget,
                         f.page.get(), [&f] {
                             QDialog dialog(f.page.get());
                             dialog.setModal(true);
                             QTimer::singleShot(50, &dialog, &QDialog::accept);
                             dialog.show();
                             dialog.activateWindow();
                             dialog.setFocus();
                             dialog.exec();
                         });
        const QByteArray stored = MacroPageFixture::fileBytes(path);
        QVERIFY(setMode(path, 0444));
        rename(f);
        QTRY_COMPARE(f.warnings->size(), 1);
        QTest::qWait(100);
        const QByteArray kept = MacroPageFixture::fileBytes(path);
        QVERIFY(setMode(path, 0644));
        QCOMPARE(f.warnings->size(), 1);
        QCOMPARE(kept, stored);
        QCOMPARE(f.macroNames(), QStringList{"stored"});
    }

    // A recording that reaches the byte limit of a read-only macro is warned
    // of as not saved, without the limit's warning after it.
    void aRecordingAtTheLimitNotSaved()
    {
        QZR07_RUN_UNPRIVILEGED();
        MacroPageFixture f;
        const QString path = f.selectNewMacro(kStoredMacro);
        const QByteArray stored = MacroPageFixture::fileBytes(path);
        QVERIFY(setMode(path, 0444));
        f.click("StartRecordButton");
        for (int i = 0; i < 400 && f.page->isRecording(); ++i) {
            f.advance(200);
            i % 2 == 0 ? f.press(Keys::A) : f.release(Keys::A);
        }
        QCoreApplication::processEvents();
        const QByteArray kept = MacroPageFixture::fileBytes(path);
        QVERIFY(setMode(path, 0644));
        QVERIFY(!f.page->isRecording());
        QCOMPARE(f.warnings->size(), 1);
        QCOMPARE(f.warnings->at(0).at(0).toInt(), int(Warning::MacroNotSaved));
        QCOMPARE(kept, stored);
        QCOMPARE(f.rowTexts().size(), 6);
    }
};

QTEST_MAIN(TstMacroNotSaved)
#include "tst_macronotsaved.moc"
