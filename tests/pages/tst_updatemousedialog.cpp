// The firmware update dialog: the in-program flash of the KX860 family with
// its image check, the maker's updater for the other models with its
// countdown, the confirmation of a changeable dialog, and the refusals (no
// model chosen, a second start).
#include "AnalyticsEventNames.h"
#include "MouseWidget.h"
#include "ProgramLauncher.h"
#include "TestAppDir.h"
#include "TranslationFixture.h"
#include "UpdateMouseDialog.h"
#include "UrlCapture.h"
#include "WarningType.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {
// Records the programs the launcher would start.
struct LaunchRecorder
{
    // The lambda captures this, so the recorder must stay at its address while it is installed. It
    // only notes the program path and answers true, so no process is started, and the call hands
    // back the starter it replaces.
    LaunchRecorder()
    {
        previous = setProgramStarter([this](const QString& program, const QString&) {
            started << program;
            return true;
        });
    }
    // Putting the earlier starter back matters because the installed lambda would otherwise keep
    // pointing at a destroyed recorder when a later test launches something.
    ~LaunchRecorder() { setProgramStarter(previous); }
    QStringList started;
    ProgramStarter previous;
};

// Fills the file with one repeated byte, so tests can depend on its size, place and execute
// permission but not on its content. A size of 0 still creates the file, which is how the "empty"
// row differs from the "missing" one.
void writeFile(const TestAppDir& dir, const QString& relative, qint64 size, bool executable)
{
    dir.writeFile(relative, QByteArray(int(size), '\x5a'));
    if (executable) {
        const QString path = dir.filePath(relative);
        // The execute bit is added to the permissions the file already has; setting it alone would
        // take away reading and writing.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    }
}

// The path is relative to the application folder: true gives Update/Local/kx860/Nuc123.bin, false
// gives the same file under Update/Clouds.
QString firmwareRelative(bool local)
{
    return QStringLiteral("Update/%1/kx860/Nuc123.bin").arg(local ? "Local" : "Clouds");
}

// The updater sits in the kx810 folder, which the tests pair with mouse type 3, whereas the kx860
// image goes with type 11.
QString updaterRelative(bool local)
{
    return QStringLiteral("Update/%1/kx810/TalvoUpdataOnce.exe").arg(local ? "Local" : "Clouds");
}

// The dialog as the main window runs it for an attached mouse.
void attach(UpdateMouseDialog& dialog, int mouseType, bool local = true)
{
    // False as the first argument makes the dialog a fixed one, which skips the "Update now?"
    // question. Tests that need the question pass true instead.
    dialog.setUpdateState(false, local);
    dialog.changeMouseType(mouseType);
}

QPushButton* button(const UpdateMouseDialog& dialog, const char* name)
{
    // The name must match the widget's object name and type exactly. Otherwise findChild gives
    // null, which the callers dereference unchecked.
    return dialog.findChild<QPushButton*>(name);
}

QLabel* label(const UpdateMouseDialog& dialog, const char* name)
{
    return dialog.findChild<QLabel*>(name);
}

// Tells the dialog's timers apart by interval: 1000 ms is the countdown tick, 20000 ms the closing
// timer. The search covers direct children only, so a timer inside a nested widget can't be picked
// by mistake. The result is null when no timer has that interval.
QTimer* timerOf(const UpdateMouseDialog& dialog, int interval)
{
    for (QTimer* timer : dialog.findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
        if (timer->interval() == interval)
            return timer;
    return nullptr;
}
} // namespace

// Each test builds its folder, texts and recorder as locals ahead of the dialog. Locals are
// destroyed in reverse order, so the dialog goes first, while what it relies on still exists. Keep
// that order in new tests.
class TstUpdateMouseDialog : public QObject
{
    Q_OBJECT
private slots:
    void flashesTheKx860ImageOfTheChosenFolder_data()
    {
        QTest::addColumn<bool>("local");
        QTest::newRow("Local") << true;
        QTest::newRow("Clouds") << false;
    }

    void flashesTheKx860ImageOfTheChosenFolder()
    {
        QFETCH(bool, local);
        TestAppDir dir;
        TranslationFixture texts;
        // The image is written to the tested folder only, so a dialog that looked in the other one
        // would find nothing to flash.
        writeFile(dir, firmwareRelative(local), 1000, false);
        UpdateMouseDialog dialog;
        attach(dialog, 11, local);
        // Showing the dialog is needed for the close button checks below, because isVisible is
        // false for any child of a hidden window.
        dialog.show();
        QSignalSpy flashes(&dialog, &UpdateMouseDialog::sig_UpdateFirmwareTalvo);
        QSignalSpy warnings(&dialog, &UpdateMouseDialog::sig_ShowWarningDialog);
        QSignalSpy events(&dialog, &UpdateMouseDialog::sig_SendUIEventMessageToGA);
        QTest::mouseClick(button(dialog, "updateFirmwareButton"), Qt::LeftButton);
        QCOMPARE(flashes.count(), 1);
        // The request carries the absolute image path with forward slashes, followed by the
        // model's folder name.
        QCOMPARE(flashes.first(),
                 (QVariantList{dir.path() + QLatin1Char('/') + firmwareRelative(local),
                               QStringLiteral("kx860")}));
        QCOMPARE(warnings.count(), 0);
        QCOMPARE(events.first(), (QVariantList{GA_UI_EVENT, QStringLiteral("T209") + GA_BUTTON,
                                               GA_PAGE_NORMAL, QStringLiteral("更新界面")}));
        QVERIFY(!button(dialog, "updateFirmwareButton")->isEnabled());
        QVERIFY(!button(dialog, "closeButton")->isVisible());
        // A second start while the flash runs sends nothing.
        dialog.slot_runUpdateExe();
        // Both slots are called directly, past the disabled button, so the unchanged count shows
        // that the slots themselves refuse a second start.
        dialog.slot_UpdateFirmware();
        QCOMPARE(flashes.count(), 1);
        // Given back (a failed flash), the button starts one again.
        dialog.slot_UpdateButtonEnable();
        QVERIFY(button(dialog, "closeButton")->isVisible());
        QTest::mouseClick(button(dialog, "updateFirmwareButton"), Qt::LeftButton);
        QCOMPARE(flashes.count(), 2);
    }

    void sendsOnlyAnImageTheTransferTakes_data()
    {
        // The limits are tested from both sides: 1 and 131072 bytes (128 * 1024) are taken, 0 and
        // 131073 are refused.
        QTest::addColumn<qint64>("size"); // -1: no file
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("asks"); // "Update now?" comes first for a usable image
        QTest::newRow("missing") << qint64(-1) << false << false;
        QTest::newRow("empty") << qint64(0) << false << false;
        QTest::newRow("one byte") << qint64(1) << true << false;
        QTest::newRow("the whole flash") << qint64(131072) << true << false;
        QTest::newRow("one byte too many") << qint64(131073) << false << false;
        QTest::newRow("missing, before the question") << qint64(-1) << false << true;
        QTest::newRow("usable: the question") << qint64(1) << true << true;
    }

    // Exactly one of three signals is expected per row. A usable image gives a flash request, or
    // the confirm warning if the dialog asks first; an unusable one gives the named failure either
    // way. For "missing, before the question" that means 0 flashes, 0 plain warnings and 1 named
    // warning, so the file is checked before the user is asked.
    void sendsOnlyAnImageTheTransferTakes()
    {
        QFETCH(qint64, size);
        QFETCH(bool, sent);
        QFETCH(bool, asks);
        TestAppDir dir;
        TranslationFixture texts;
        // Texts 455 and 456 get a %1 of their own, since the path has to show up in the message
        // and the two cases must read differently.
        texts.setText(455, QStringLiteral("missing: %1"));
        texts.setText(456, QStringLiteral("unusable: %1"));
        if (size >= 0)
            writeFile(dir, firmwareRelative(true), size, false);
        UpdateMouseDialog dialog;
        attach(dialog, 11);
        // Called after attach, this turns the fixed dialog into one that asks, while model 11
        // stays chosen.
        if (asks)
            dialog.setUpdateState(true, true);
        QSignalSpy flashes(&dialog, &UpdateMouseDialog::sig_UpdateFirmwareTalvo);
        QSignalSpy warnings(&dialog, &UpdateMouseDialog::sig_ShowWarningDialog);
        QSignalSpy named(&dialog, &UpdateMouseDialog::sig_ShowWarningDialogWithMessage);
        dialog.on_updateFirmwareButton_clicked();
        QCOMPARE(flashes.count(), sent && !asks ? 1 : 0);
        QCOMPARE(warnings.count(), sent && asks ? 1 : 0);
        if (sent && asks)
            QCOMPARE(warnings.first().at(0).toInt(), int(Warning::UpdateFirmwareConfirm));
        QCOMPARE(named.count(), sent ? 0 : 1);
        if (!sent) {
            // The failure names the file by its full path, and says whether
            // it is missing or unusable.
            QCOMPARE(named.first().at(0).toInt(), int(Warning::FirmwareUpdateFailed));
            // Size -1 expects "missing: " and the path, sizes 0 and 131073 expect "unusable: " and
            // the path. The path uses the platform's own separators, unlike the one in the flash
            // request.
            QCOMPARE(named.first().at(1).toString(),
                     QStringLiteral("%1: %2").arg(
                         size < 0 ? "missing" : "unusable",
                         QDir::toNativeSeparators(dir.filePath(firmwareRelative(true)))));
            // A refusal leaves the button usable, so the user can try again once the file is in
            // place.
            QVERIFY(button(dialog, "updateFirmwareButton")->isEnabled());
        }
    }

    void runsTheUpdaterForOtherModelsAndClosesAfterTwentySeconds()
    {
        TestAppDir dir;
        TranslationFixture texts;
        writeFile(dir, updaterRelative(true), 10, true);
        LaunchRecorder launcher;
        UrlCapture urls;
        UpdateMouseDialog dialog;
        attach(dialog, 3);
        dialog.show();
        QSignalSpy warnings(&dialog, &UpdateMouseDialog::sig_ShowWarningDialog);
        QSignalSpy flashes(&dialog, &UpdateMouseDialog::sig_UpdateFirmwareTalvo);
        QTest::mouseClick(button(dialog, "updateFirmwareButton"), Qt::LeftButton);
        QCOMPARE(warnings.count(), 1);
        // For type 3 the click only raises a warning. The launch and the countdown wait for
        // slot_runUpdateExe, which the test calls in place of the warning's follow-up.
        QCOMPARE(warnings.first().first().toInt(), int(Warning::UpdateFirmwareVortane));
        QVERIFY(launcher.started.isEmpty());
        QVERIFY(!label(dialog, "timeLabel")->isVisible());

        dialog.slot_runUpdateExe(); // warning 41's follow-up
        // The launcher receives the canonical path, with symbolic links resolved.
        // canonicalFilePath is empty for a file that doesn't exist, so the updater has to be
        // written first.
        QCOMPARE(launcher.started,
                 QStringList{QFileInfo(dir.filePath(updaterRelative(true))).canonicalFilePath()});
        QVERIFY(urls.urls().isEmpty()); // never through the desktop's opener
        QVERIFY(flashes.isEmpty());
        QVERIFY(label(dialog, "timeLabel")->isVisible());
        QVERIFY(label(dialog, "closeWidgetLabel")->isVisible());
        QCOMPARE(label(dialog, "closeWidgetLabel")->text(), QStringLiteral("T210"));
        QCOMPARE(label(dialog, "timeLabel")->text(), QStringLiteral("20s"));

        QTimer* tick = timerOf(dialog, 1000);
        QTimer* end = timerOf(dialog, 20000);
        QVERIFY(tick && tick->isActive());
        QVERIFY(end && end->isActive());
        // Timeouts are raised by hand, which moves the countdown on without waiting twenty real
        // seconds.
        QMetaObject::invokeMethod(tick, "timeout");
        QCOMPARE(label(dialog, "timeLabel")->text(), QStringLiteral("19s"));
        // A second start neither launches again nor restarts the count.
        dialog.slot_runUpdateExe();
        // Version 3 can start the updater by itself on this model, so it is tried here as another
        // way to a second launch.
        dialog.setVersion(QStringLiteral("3"));
        QCOMPARE(launcher.started.size(), 1);
        // With 19 seconds left, 25 more ticks would reach -6; the label has to stop at 0.
        for (int i = 0; i < 25; ++i)
            QMetaObject::invokeMethod(tick, "timeout");
        QCOMPARE(label(dialog, "timeLabel")->text(), QStringLiteral("0s"));
        // Reaching 0s doesn't close the dialog; that is left to the 20000 ms timer.
        QVERIFY(dialog.isVisible());
        QMetaObject::invokeMethod(end, "timeout");
        QVERIFY(!dialog.isVisible());
    }

    void aGivenBackButtonRestartsTheCountdown()
    {
        TestAppDir dir;
        writeFile(dir, updaterRelative(false), 10, true);
        LaunchRecorder launcher;
        UpdateMouseDialog dialog;
        attach(dialog, 3, false);
        dialog.slot_runUpdateExe();
        QTimer* tick = timerOf(dialog, 1000);
        for (int i = 0; i < 5; ++i)
            QMetaObject::invokeMethod(tick, "timeout");
        // Five ticks take the count from 20 to 15, so a restart can be told from a count that
        // simply went on.
        QCOMPARE(label(dialog, "timeLabel")->text(), QStringLiteral("15s"));
        dialog.slot_UpdateButtonEnable();
        dialog.slot_UpdateFirmware();
        dialog.slot_runUpdateExe();
        // The two slot calls together add one launch, from 1 to 2, and the count is back at 20
        // rather than continuing from 15.
        QCOMPARE(launcher.started.size(), 2);
        QCOMPARE(label(dialog, "timeLabel")->text(), QStringLiteral("20s"));
    }

    void aMissingUpdaterStillClosesTheDialog()
    {
        TestAppDir dir;
        LaunchRecorder launcher;
        UrlCapture urls;
        UpdateMouseDialog dialog;
        attach(dialog, 3);
        dialog.slot_runUpdateExe();
        // No updater was written, so nothing may be launched or opened by other means, yet the
        // closing timer runs as after a normal start.
        QVERIFY(launcher.started.isEmpty());
        QVERIFY(urls.urls().isEmpty());
        QVERIFY(timerOf(dialog, 20000)->isActive());
    }

    void firmwareThreeOfAKx810StartsTheUpdaterAtOnce()
    {
        TestAppDir dir;
        writeFile(dir, updaterRelative(true), 10, true);
        LaunchRecorder launcher;
        {
            // The recorder lives outside this block, so its count of 1 carries over, and the
            // second dialog with version 4 must leave it unchanged.
            UpdateMouseDialog dialog;
            attach(dialog, 3);
            dialog.setVersion(QStringLiteral("3"));
            QCOMPARE(label(dialog, "versionLabel")->text(), QStringLiteral("3.0"));
            QCOMPARE(launcher.started.size(), 1);
        }
        UpdateMouseDialog other;
        attach(other, 3);
        other.setVersion(QStringLiteral("4"));
        QCOMPARE(label(other, "versionLabel")->text(), QStringLiteral("4.0"));
        QCOMPARE(launcher.started.size(), 1);
    }

    void aChangeableDialogAsksFirst()
    {
        TestAppDir dir;
        writeFile(dir, firmwareRelative(true), 1000, false);
        UpdateMouseDialog dialog;
        dialog.setUpdateState(true, true);
        dialog.show();
        // The first tile offers model 11; choosing it through its own button also sets the
        // dialog's current type.
        MouseWidget* tile = dialog.tiles().first();
        QTest::mouseClick(tile->findChild<QPushButton*>("selectButton"), Qt::LeftButton);
        QCOMPARE(dialog.currentMouseType(), 11);
        QVERIFY(tile->isSelected());
        QSignalSpy flashes(&dialog, &UpdateMouseDialog::sig_UpdateFirmwareTalvo);
        QSignalSpy warnings(&dialog, &UpdateMouseDialog::sig_ShowWarningDialog);
        QTest::mouseClick(button(dialog, "updateFirmwareButton"), Qt::LeftButton);
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(warnings.first().first().toInt(), int(Warning::UpdateFirmwareConfirm));
        // The click stops at the question, and the image is requested only after
        // slot_UpdateFirmware.
        QCOMPARE(flashes.count(), 0);
        dialog.slot_UpdateFirmware(); // warning 39 confirmed
        QCOMPARE(flashes.count(), 1);
    }

    void updatesNothingWithoutAChosenModel()
    {
        TestAppDir dir;
        TranslationFixture texts;
        // Both an image and an updater are put in place, so the silence below can only come from
        // the missing model, not from a missing file.
        writeFile(dir, firmwareRelative(true), 1000, false);
        writeFile(dir, QStringLiteral("Update/Local/kx860/TalvoUpdataOnce.exe"), 10, true);
        LaunchRecorder launcher;
        UpdateMouseDialog dialog;
        dialog.setUpdateState(true, true); // the repair path: no type given
        // Type 0 stands for no model and is refused, leaving the dialog without a choice.
        QVERIFY(!dialog.setCurrentMouseType(0));
        QSignalSpy flashes(&dialog, &UpdateMouseDialog::sig_UpdateFirmwareTalvo);
        QSignalSpy warnings(&dialog, &UpdateMouseDialog::sig_ShowWarningDialog);
        // The button and both follow-up slots are each tried, because every one of them could
        // start an update.
        dialog.on_updateFirmwareButton_clicked();
        dialog.slot_UpdateFirmware(); // as if warning 39 were confirmed anyway
        dialog.slot_runUpdateExe();
        QCOMPARE(flashes.count(), 0);
        QCOMPARE(warnings.count(), 0);
        QVERIFY(launcher.started.isEmpty());
        QVERIFY(button(dialog, "updateFirmwareButton")->isEnabled());
        // The dialog says what is missing, until a model is chosen.
        QVERIFY(!label(dialog, "chooseMouseLabel")->isHidden());
        QCOMPARE(label(dialog, "chooseMouseLabel")->text(), QStringLiteral("T454"));
        QTest::mouseClick(dialog.tiles().first()->findChild<QPushButton*>("selectButton"),
                          Qt::LeftButton);
        // The dialog is never shown here, so isVisible would be false in any case; isHidden tells
        // whether the label itself was hidden.
        QVERIFY(label(dialog, "chooseMouseLabel")->isHidden());
    }

    // Opened without a model (the repair link, a boot loader that names
    // none), the dialog's only model is chosen by itself and can be updated.
    void theOnlyOfferedModelIsChosenByItself()
    {
        TestAppDir dir;
        writeFile(dir, firmwareRelative(true), 1000, false);
        UpdateMouseDialog dialog;
        dialog.setUpdateState(true, true);
        dialog.show();
        // The result says whether this call made the choice: true the first time, false once a
        // model is set.
        QVERIFY(dialog.chooseOnlyOfferedModel());
        QCOMPARE(dialog.currentMouseType(), 11);
        QVERIFY(dialog.tiles().first()->isSelected());
        QVERIFY(!dialog.chooseOnlyOfferedModel()); // once chosen, it stays
        QSignalSpy warnings(&dialog, &UpdateMouseDialog::sig_ShowWarningDialog);
        QSignalSpy flashes(&dialog, &UpdateMouseDialog::sig_UpdateFirmwareTalvo);
        QTest::mouseClick(button(dialog, "updateFirmwareButton"), Qt::LeftButton);
        QCOMPARE(warnings.count(), 1); // the dialog was changeable: it asks first
        QCOMPARE(warnings.first().first().toInt(), int(Warning::UpdateFirmwareConfirm));
        dialog.slot_UpdateFirmware();
        QCOMPARE(flashes.count(), 1);
        QVERIFY(!label(dialog, "chooseMouseLabel")->isVisible());
    }

    // The note under the chosen tile says what the mouse is.
    void theTileSaysWhatTheMouseIs_data()
    {
        QTest::addColumn<int>("mouseType");
        QTest::addColumn<bool>("inUpdateMode");
        QTest::addColumn<QString>("notice");
        QTest::newRow("the open mouse") << 11 << false << "T200";
        QTest::newRow("found in update mode") << 11 << true << "T452";
        QTest::newRow("a boot loader naming no mouse") << 0 << true << "T452";
        QTest::newRow("none connected") << 0 << false << "T453";
    }
    // Update mode decides first: it gives T452 with or without a known type. Otherwise type 11
    // gives T200 and type 0 gives T453.
    void theTileSaysWhatTheMouseIs()
    {
        QFETCH(int, mouseType);
        QFETCH(bool, inUpdateMode);
        QFETCH(QString, notice);
        TestAppDir dir;
        TranslationFixture texts;
        UpdateMouseDialog dialog;
        dialog.setMouseState(UpdateMouseDialog::mouseStateFor(mouseType, inUpdateMode));
        // Either branch ends with the first tile chosen, by its type or as the only one offered,
        // so the note has a tile to appear under.
        if (mouseType != 0)
            attach(dialog, mouseType);
        else
            dialog.chooseOnlyOfferedModel();
        dialog.show();
        auto* shown = dialog.tiles().first()->findChild<QLabel*>("warningLabel");
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->text(), notice);
    }

    // Type 11 matches the offered tile and selects it. Type 3 has no tile, so the tile stays
    // unselected, can't be chosen and shows the ash picture.
    void aFixedDialogSelectsItsModelsTile()
    {
        UpdateMouseDialog dialog;
        MouseWidget* tile = dialog.tiles().first();
        QCOMPARE(tile->mouseType(), 11);
        QVERIFY(!tile->isSelected());
        attach(dialog, 11);
        QVERIFY(tile->isSelected());
        QCOMPARE(tile->findChild<QLabel*>("mouseNameLabel")->text(),
                 QStringLiteral("Ironmantis QZR07"));
        QVERIFY(tile->findChild<QLabel*>("mousePictureLabel")
                    ->styleSheet()
                    .contains(QStringLiteral(":/picture/picture/KX860.png")));
        // Another model attached: the offered tile may no longer be chosen.
        UpdateMouseDialog other;
        attach(other, 3);
        QVERIFY(!other.tiles().first()->isSelectable());
        QVERIFY(!other.tiles().first()->isSelected());
        QVERIFY(other.tiles()
                    .first()
                    ->findChild<QLabel*>("mousePictureLabel")
                    ->styleSheet()
                    .contains(QStringLiteral("KX860_ash.png")));
    }

    void showsTheBannerOfTheLanguage_data()
    {
        // Each row gives the language name, the expected picture name and the banner height.
        // Korean is the one row with 60 instead of 37, and a language without a banner falls back
        // to English.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<int>("height");
        QTest::newRow("English") << "English"
                                 << "English" << 37;
        QTest::newRow("Korean") << "Korean"
                                << "Korean" << 60;
        QTest::newRow("blanks removed") << "Simplified Chinese"
                                        << "SimplifiedChinese" << 37;
        QTest::newRow("Albanian") << "Albanian"
                                  << "Albanian" << 37;
        QTest::newRow("no banner of its own") << "Esperanto"
                                              << "English" << 37;
    }

    void showsTheBannerOfTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, picture);
        QFETCH(int, height);
        TranslationFixture texts;
        // Text 0 holds the language name. It is set before the dialog is built, because the banner
        // is read straight after construction.
        texts.setText(0, language);
        UpdateMouseDialog dialog;
        QLabel* banner = label(dialog, "UpdateWarningLabel");
        QVERIFY(banner->styleSheet().contains(
            QStringLiteral(":/picture/banner/picture/UpdateWarning/%1.png").arg(picture)));
        QCOMPARE(banner->size(), QSize(712, height));
        QCOMPARE(label(dialog, "warningLabel")->text(), QStringLiteral("T211:"));
        // Until the mouse reports it, the version reads as the row's "unknown".
        QCOMPARE(label(dialog, "versionLabel")->text(), QStringLiteral("T408"));
    }
};

QTEST_MAIN(TstUpdateMouseDialog)
#include "tst_updatemousedialog.moc"
