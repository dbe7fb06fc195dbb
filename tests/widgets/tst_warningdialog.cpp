/*
 * Checks a warning dialog against the table that describes its warnings, and against literal
 * numbers and texts where one case has to be pinned. The helpers at the top turn a table row into
 * what should show and which signal should fire, so rows() and buttons() follow the table when it
 * changes. Tests that answer a warning build the fixture, prepare the dialog, attach spies and
 * queue the user's actions before exec(), because exec() blocks until the dialog closes. Spies,
 * usage events, opened addresses and the stored reminder are then compared. Tests of mere
 * appearance take a snapshot instead.
 */
#include "AnalyticsEventNames.h"
#include "DialogDriver.h"
#include "NoLongerRemind.h"
#include "ServiceAddresses.h"
#include "SettingsFilePaths.h"
#include "WarningDialogFixture.h"
#include "WarningTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

namespace {

// t() turns this number into an empty string, so a row without a title or message compares equal
// to an empty label.
constexpr int N = Warning::kNoText; // no text
// wakeUpLink_data() lists this id among those without the wake-up link. rows() needs such an id,
// since it expects the link hidden for every type, 32 included.
constexpr ushort kWiredPid = 0x4130;
// For this id warning 32 shows the wake-up link, which wakeUpLinkTurnsTheWarningInto33() has to
// click.
constexpr ushort kReceiverPid = 0x1804;

using Warning::FollowUp;
using Warning::Layout;

// The signal each follow-up fires once its button closed the dialog (none:
// the dialog does it itself, or nothing follows).
const char* signalOf(FollowUp followUp)
{
    // There is no default label, so a compiler that checks enum switches can point at a follow-up
    // added later without a signal name here.
    switch (followUp) {
    case FollowUp::ResetMouseToOriginal:
        return "sig_ResetMouseToOriginal";
    case FollowUp::ChangeConfigBeforeUpload:
        return "sig_ChangeConfiFileBeforeStartToUploadFile";
    case FollowUp::QuitUser:
        return "sig_QuitUser";
    case FollowUp::StartDownload:
        return "sig_StarToDownloadFile";
    case FollowUp::UpdateButtonEnable:
        return "sig_UpdateButtonEnable";
    case FollowUp::OpenMouseAgain:
        return "sig_OpenMouseAgain";
    case FollowUp::ExitSoftware:
        return "sig_exitSoftware";
    case FollowUp::ShowLocalUpdate:
        return "sig_ShowUpdateWidget";
    case FollowUp::GetMouseProfileAgain:
        return "sig_GetMouseProfileAgain";
    case FollowUp::GoToMatchCodePage:
        return "sig_GoToMatchCodePage";
    case FollowUp::DownloadAndUpdateFirmwareNow:
        return "sig_DownloadAndUpdateFirmwareNow";
    case FollowUp::GoToSupportWidget:
        return "sig_GoToSupportWidget";
    case FollowUp::SaveProfileToConfig1:
        return "sig_SaveCurrentProfileFileToConfig1";
    case FollowUp::RecoverConfig1:
        return "sig_ConfigRevcover";
    case FollowUp::UpdateFirmwareNow:
        return "sig_UpdateFirmwareNow";
    case FollowUp::UpdateFirmwareNowVortane:
        return "sig_UpdateFirmwareNow_Vortane";
    case FollowUp::RestartSoftware:
        return "sig_RestartSoftware";
    case FollowUp::None:
    case FollowUp::Remind: // the box's answer, stored by the dialog
    case FollowUp::RemindThenOpenDownload:
        break;
    }
    // An empty string rather than a null pointer: expectedFired() reads the first character
    // without testing the pointer.
    return "";
}

// Which buttons a kind of row shows.
bool showsOk(Layout layout)
{
    // SupportOnly is left out because its one button is SupportButton, and Busy because it shows a
    // different panel.
    return layout == Layout::TwoButtons || layout == Layout::OneButton ||
           layout == Layout::FirmwareNotice;
}

bool showsCancel(Layout layout)
{
    // The row that entry() gives for an unknown type is a TwoButtons row too, so such a warning is
    // expected to show Cancel as well.
    return layout == Layout::TwoButtons;
}

// Every row of the table that is a notice or a question (the busy forms
// have tests of their own), and types without a row: those get an empty
// warning with both buttons, doing nothing.
QList<int> noticeTypes()
{
    QList<int> types;
    for (int type = 0; type < Warning::kCount; ++type) {
        // A busy row hides WarningWidget, so the checks in rows() and buttons() would fail on it.
        if (Warning::entry(type).layout != Layout::Busy)
            types << type;
    }
    // The three extra numbers lie just below the table, just past its last row and far beyond it.
    // everyTypeHasItsRowInOrder() pins the row that entry() returns for them.
    return types << -1 << Warning::kCount << 1000;
}

// The fixture's lookup is a static call, so data functions such as busyForms_data() can use this
// although they create no fixture.
QString t(int number)
{
    return number == N ? QString() : TranslationFixture::text(number);
}

// Builds the form that firedFollowUps() reports, the signal's name followed by x and its count:
// QuitUser gives "sig_QuitUserx1". A follow-up without a signal gives an empty list, which demands
// that nothing fired at all.
QStringList expectedFired(FollowUp followUp)
{
    const char* signal = signalOf(followUp);
    return *signal ? QStringList{QStringLiteral("%1x1").arg(QLatin1String(signal))} : QStringList();
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test of its
// own: it fills the table first, and the slot without the suffix then runs once per row.
class TstWarningDialog : public QObject
{
    Q_OBJECT
private slots:
    void everyTypeHasItsRowInOrder()
    {
        // The other tests take their expected values from entry(type). If a row carried another
        // number than the one asked for, they would compare the dialog with the wrong warning.
        for (int type = 0; type < Warning::kCount; ++type)
            QCOMPARE(Warning::entry(type).type, type);
        // The elements of a braced list in a range-for must share one type, hence the cast of
        // kCount.
        for (const int type : {-1, int(Warning::kCount), 1000}) {
            const Warning::Entry& row = Warning::entry(type);
            // An unknown number yields a row without title or message, with the default captions
            // and without follow-ups, so the dialog can still be closed by either button.
            QCOMPARE(row.layout, Layout::TwoButtons);
            QCOMPARE(row.title, N);
            QCOMPARE(row.message, N);
            QCOMPARE(row.okText, Warning::kDefaultOkText);
            QCOMPARE(row.cancelText, Warning::kDefaultCancelText);
            QCOMPARE(row.ok, FollowUp::None);
            QCOMPARE(row.cancel, FollowUp::None);
        }
    }

    // The eighteen follow-ups and the download's Cancel.
    void allNineteenSignals()
    {
        // signalOf() names seventeen signals, and the usage event and the download's Cancel bring
        // the number to nineteen. The count matters because an empty firedFollowUps() proves
        // something only about signals that are being spied on.
        WarningDialog dialog;
        QCOMPARE(SignalSpies(&dialog).size(), 19);
    }

    void rows_data()
    {
        QTest::addColumn<int>("type");
        // newRow() copies the name, so the temporary behind qPrintable() need not outlive the
        // statement.
        for (const int type : noticeTypes())
            QTest::newRow(qPrintable(QStringLiteral("type %1").arg(type))) << type;
    }

    // Each kind of row as the user sees it: its texts and tool tips, which
    // buttons show and where.
    void rows()
    {
        QFETCH(int, type);
        const Warning::Entry& row = Warning::entry(type);
        // Declared before the dialog, because the dialog takes the fixture's window as its parent.
        // Locals are destroyed in reverse order, so the dialog goes first and the window never
        // tries to delete an object on the stack.
        WarningDialogFixture f;
        // With the file absent, the service-not-set-up warning shows a text with the file's path
        // instead of its row's message, as serviceNotSetUpSaysWhy() checks, and the message
        // comparison below would fail for that type.
        f.app.writeFile("ServiceAddresses.ini", "[Service]\n"); // there, naming nothing
        WarningDialog dialog(&f.window);
        dialog.SetPid(kWiredPid);
        dialog.setWarningType(type);
        dialog.show();
        const DialogSnapshot shot = DialogDriver::snapshot(&dialog);

        // The dialog keeps the number as it was given: -1 stays -1 and is not replaced by the
        // number of some valid row.
        QCOMPARE(shot.property("warningType").toInt(), type);
        // Of these three panels a notice may show only the first. busyForms() checks the opposite
        // case.
        QVERIFY(shot.shown("WarningWidget"));
        QVERIFY(!shot.shown("UpdateWidget"));
        QVERIFY(!shot.shown("BattaryWidget"));
        QCOMPARE(shot.shown("Title_Label"), row.layout != Layout::FirmwareNotice);
        // Text and tool tip are compared even when the title is hidden, as it is for a firmware
        // notice.
        QCOMPARE(shot.text("Title_Label"), t(row.title));
        QCOMPARE(shot.toolTip("Title_Label"), t(row.title));
        QCOMPARE(shot.text("WarningTextEdit"), t(row.message));
        QCOMPARE(shot.shown("NoLongerRemindCheckBox"), row.remindBox);
        QVERIFY(!shot.shown("WakeUpMouseFailePushButton"));
        QCOMPARE(shot.shown("SupportButton"), row.layout == Layout::SupportOnly);
        QCOMPARE(shot.shown("CloseNoticeButton"), row.closeMark);

        QCOMPARE(shot.shown("OkButton"), showsOk(row.layout));
        QCOMPARE(shot.shown("Cancle_Button"), showsCancel(row.layout));
        if (showsOk(row.layout)) {
            // The full caption is expected on the button, so this relies on the fixture's texts
            // being short enough not to be cut. longButtonTextIsElided() covers a caption that is
            // too long.
            QCOMPARE(shot.text("OkButton"), t(row.okText));
            QCOMPARE(shot.toolTip("OkButton"), t(row.okText));
        }
        if (showsCancel(row.layout)) {
            QCOMPARE(shot.text("Cancle_Button"), t(row.cancelText));
            QCOMPARE(shot.toolTip("Cancle_Button"), t(row.cancelText));
            // A question whose buttons name its two choices in full has
            // them share the panel's width.
            const bool wide = row.wideButtons;
            // Both arrangements are symmetric in the 330-pixel panel. The wide pair covers 20 to
            // 160 and 170 to 310, leaving 20 pixels on each side; the normal pair covers 68 to 148
            // and 182 to 262, leaving 68 on each side.
            QCOMPARE(shot.widgets["Cancle_Button"].geometry,
                     wide ? QRect(20, 135, 140, 24) : QRect(68, 135, 80, 24));
            QCOMPARE(shot.widgets["OkButton"].geometry,
                     wide ? QRect(170, 135, 140, 24) : QRect(182, 135, 80, 24));
        }

        // This form has no title, so its text starts at y = 30 and ends at 200, and the button
        // follows at 215 in a panel 250 pixels high. The text is inset by 25 pixels on both sides:
        // 25 + 280 + 25 = 330.
        if (row.layout == Layout::FirmwareNotice) {
            QCOMPARE(shot.widgets["WarningWidget"].geometry, QRect(320, 185, 330, 250));
            QCOMPARE(shot.widgets["WarningTextEdit"].geometry, QRect(25, 30, 280, 170));
            QCOMPARE(shot.widgets["OkButton"].geometry.topLeft(), QPoint(125, 215));
            // The alignment belongs to the text's first block, so it is read from the live
            // document rather than from the snapshot.
            auto* edit = dialog.findChild<QTextEdit*>(QStringLiteral("WarningTextEdit"));
            QVERIFY(!(edit->document()->begin().blockFormat().alignment() & Qt::AlignHCenter));
        } else {
            // The other notices share one panel place and size. A lone button starts at x = 125,
            // which centres a button of 80 pixels: 125 + 80 + 125 = 330.
            QCOMPARE(shot.widgets["WarningWidget"].geometry, QRect(314, 229, 330, 179));
            if (row.layout == Layout::OneButton)
                QCOMPARE(shot.widgets["OkButton"].geometry.topLeft(), QPoint(125, 135));
        }
        if (row.layout == Layout::SupportOnly) {
            QCOMPARE(shot.widgets["SupportButton"].geometry.topLeft(), QPoint(125, 135));
            QCOMPARE(shot.text("SupportButton"), t(207));
        }
    }

    // OK and Cancel close the dialog; then only their follow-up fires, once,
    // and the usage event names the button and the title.
    void buttons_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("ok");
        // A type contributes one row for each button it shows. SupportOnly types contribute none,
        // and siteButton() tests theirs; a type without a table row contributes two, both expected
        // to fire nothing.
        for (const int type : noticeTypes()) {
            const QString name = QStringLiteral("type %1 ").arg(type);
            if (showsOk(Warning::entry(type).layout))
                QTest::newRow(qPrintable(name + "OK")) << type << true;
            if (showsCancel(Warning::entry(type).layout))
                QTest::newRow(qPrintable(name + "Cancel")) << type << false;
        }
    }
    void buttons()
    {
        QFETCH(int, type);
        QFETCH(bool, ok);
        const Warning::Entry& row = Warning::entry(type);
        WarningDialogFixture f;
        // No download address is set in this test, so a row that opens the download page falls
        // back to one built from Site. Without this entry nothing would open and the address count
        // below would be wrong.
        f.app.writeFile("ServiceAddresses.ini", "[Service]\nSite=https://www.example.test\n");
        WarningDialog dialog(&f.window);
        dialog.SetPid(kWiredPid);
        dialog.SetMouseType(11);
        dialog.setWarningType(type);
        // Attached after the type is set, so what is counted comes from showing and answering the
        // dialog and not from preparing it.
        SignalSpies spies(&dialog);
        DialogDriver driver;
        // The click is queued now and carried out while exec() runs its event loop.
        driver.click("WarningDialog",
                     ok ? QStringLiteral("OkButton") : QStringLiteral("Cancle_Button"));
        dialog.exec();
        // Shows that the click really took place. For a row without a follow-up, the check for
        // fired signals would also pass if no button had been pressed.
        QVERIFY(driver.done());
        QVERIFY(driver.errors().isEmpty());
        QVERIFY(!dialog.isVisible());

        QCOMPARE(spies.firedFollowUps(), expectedFired(ok ? row.ok : row.cancel));
        QSignalSpy& event = spies["sig_SendUIEventMessageToGA"];
        QCOMPARE(event.count(), 1);
        // A firmware notice hides its title, and its usage event carries the page name alone.
        const QString title = row.layout == Layout::FirmwareNotice ? QString() : t(row.title);
        QCOMPARE(event.at(0).at(0).toString(), GA_UI_EVENT);
        QCOMPARE(event.at(0).at(1).toString(), t(ok ? row.okText : row.cancelText) + GA_BUTTON);
        QCOMPARE(event.at(0).at(2).toString(), GA_PAGE_WARNING + title);
        QCOMPARE(event.at(0).at(3).toString(), QString::fromUtf8("提示"));

        // Runs only for rows that fire this signal. The 11 is the mouse type set above, so this
        // also shows that the dialog passes it on.
        if (QSignalSpy& update = spies["sig_ShowUpdateWidget"]; !update.isEmpty())
            QCOMPARE(update.at(0), (QVariantList{false, true, 11, false}));
        if (QSignalSpy& recover = spies["sig_ConfigRevcover"]; !recover.isEmpty())
            QCOMPARE(recover.at(0), QVariantList{1});
        // Only the new-software warnings open a page, and only on OK.
        const bool opensPage = ok && row.ok == FollowUp::RemindThenOpenDownload;
        // A list with one entry also rules out that the page was opened twice.
        QCOMPARE(f.urls.urls().size(), opensPage ? 1 : 0);
        // No row ticks the reminder box here, so the settings file must not even be created,
        // neither by OK nor by Cancel.
        QVERIFY(!QFile::exists(noLongerRemindIniPath()));
    }

    void messageDependsOnTheMouse_data()
    {
        QTest::addColumn<int>("mouseType");
        QTest::addColumn<int>("message");
        // Mouse types 4, 6 and 18 get text 68. Type 11 and 0, where no mouse is open, stand for
        // the rest and get 346.
        QTest::newRow("type 4") << 4 << 68;
        QTest::newRow("type 6") << 6 << 68;
        QTest::newRow("type 18") << 18 << 68;
        QTest::newRow("type 11") << 11 << 346;
        QTest::newRow("none open") << 0 << 346;
    }
    void messageDependsOnTheMouse()
    {
        QFETCH(int, mouseType);
        QFETCH(int, message);
        WarningDialogFixture f;
        WarningDialog dialog(&f.window);
        // Set before the warning type, so that the mouse is already known when the message is
        // chosen.
        dialog.SetMouseType(mouseType);
        dialog.setWarningType(Warning::MacroListWritten);
        QCOMPARE(DialogDriver::snapshot(&dialog).text("WarningTextEdit"), t(message));
    }

    void busyForms_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wraps");
        QTest::addColumn<bool>("cancel");
        // Type 12 is the one form with a button, and its text stays on one line; type 13 wraps;
        // type 42 shows no text at all.
        QTest::newRow("12") << 12 << t(280) << false << true;
        QTest::newRow("13") << 13 << t(281) << true << false;
        QTest::newRow("42") << 42 << QString() << false << false;
    }
    // No buttons but the download's Cancel: only the window's close
    // connections end them.
    void busyForms()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(bool, wraps);
        QFETCH(bool, cancel);
        // A busy type may arrive through either setter, and both must lead to the same form. The
        // fixture and the dialog are made anew for each pass, so the second cannot inherit
        // anything from the first.
        for (const bool throughWarningType : {false, true}) {
            WarningDialogFixture f;
            WarningDialog dialog(&f.window);
            if (throughWarningType)
                dialog.setWarningType(type);
            else
                dialog.setUpdatingType(type);
            dialog.show();
            const DialogSnapshot shot = DialogDriver::snapshot(&dialog);
            QVERIFY(!shot.shown("WarningWidget"));
            QVERIFY(shot.shown("UpdateWidget"));
            QCOMPARE(shot.widgets["UpdateWidget"].geometry.topLeft(), QPoint(255, 229));
            QCOMPARE(shot.text("updatingLabel"), text);
            QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("updatingLabel"))->wordWrap(), wraps);
            // Looks at every button in the dialog, check boxes and the buttons of hidden panels
            // included, so one left visible by mistake is found without being listed here. When
            // the form has no Cancel, every button must be hidden.
            for (auto* button : dialog.findChildren<QAbstractButton*>())
                QVERIFY2(button->isVisibleTo(&dialog) ==
                             (cancel && button->objectName() == "BusyCancelButton"),
                         qPrintable(button->objectName()));
            if (cancel)
                QCOMPARE(shot.text("BusyCancelButton"), t(117));

            DialogDriver driver;
            // Closes the dialog as the window would, from inside its event loop. No button was
            // pressed, so neither a follow-up nor a usage event may appear.
            driver.act("WarningDialog", [](QDialog* d) { d->close(); });
            SignalSpies spies(&dialog);
            dialog.exec();
            QVERIFY(spies.firedFollowUps().isEmpty());
            QCOMPARE(spies["sig_SendUIEventMessageToGA"].count(), 0);
        }
    }

    // The download's Cancel closes the busy form and then asks for the stop.
    void theDownloadsCancelStopsIt()
    {
        WarningDialogFixture f;
        WarningDialog dialog(&f.window);
        dialog.setUpdatingType(Warning::DownloadRunning);
        // Recorded at the moment the signal arrives. Once exec() has returned the dialog is hidden
        // in either case, and the order could no longer be told.
        bool closedFirst = false;
        connect(&dialog, &WarningDialog::sig_CancelBusyWork, this,
                [&] { closedFirst = !dialog.isVisible(); });
        QSignalSpy cancelled(&dialog, &WarningDialog::sig_CancelBusyWork);
        DialogDriver driver;
        driver.act("WarningDialog", [](QDialog* d) {
            d->findChild<QPushButton*>(QStringLiteral("BusyCancelButton"))->click();
        });
        // Cancelling the download ends exec() as rejected, so a caller that looks at the result
        // does not take it for a finished one.
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QCOMPARE(cancelled.count(), 1);
        QVERIFY(closedFirst);
    }

    // The firmware transfer's text wraps; it is never cut to one line, so
    // the request to keep the mouse plugged in stays readable.
    void transferTextWrapsWhole()
    {
        WarningDialogFixture f;
        const QString longText = QStringLiteral(
            "Updating the firmware. Do not unplug the mouse or close the program until it ends.");
        // The text is replaced before the type is set, because setting the type is what puts it
        // into the label.
        f.texts.setText(281, longText);
        WarningDialog dialog(&f.window);
        dialog.setUpdatingType(Warning::FirmwareTransferRunning);
        QCOMPARE(DialogDriver::snapshot(&dialog).text("updatingLabel"), longText);
        // The same text under the download's number is cut and ends in the single ellipsis
        // character. This proves that it is too long for one line, so the whole text above is
        // there because it wraps.
        f.texts.setText(280, longText);
        dialog.setUpdatingType(Warning::DownloadRunning);
        QVERIFY(DialogDriver::snapshot(&dialog).text("updatingLabel").endsWith(QChar(0x2026)));
    }

    void givenMessages_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        const QString network = QStringLiteral("Network Error, please try again later");
        QTest::newRow("9") << 9 << "no reply" << t(25) << "no reply";
        // The title comes from the type's row and the message from the caller. This exact English
        // network text is swapped for translated text 359; the row with an added full stop shows
        // that a mere resemblance is not enough.
        QTest::newRow("16 network") << 16 << network << t(19) << t(359);
        QTest::newRow("19") << 19 << "gone" << t(23) << "gone";
        QTest::newRow("54") << 54 << "server said no" << t(205) << "server said no";
        QTest::newRow("other type") << 3 << "x" << QString() << "x";
        // An unknown type has no title, but the network text is translated for it all the same.
        QTest::newRow("unknown type") << 99 << network << QString() << t(359);
        QTest::newRow("near the network text") << 16 << network + "." << t(19) << network + ".";
        QTest::newRow("markup stays text") << 54 << "<b>bold</b>" << t(205) << "<b>bold</b>";
        // U+202E makes the characters after it display from right to left, so "gnp.exe" would read
        // as "exe.png". U+2066 also changes the direction of display. Both are removed and the
        // other characters keep their order.
        QTest::newRow("bidirectional controls dropped")
            << 54 << QString(QChar(0x202E)) + "gnp.exe" + QChar(0x2066) << t(205) << "gnp.exe";
        // A request never sent for want of an address: warning 56 whatever
        // the type, not the network text.
        const QString notSetUp = QStringLiteral("Online service not set up");
        // This message replaces the title too: text 450 appears instead of the title of type 9, 16
        // or 54.
        QTest::newRow("9 not set up") << 9 << notSetUp << t(450) << t(451);
        QTest::newRow("16 not set up") << 16 << notSetUp << t(450) << t(451);
        QTest::newRow("54 not set up") << 54 << notSetUp << t(450) << t(451);
    }
    void givenMessages()
    {
        QFETCH(int, type);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(QString, shown);
        WarningDialogFixture f;
        // The file must exist for the not-set-up rows to show text 451; with no file the warning
        // would name the missing file instead.
        f.app.writeFile("ServiceAddresses.ini", "[Service]\n"); // there, naming nothing
        WarningDialog dialog(&f.window);
        dialog.setWarningMessage(type, message);
        dialog.show();
        const DialogSnapshot shot = DialogDriver::snapshot(&dialog);
        QCOMPARE(shot.text("Title_Label"), title);
        QCOMPARE(shot.text("WarningTextEdit"), shown);
        // A message given by the caller is shown with OK alone, centred as in a OneButton row,
        // whatever buttons the type's own row has.
        QVERIFY(shot.shown("OkButton"));
        // The button reads the row's OK, never the form's own caption.
        QCOMPARE(shot.text("OkButton"), t(116));
        QVERIFY(!shot.shown("Cancle_Button"));
        QCOMPARE(shot.widgets["OkButton"].geometry.topLeft(), QPoint(125, 135));
        QCOMPARE(shot.widgets["WarningWidget"].geometry.topLeft(), QPoint(314, 229));
    }

    void reminder_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("stored");
        // The tick is stored by OK and by Cancel alike; an unticked box leaves the stored value at
        // 0.
        QTest::newRow("1 ticked OK") << 1 << true << true << 1;
        QTest::newRow("1 ticked Cancel") << 1 << true << false << 1;
        QTest::newRow("1 unticked OK") << 1 << false << true << 0;
        QTest::newRow("1 unticked Cancel") << 1 << false << false << 0;
        QTest::newRow("52 OK") << 52 << false << true << 0;
        QTest::newRow("52 Cancel") << 52 << false << false << 0;
    }
    void reminder()
    {
        QFETCH(int, type);
        QFETCH(bool, checked);
        QFETCH(bool, ok);
        QFETCH(int, stored);
        WarningDialogFixture f;
        WarningDialog dialog(&f.window);
        dialog.SetDownloadAddress(QStringLiteral("https://dl.example.test/setup.zip"));
        dialog.setWarningType(type);
        DialogDriver driver;
        // Both clicks belong to one action, because the button closes the dialog and the box has
        // to be ticked before that.
        driver.act("WarningDialog", [checked, ok](QDialog* d) {
            // click() toggles the box, so this relies on it being unticked when the warning opens.
            if (checked)
                d->findChild<QCheckBox*>(QStringLiteral("NoLongerRemindCheckBox"))->click();
            d->findChild<QPushButton*>(ok ? QStringLiteral("OkButton")
                                          : QStringLiteral("Cancle_Button"))
                ->click();
        });
        dialog.exec();
        QCOMPARE(readNotRemind(), stored);
        // The file comes into being only when there is a tick to store; an untouched box leaves no
        // file behind.
        QCOMPARE(QFile::exists(noLongerRemindIniPath()), stored == 1);
        if (ok)
            QCOMPARE(f.urls.urls(), QList<QUrl>{QUrl("https://dl.example.test/setup.zip")});
    }

    // Only an http or https address of the version reply is opened; anything
    // else opens the maker's download page.
    void downloadAddress_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opened");
        const QString centre = QStringLiteral("https://www.example.test/downloadcenter");
        // Both types run through the same addresses, so the two warnings cannot differ in what
        // they accept.
        for (const int type : {1, 52}) {
            const QString n = QString::number(type) + " ";
            QTest::newRow(qPrintable(n + "https")) << type << "https://dl.example.test/a.zip"
                                                   << "https://dl.example.test/a.zip";
            QTest::newRow(qPrintable(n + "http")) << type << "http://dl.example.test/a?v=2"
                                                  << "http://dl.example.test/a?v=2";
            // QUrl turns the scheme into lower case, so an address written in capitals is accepted
            // and opened as https.
            QTest::newRow(qPrintable(n + "upper case")) << type << "HTTPS://dl.example.test/b"
                                                        << "https://dl.example.test/b";
            // Blanks around the address are dropped before it is judged; otherwise it would not
            // pass as a web address.
            QTest::newRow(qPrintable(n + "blanks")) << type << "  https://dl.example.test/c  "
                                                    << "https://dl.example.test/c";
            QTest::newRow(qPrintable(n + "empty")) << type << "" << centre;
            QTest::newRow(qPrintable(n + "file")) << type << "file:///etc/passwd" << centre;
            QTest::newRow(qPrintable(n + "ftp")) << type << "ftp://dl.example.test/a" << centre;
            QTest::newRow(qPrintable(n + "script")) << type << "javascript:alert(1)" << centre;
            QTest::newRow(qPrintable(n + "local path")) << type << "/usr/bin/xterm" << centre;
            // The scheme alone does not suffice: this address has none of the excluded schemes,
            // but names no host, so the fallback opens.
            QTest::newRow(qPrintable(n + "no host")) << type << "https:///a" << centre;
        }
    }
    void downloadAddress()
    {
        QFETCH(int, type);
        QFETCH(QString, address);
        QFETCH(QString, opened);
        WarningDialogFixture f;
        // Site ends in a slash here, and the expected address still has one slash before
        // "downloadcenter". downloadCentreSetting() uses a Site without the slash and expects the
        // same form.
        f.app.writeFile("ServiceAddresses.ini", "[Service]\nSite=https://www.example.test/\n");
        WarningDialog dialog(&f.window);
        dialog.SetDownloadAddress(address);
        dialog.setWarningType(type);
        DialogDriver driver;
        driver.click("WarningDialog", QStringLiteral("OkButton"));
        dialog.exec();
        // Compares the whole list, so exactly one address may have been opened.
        QCOMPARE(f.urls.urls(), QList<QUrl>{QUrl(opened)});
    }

    void downloadCentreSetting_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QList<QUrl>>("opened");
        // DownloadCentre wins over the address derived from Site when both are set.
        QTest::newRow("own setting") << QByteArray("[Service]\nSite=https://a.example.test\n"
                                                   "DownloadCentre=https://b.example.test/dl\n")
                                     << QList<QUrl>{QUrl("https://b.example.test/dl")};
        QTest::newRow("from the site")
            << QByteArray("[Service]\nSite=https://a.example.test\n")
            << QList<QUrl>{QUrl("https://a.example.test/downloadcenter")};
        // An empty array tells the test not to write the file at all. Then no page opens, and OK
        // still closes the dialog.
        QTest::newRow("nothing set") << QByteArray() << QList<QUrl>{};
        QTest::newRow("not a web site")
            << QByteArray("[Service]\nSite=file:///tmp\n") << QList<QUrl>{};
    }
    void downloadCentreSetting()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QList<QUrl>, opened);
        WarningDialogFixture f;
        if (!settings.isEmpty())
            f.app.writeFile("ServiceAddresses.ini", settings);
        WarningDialog dialog(&f.window);
        // No download address is given, so OK has to use the address from the settings.
        dialog.setWarningType(Warning::NewerSoftware);
        DialogDriver driver;
        driver.click("WarningDialog", QStringLiteral("OkButton"));
        dialog.exec();
        QCOMPARE(f.urls.urls(), opened);
    }

    // The site button leaves the warning open; it is the one way out the
    // warning offers.
    void siteButton()
    {
        WarningDialogFixture f;
        f.app.writeFile("ServiceAddresses.ini", "[Service]\nSite=https://www.example.test\n");
        WarningDialog dialog(&f.window);
        dialog.setWarningType(Warning::ReceiverMismatch);
        // Shown with show() instead of exec(), because the tested button does not close the dialog
        // and exec() would not return.
        dialog.show();
        SignalSpies spies(&dialog);
        dialog.findChild<QPushButton*>(QStringLiteral("SupportButton"))->click();
        QVERIFY(dialog.isVisible());
        // The site's address is opened as it is, without the "downloadcenter" part that the
        // download fallback adds.
        QCOMPARE(f.urls.urls(), QList<QUrl>{QUrl("https://www.example.test")});
        QVERIFY(spies.firedFollowUps().isEmpty());
        QCOMPARE(spies["sig_SendUIEventMessageToGA"].at(0).at(1).toString(), t(207) + GA_BUTTON);
        QCOMPARE(spies["sig_SendUIEventMessageToGA"].at(0).at(2).toString(),
                 GA_PAGE_WARNING + t(89));

        // The file changes while the warning is open, and the second click has to notice it. The
        // address must therefore be read on each click and not be remembered from the first.
        f.app.writeFile("ServiceAddresses.ini", "[Service]\nSite=javascript:x\n");
        dialog.findChild<QPushButton*>(QStringLiteral("SupportButton"))->click();
        // Still the one address from the first click.
        QCOMPARE(f.urls.urls().size(), 1);
        // Nothing opened, and the warning says why.
        QVERIFY(dialog.isVisible());
        QCOMPARE(DialogDriver::snapshot(&dialog).text("WarningTextEdit"), t(451));
    }

    void wakeUpLink_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<bool>("shown");
        // These three ids count as receivers and show the link; the two wired ids and 0 do not.
        QTest::newRow("receiver 1804") << 0x1804 << true;
        QTest::newRow("receiver 180f") << 0x180f << true;
        QTest::newRow("receiver 4133") << 0x4133 << true;
        QTest::newRow("wired 4130") << 0x4130 << false;
        QTest::newRow("wired 4122") << 0x4122 << false;
        QTest::newRow("none") << 0 << false;
    }
    void wakeUpLink()
    {
        QFETCH(int, pid);
        QFETCH(bool, shown);
        WarningDialogFixture f;
        WarningDialog dialog(&f.window);
        dialog.SetPid(ushort(pid));
        dialog.setWarningType(Warning::ReadOrWriteError);
        dialog.show();
        const DialogSnapshot shot = DialogDriver::snapshot(&dialog);
        QCOMPARE(shot.shown("WakeUpMouseFailePushButton"), shown);
        // The caption is checked even when the link is hidden, so it is set whatever the id is.
        QCOMPARE(shot.text("WakeUpMouseFailePushButton"), t(223));
        QCOMPARE(shot.toolTip("WakeUpMouseFailePushButton"), t(223));
        // The link belongs to warning 32 only.
        dialog.setWarningType(Warning::OnlyLeftButton);
        // The same dialog is reused and keeps its id, so the link has to be hidden again because
        // of the new type.
        QVERIFY(!DialogDriver::snapshot(&dialog).shown("WakeUpMouseFailePushButton"));
    }

    // The link turns the open warning into warning 33 in place: its texts,
    // both buttons, no link, and the follow-ups of 33.
    void wakeUpLinkTurnsTheWarningInto33_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("followUp");
        QTest::newRow("OK") << true << "sig_GoToMatchCodePagex1";
        // Close only closes: reading a mouse that does not answer would bring
        // warning 32 straight back.
        QTest::newRow("Cancel") << false << "";
    }
    void wakeUpLinkTurnsTheWarningInto33()
    {
        QFETCH(bool, ok);
        QFETCH(QString, followUp);
        WarningDialogFixture f;
        WarningDialog dialog(&f.window);
        dialog.SetPid(kReceiverPid);
        dialog.setWarningType(Warning::ReadOrWriteError);
        SignalSpies spies(&dialog);
        DialogDriver driver;
        // Both clicks go to the same dialog. The link does not close it, so the second click finds
        // it still running under the one exec(), now as warning 33.
        driver.click("WarningDialog", QStringLiteral("WakeUpMouseFailePushButton"))
            .click("WarningDialog",
                   ok ? QStringLiteral("OkButton") : QStringLiteral("Cancle_Button"));
        dialog.exec();
        QVERIFY(driver.errors().isEmpty());

        // Index 1 belongs to the second click, by which time the link had changed the dialog;
        // index 0 belongs to the click on the link itself.
        const DialogSnapshot turned = driver.acted().at(1);
        QCOMPARE(turned.property("warningType").toInt(), 33);
        QCOMPARE(turned.text("Title_Label"), t(63));
        QCOMPARE(turned.text("WarningTextEdit"), t(64));
        QCOMPARE(turned.text("OkButton"), t(65));
        // Cancel reads text 279 here. The warning must take its captions from row 33 and not keep
        // those it opened with.
        QCOMPARE(turned.text("Cancle_Button"), t(279));
        QVERIFY(turned.shown("Cancle_Button"));
        QCOMPARE(turned.widgets["Cancle_Button"].geometry.topLeft(), QPoint(68, 135));
        QCOMPARE(turned.widgets["OkButton"].geometry.topLeft(), QPoint(182, 135));
        QVERIFY(!turned.shown("WakeUpMouseFailePushButton"));

        // The spies were attached while the dialog was still warning 32, so a follow-up fired by
        // the link itself would show up here too.
        QCOMPARE(spies.firedFollowUps(),
                 followUp.isEmpty() ? QStringList() : QStringList{followUp});
        QSignalSpy& events = spies["sig_SendUIEventMessageToGA"];
        QCOMPARE(events.count(), 2);
        // The link's own event names the page without a title, while the event of the button
        // pressed afterwards carries the title of warning 33.
        QCOMPARE(events.at(0), (QVariantList{GA_UI_EVENT, t(223) + GA_BUTTON, GA_PAGE_WARNING,
                                             QString::fromUtf8("提示")}));
        QCOMPARE(events.at(1).at(2).toString(), GA_PAGE_WARNING + t(63));
    }

    // The two notices whose buttons all act (read a mouse that may stay
    // switched off; keep or load a configuration) are left by their close
    // mark with nothing following, and the dialog's focus makes Escape
    // reach it.
    void theCloseMarkLeavesWithNothingFollowing_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("32 mouse not responding") << int(Warning::ReadOrWriteError);
        QTest::newRow("38 first-start question") << int(Warning::NoMatchingConfiguration);
    }
    void theCloseMarkLeavesWithNothingFollowing()
    {
        QFETCH(int, type);
        WarningDialogFixture f;
        WarningDialog dialog(&f.window);
        // A receiver's id puts warning 32 in its fullest form, with the wake-up link showing
        // beside the close mark.
        dialog.SetPid(kReceiverPid);
        dialog.setWarningType(type);
        SignalSpies spies(&dialog);
        DialogDriver driver;
        driver.click("WarningDialog", QStringLiteral("CloseNoticeButton"));
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY(driver.done());
        QVERIFY2(driver.errors().isEmpty(), qPrintable(driver.errors().join('\n')));
        QVERIFY(spies.firedFollowUps().isEmpty());
    }

    // Escape as a user means it: a notice closes with what merely follows
    // from it, a question closes unanswered or as its Cancel; nothing that
    // reads or writes the mouse, starts work or ends the program; the busy
    // form stays. The key goes where the keyboard is: the dialog has it.
    void escape_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QStringList>("fired");
        const QStringList none;
        QTest::newRow("32 not responding: no read") << 32 << true << none;
        QTest::newRow("33 wake the mouse: no read") << 33 << true << none;
        QTest::newRow("38 question: neither answer") << 38 << true << none;
        QTest::newRow("0 reset question: no reset") << 0 << true << none;
        // A notice with something that has to follow fires it on Escape too, as if its button had
        // been pressed.
        QTest::newRow("8 firmware updated: the mouse again")
            << 8 << true << QStringList{"sig_OpenMouseAgainx1"};
        QTest::newRow("28 password changed: logged out")
            << 28 << true << QStringList{"sig_QuitUserx1"};
        QTest::newRow("14 too many updates: no end") << 14 << true << none;
        QTest::newRow("31 pairing failed: stays off the page") << 31 << true << none;
        QTest::newRow("34 newer firmware: no download") << 34 << true << none;
        // Here Escape stands for Cancel: the signal that enables the Update button fires and the
        // updater does not start.
        QTest::newRow("41 update notice: no updater, the Update button back")
            << 41 << true << QStringList{"sig_UpdateButtonEnablex1"};
        QTest::newRow("47 found too often: no restart") << 47 << true << none;
        // The site button of this warning leaves it open, so it matters that Escape does close it.
        QTest::newRow("44 receiver mismatch: closes") << 44 << true << none;
        QTest::newRow("12 download running: stays") << 12 << false << none;
        QTest::newRow("13 transfer running: stays") << 13 << false << none;
    }
    void escape()
    {
        QFETCH(int, type);
        QFETCH(bool, closes);
        QFETCH(QStringList, fired);
        WarningDialogFixture f;
        WarningDialog dialog(&f.window);
        dialog.SetPid(kReceiverPid);
        if (type == Warning::DownloadRunning || type == Warning::FirmwareTransferRunning)
            dialog.setUpdatingType(type);
        else
            dialog.setWarningType(type);
        SignalSpies spies(&dialog);
        bool stayed = false;
        DialogDriver driver;
        driver.act("WarningDialog", [&](QDialog* shown) {
            // The key goes to the widget that really has the focus. Sending it straight to the
            // dialog would hide the case where the focus is elsewhere and a user's Escape never
            // arrives.
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus && (focus == shown || shown->isAncestorOf(focus)));
            QTest::keyClick(focus, Qt::Key_Escape);
            // Noted before done() is called, because afterwards the dialog is hidden in either
            // case. Without done() a busy form, which ignores Escape, would keep exec() from
            // returning.
            stayed = shown->isVisible();
            if (stayed)
                shown->done(QDialog::Accepted);
        });
        dialog.exec();
        QVERIFY(driver.done());
        QCOMPARE(!stayed, closes);
        QCOMPARE(spies.firedFollowUps(), fired);
        // Escape must not open a web page either, whatever the warning offers.
        QVERIFY(f.urls.urls().isEmpty());
    }

    // "Online service not set up" says why: the settings file is missing,
    // and where it goes, or it names no usable address.
    void serviceNotSetUpSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("file"); // "-": none
        QTest::addColumn<bool>("missing");
        QTest::newRow("no file") << QByteArray("-") << true;
        QTest::newRow("a file without the address") << QByteArray("[Service]\n") << false;
        // A plain http address is refused for WebService and treated like a missing one, although
        // downloadAddress() accepts http for a page that is merely opened.
        QTest::newRow("an address that may not be used")
            << QByteArray("[Service]\nWebService=http://example.test\n") << false;
    }
    void serviceNotSetUpSaysWhy()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, missing);
        WarningDialogFixture f;
        // The text is replaced by one with a place for the path, so the comparison shows that the
        // path is really filled in.
        f.texts.setText(492, QStringLiteral("missing: %1"));
        if (file != "-")
            f.app.writeFile("ServiceAddresses.ini", file);
        WarningDialog dialog(&f.window);
        dialog.setWarningType(Warning::ServiceNotSetUp);
        const QString expected =
            missing ? QStringLiteral("missing: ") +
                          QDir::toNativeSeparators(f.app.filePath("ServiceAddresses.ini"))
                    : t(451);
        QCOMPARE(DialogDriver::snapshot(&dialog).text("WarningTextEdit"), expected);
        // The message tells the user where to put the file, which a relative path would not do.
        QVERIFY(QDir::isAbsolutePath(f.app.filePath("ServiceAddresses.ini")));
        // The same from a request's message.
        WarningDialog fromRequest(&f.window);
        // The type belongs to another warning, but the message decides: the dialog must explain
        // the missing setup just as it does for the type itself.
        fromRequest.setWarningMessage(Warning::SoftwareCheckFailed,
                                      ServiceAddresses::notSetUpMessage());
        QCOMPARE(DialogDriver::snapshot(&fromRequest).text("WarningTextEdit"), expected);
    }

    // A warning that opens while another runs: each answers for its own
    // type, and closing the outer one meanwhile (as the window does with a
    // former read-error warning) leaves both able to end.
    void nestedWarnings()
    {
        WarningDialogFixture f;
        WarningDialog outer(&f.window);
        outer.SetPid(kReceiverPid);
        outer.setWarningType(Warning::ReadOrWriteError);
        SignalSpies outerSpies(&outer);
        // Both pointers live outside the actions, because the second action needs the dialog that
        // the first one creates. It is valid there, since the second action runs while
        // inner.exec() is still waiting in the first.
        WarningDialog* innerDialog = nullptr;
        std::unique_ptr<SignalSpies> innerSpies;
        DialogDriver driver;
        // The actions nest. The first opens the inner dialog and blocks in its exec(); the second
        // and third run from that inner event loop, closing the outer dialog and then cancelling
        // the inner one. Only then does the first action finish, and outer.exec() can return.
        driver
            .act("WarningDialog",
                 [&](QDialog*) {
                     WarningDialog inner(&f.window);
                     inner.setWarningType(Warning::NoMatchingConfiguration);
                     innerDialog = &inner;
                     innerSpies = std::make_unique<SignalSpies>(&inner);
                     inner.exec();
                     // Read before the spies go with the dialog.
                     QCOMPARE(innerSpies->firedFollowUps(), QStringList{"sig_ConfigRevcoverx1"});
                     // Released while the inner dialog still exists, since that dialog is a local
                     // of this action and ends with it.
                     innerSpies.reset();
                 })
            .act("WarningDialog",
                 [&](QDialog* newest) {
                     // Two dialogs of the same name are open at this point, and the driver has to
                     // hand over the one opened last.
                     QCOMPARE(newest, static_cast<QDialog*>(innerDialog));
                     outer.close();
                 })
            .click("WarningDialog", QStringLiteral("Cancle_Button"));
        outer.exec();
        QVERIFY(driver.waitUntilDone(3000));
        QVERIFY(driver.errors().isEmpty());
        QVERIFY(!outer.isVisible());
        // The outer warning was closed without an answer, so Cancel in the inner one must not fire
        // anything on its behalf.
        QVERIFY(outerSpies.firedFollowUps().isEmpty());
    }

    // A receiver may destroy the dialog from its follow-up.
    void receiverDestroysTheDialog()
    {
        WarningDialogFixture f;
        // Created with new, because the receiver below deletes it.
        auto* dialog = new WarningDialog(&f.window);
        dialog->setWarningType(Warning::LogoutConfirm);
        bool quit = false;
        // Sender and receiver share a thread, so the lambda runs inside the emit and the dialog is
        // gone when the emit returns. The dialog's code must not touch its members after firing a
        // follow-up.
        connect(dialog, &WarningDialog::sig_QuitUser, dialog, [&] {
            quit = true;
            delete dialog;
        });
        dialog->show();
        dialog->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
        // Looks only at the local flag, as the pointer is no longer valid here.
        QVERIFY(quit);
    }

    // A long text is cut to the button; its tool tip keeps it whole.
    void longButtonTextIsElided()
    {
        WarningDialogFixture f;
        const QString longText = QStringLiteral("A far too long caption for a small button");
        // Number 116 is the OK caption, which givenMessages() expects as well. It is replaced
        // before the type is set, because that is when the button gets its text.
        f.texts.setText(116, longText);
        WarningDialog dialog(&f.window);
        dialog.setWarningType(Warning::OnlyLeftButton);
        const DialogSnapshot shot = DialogDriver::snapshot(&dialog);
        // Two checks, because a caption could differ from the full text without ending in an
        // ellipsis.
        QVERIFY(shot.text("OkButton") != longText);
        QVERIFY(shot.text("OkButton").endsWith(QChar(0x2026)));
        QCOMPARE(shot.toolTip("OkButton"), longText);
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the class with Q_OBJECT is declared in a .cpp file and not in a header.
QTEST_MAIN(TstWarningDialog)
#include "tst_warningdialog.moc"
