// Every dialog and cover the window can show, over a focused control of the
// settings page on a simulated mouse: it takes the keyboard as it appears,
// keys and the wheel change nothing on the page or in the mouse, Escape
// closes it where nothing runs, and the focus comes back to the control as
// it goes. The dialogs are those of the window's own slots marked as showing
// one (QZR07_SHOWS_OVERLAY), a warning for every row of the warning table,
// and the covers the window keeps as children; the sweep fails on a dialog
// class of the program that none of them showed.
#include "ControllerOnThread.h"
#include "CPIForm.h"
#include "CurrentGearConfig.h"
#include "CurrentMouseType.h"
#include "JsonHandle.h"
#include "MainSettingWidget.h"
#include "MainWindow.h"
#include "MouseButtonNumber.h"
#include "OverlayKeyboard.h"
#include "ProductTable.h"
#include "QueuedTypes.h"
#include "SimKx860Mouse.h"
#include "SimSessionFixture.h"
#include "TranslateArray.h"
#include "TranslationFixture.h"
#include "USpinBox.h"
#include "WarningTable.h"
#include "WindowDeviceSteps.h"

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
constexpr USHORT kWiredQzr07 = 0x4130;
constexpr int kEnglish = 1;
constexpr char kTag[] = "QZR07_SHOWS_OVERLAY";

// The keys a user might type at the control under the dialog: each one
// would move the stage's CPI or its text.
const QList<Qt::Key> kKeys = {Qt::Key_Up,   Qt::Key_Up,     Qt::Key_PageUp, Qt::Key_Down,
                              Qt::Key_Home, Qt::Key_End,    Qt::Key_5,      Qt::Key_Backspace,
                              Qt::Key_Tab,  Qt::Key_PageDown};

// A value for a parameter of a marked slot: the window's own ranges where
// the name says what it is, else the type's plain value.
QVariant sampleArgument(const QByteArray& name, int type)
{
    if (name == "changedButton")
        return int(ForwardKeyButton);
    if (type == QMetaType::Bool)
        return false;
    if (type == QMetaType::QString)
        return QStringLiteral("sample");
    return QVariant(QVariant::Type(type));
}

struct OverlayCase
{
    QString name;
    std::function<void(MainWindow*)> show;
};

// A call of the marked slot with the given arguments (a warning's type for
// a parameter named warningType).
std::function<void(MainWindow*)> callOf(const QMetaMethod& method, int warningType)
{
    return [method, warningType](MainWindow* window) {
        QList<QVariant> values;
        for (int i = 0; i < method.parameterCount(); ++i) {
            const QByteArray name = method.parameterNames().at(i);
            values << (name == "warningType" ? QVariant(warningType)
                                             : sampleArgument(name, method.parameterType(i)));
        }
        QGenericArgument arguments[4];
        for (int i = 0; i < values.size() && i < 4; ++i)
            arguments[i] = QGenericArgument(values[i].typeName(), values[i].constData());
        QVERIFY(method.parameterCount() <= 4);
        QVERIFY(method.invoke(window, Qt::DirectConnection, arguments[0], arguments[1],
                              arguments[2], arguments[3]));
    };
}

// Every slot of the window marked as showing an overlay, with a warning per
// row of the table where it shows warnings.
QList<OverlayCase> markedSlots()
{
    QList<OverlayCase> cases;
    const QMetaObject& meta = MainWindow::staticMetaObject;
    for (int m = meta.methodOffset(); m < meta.methodCount(); ++m) {
        const QMetaMethod method = meta.method(m);
        if (qstrcmp(method.tag(), kTag) != 0)
            continue;
        const QString name = QString::fromLatin1(method.name());
        if (method.parameterNames().contains("warningType")) {
            for (int type = 0; type < Warning::kCount; ++type)
                cases << OverlayCase{name + QStringLiteral(" %1").arg(type), callOf(method, type)};
        } else {
            cases << OverlayCase{name, callOf(method, 0)};
        }
    }
    return cases;
}

// The dialog on top; with keyboardOnly, the top one of those that take the
// keyboard (not a cover that leaves it to the controls beneath).
QDialog* topOverlay(QWidget* window, bool keyboardOnly = true)
{
    const QObjectList& children = window->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto* dialog = qobject_cast<QDialog*>(*it);
        if (dialog && dialog->isVisible() &&
            (!keyboardOnly || !OverlayKeyboard::leavesKeyboardBeneath(dialog)))
            return dialog;
    }
    return nullptr;
}

bool contains(QWidget* outer, QWidget* inner)
{
    return inner && (inner == outer || outer->isAncestorOf(inner));
}

// Where nothing runs, Escape closes: a warning as its row says (its busy
// form stays), the covers the window keeps stay until what they cover ends.
bool escapeShouldClose(QDialog* dialog, const QSet<QDialog*>& covers)
{
    if (covers.contains(dialog))
        return false;
    const QVariant type = dialog->property("warningType");
    if (type.isValid())
        return Warning::escapeFollowUp(Warning::entry(type.toInt()), nullptr);
    return true;
}

// The program's dialog classes, from its sources.
QSet<QString> programDialogClasses()
{
    QSet<QString> classes;
    const QRegularExpression declaration(QStringLiteral("class\\s+(\\w+)\\s*:\\s*public\\s+QDialog\\b"));
    for (const char* folder : {"shell", "pages", "editors", "online", "widgets"}) {
        QDirIterator it(QStringLiteral(QZR07_SOURCE_DIR "/") + QLatin1String(folder),
                        {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            auto matches = declaration.globalMatch(QString::fromUtf8(file.readAll()));
            while (matches.hasNext())
                classes << matches.next().captured(1);
        }
    }
    return classes;
}
} // namespace

class TstWindowOverlays : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TranslationFixture> m_texts;

private slots:
    void initTestCase()
    {
        registerQueuedTypes();
        m_texts = std::make_unique<TranslationFixture>();
        JsonHandle().readTranslateArray(QStringLiteral(QZR07_TRANSLATE_JSON), TranslateArray,
                                        kEnglish);
    }
    void cleanupTestCase()
    {
        m_texts.reset();
        CurrentMouseType = 0;
        CurrentConfigObject.clear();
    }

    void everyOverlayOwnsTheKeyboard()
    {
        SimSessionFixture session(QStringLiteral("kx860"));
        session.start();
        // The mouse equals configuration 1: no question at the open.
        ControllerOnThread::storeMatchingConfiguration(session.device<SimKx860Mouse>(),
                                                       kWiredQzr07);
        SimHidBus::instance().plug(session.device<SimKx860Mouse>());
        auto window = std::make_unique<MainWindow>();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto* page = window->findChild<MainSettingWidget*>(QStringLiteral("MainSettingPage"));
        QTRY_VERIFY(!page->cpiList().isEmpty() && page->cpiList().first() > 0);
        settleDeviceThread(*window);
        const std::shared_ptr<SimKx860Mouse> mouse = session.device<SimKx860Mouse>();

        // The covers the window keeps: shown as the window shows them.
        QSet<QDialog*> covers;
        QList<OverlayCase> cases = markedSlots();
        for (QDialog* cover : window->findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly)) {
            covers << cover;
            cases << OverlayCase{QString::fromLatin1(cover->metaObject()->className()),
                                 [cover](MainWindow*) {
                                     cover->show();
                                     cover->raise();
                                 }};
        }
        QVERIFY(cases.size() > Warning::kCount);

        QSet<QString> shownClasses;
        QSignalSpy dismissed(window.get(), &MainWindow::sig_DissMissAllThings);
        for (const OverlayCase& overlayCase : cases) {
            const QString name = overlayCase.name;
            QTRY_VERIFY(!topOverlay(window.get(), false));
            // Stage 1's CPI box, as the user clicked it.
            const QPointer<USpinBox> box = page->cpiForm(0)->spinBox();
            box->setFocus(Qt::MouseFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box.data()));
            const QByteArray memory = mouse->memory();
            const int value = box->value();
            const QList<DWORD> stages = page->cpiList();
            dismissed.clear();

            QStringList faults;
            bool checked = false;
            // Run from the overlay's own event loop where it has one.
            QTimer poll;
            poll.setInterval(5);
            connect(&poll, &QTimer::timeout, this, [&] {
                QDialog* const shownOne = topOverlay(window.get(), false);
                if (!shownOne || checked)
                    return;
                checked = true;
                poll.stop();
                shownClasses << QString::fromLatin1(shownOne->metaObject()->className());
                // A cover that leaves the keys to the controls beneath (each
                // further Up of a stage box under the loading cover is a
                // further step): nothing to take.
                QDialog* const overlay = topOverlay(window.get());
                if (overlay != shownOne)
                    return;
                if (!contains(overlay, QApplication::focusWidget()))
                    faults << QStringLiteral("the overlay did not take the keyboard");
                // Typed as the user types: to the window, its focus decides.
                for (Qt::Key key : kKeys)
                    QTest::keyClick(window->windowHandle(), key);
                // Meant for the control itself, and the wheel over it.
                for (Qt::Key key : kKeys)
                    QTest::keyClick(box.data(), key);
                const QPoint at = box->rect().center();
                for (QWidget* target : {static_cast<QWidget*>(box.data()),
                                        window->childAt(box->mapTo(window.get(), at))}) {
                    if (!target)
                        continue;
                    QWheelEvent wheel(target->mapFrom(window.get(), box->mapTo(window.get(), at)),
                                      box->mapToGlobal(at), QPoint(), QPoint(0, 120),
                                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                    QApplication::sendEvent(target, &wheel);
                }
                if (box->value() != value || page->cpiList() != stages)
                    faults << QStringLiteral("the page's stage changed");
                if (!contains(overlay, QApplication::focusWidget()))
                    faults << QStringLiteral("the overlay lost the keyboard");
                const QPointer<QDialog> shown = overlay;
                QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
                QCoreApplication::processEvents();
                const bool closed = !shown || !shown->isVisible();
                if (closed != escapeShouldClose(overlay, covers))
                    faults << QString::fromLatin1(closed ? "Escape closed it" : "Escape left it");
                // A cover stays until what it covers ends (below).
                if (shown && shown->isVisible() && !covers.contains(shown))
                    shown->done(QDialog::Rejected);
            });
            poll.start();
            overlayCase.show(window.get());
            QTRY_VERIFY2(checked, qPrintable(name + QStringLiteral(": nothing shown")));
            poll.stop();
            if (!dismissed.isEmpty()) {
                // The cover of a lost mouse goes as the mouse comes back.
                QSignalSpy shownAgain(window.get(), &MainWindow::sig_DevicePageShown);
                window->slot_WarningDeviceNotInsert(true, kWiredQzr07, ProductTable::kVendorId);
                QTRY_VERIFY(!shownAgain.isEmpty());
            }
            for (QDialog* cover : covers)
                cover->hide();
            QTRY_VERIFY2(!topOverlay(window.get(), false),
                         qPrintable(name + QStringLiteral(": stays")));
            QVERIFY2(faults.isEmpty(), qPrintable(name + QStringLiteral(": ") + faults.join("; ")));
            // A mouse that came back gets its page anew: the box is another.
            if (box)
                QTRY_VERIFY2(QApplication::focusWidget() == box,
                             qPrintable(name + QStringLiteral(": the focus did not come back")));
            settleDeviceThread(*window);
            QVERIFY2(mouse->memory() == memory,
                     qPrintable(name + QStringLiteral(": the mouse was written")));
            QCOMPARE(page->cpiForm(0)->spinBox()->value(), value);
            QCOMPARE(page->cpiList(), stages);
        }
        // Every dialog class of the program was among them.
        const QSet<QString> missing = programDialogClasses() - shownClasses;
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("never shown by the window: ") +
                            QStringList(missing.values()).join(", ")));
    }
};

QTEST_MAIN(TstWindowOverlays)
#include "tst_windowoverlays.moc"
