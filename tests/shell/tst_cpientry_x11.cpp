// The CPI entry of a stage row in the window on a simulated QZR07, typed
// into with the pointer and keyboard of a private X server: the loading
// cover that each write shows under the pointer takes no key from the entry,
// and a value typed with the pointer elsewhere is written on Enter.
#include "CPIForm.h"
#include "ControllerOnThread.h"
#include "CurrentGearConfig.h"
#include "CurrentMouseType.h"
#include "DCDataHandle.h"
#include "LoadMessageDialog.h"
#include "MainSettingWidget.h"
#include "MainWindow.h"
#include "QueuedTypes.h"
#include "SimBusFixture.h"
#include "SimKx860Mouse.h"
#include "ThreadCalls.h"
#include "TranslationFixture.h"
#include "USpinBox.h"
#include "WindowDeviceSteps.h"
#include "XServerSession.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QtTest>

#include <memory>

namespace {
constexpr USHORT kWiredQzr07 = 0x4130;

// Moves the pointer to the middle of the widget (and clicks there).
QString pointAt(QWidget* widget, bool click)
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    QStringList arguments{QStringLiteral("mousemove"), QString::number(at.x()),
                          QString::number(at.y())};
    if (click)
        arguments << QStringLiteral("click") << QStringLiteral("1");
    return XServerSession::current()->xdotool(arguments);
}
// Counts the times a widget is shown.
class ShowCounter : public QObject
{
public:
    ShowCounter(QWidget* widget, int* count) : m_count(count) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            ++*m_count;
        return false;
    }

private:
    int* m_count;
};
} // namespace

class TstCpiEntryX11 : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<SimBusFixture> m_bus;
    std::unique_ptr<TranslationFixture> m_texts;
    std::shared_ptr<SimKx860Mouse> m_mouse;
    std::unique_ptr<MainWindow> m_window;

    MainSettingWidget* page() const
    {
        return m_window->findChild<MainSettingWidget*>(QStringLiteral("MainSettingPage"));
    }
    void settle() { settleDeviceThread(*m_window); }
    // Until the loading cover is down, so that a click reaches the page.
    bool coverDown() const
    {
        auto* cover = m_window->findChild<LoadMessageDialog*>();
        return cover && !cover->isVisible();
    }
    // The stages the controller's mirror holds, which a change the mouse
    // took has reached.
    QList<DWORD> stagesInTheMouse() const
    {
        DCDataHandle* dc = m_window->deviceController();
        QList<DWORD> stages;
        ThreadCalls::runBlocking(dc, [dc, &stages] {
            DWORD cpi[7] = {};
            if (dc->manager() && dc->manager()->GetCPIStageMatrix(cpi, 1))
                for (DWORD value : cpi)
                    stages << value;
        });
        return stages;
    }

private slots:
    void initTestCase()
    {
        QZR07_REQUIRE_X_SERVER();
        registerQueuedTypes();
    }
    void init()
    {
        m_bus = std::make_unique<SimBusFixture>();
        m_texts = std::make_unique<TranslationFixture>();
        CurrentMouseType = 0;
        CurrentConfigObject.clear();
        m_mouse = std::make_shared<SimKx860Mouse>(kWiredQzr07);
        // Configuration 1 matches: the open asks nothing.
        ControllerOnThread::storeMatchingConfiguration(m_mouse, kWiredQzr07);
        SimHidBus::instance().plug(m_mouse);
        m_window = std::make_unique<MainWindow>();
        QVERIFY2(XServerSession::focus(m_window.get()), "the window did not become active");
        pollOnce(*m_window);
        settle();
        QTRY_VERIFY(!page()->isUnread());
        settle();
        QTRY_VERIFY(coverDown());
    }
    void cleanup()
    {
        m_window.reset();
        m_texts.reset();
        m_mouse.reset();
        m_bus.reset();
        CurrentMouseType = 0;
        CurrentConfigObject.clear();
    }

    // Up three times, each write showing the cover under the pointer while
    // the next key comes: three steps.
    void everyUpCounts()
    {
        CPIForm* row = page()->cpiForm(1);
        QLineEdit* entry = row->spinBox()->lineEdit();
        const int before = row->spinBox()->value();
        QVERIFY(before > 0);
        CPIForm probe(nullptr, 1);
        probe.setMouseType(11);
        probe.spinBox()->setValue(before);
        for (int i = 0; i < 3; ++i)
            probe.spinBox()->slot_UpButtonClicked();
        const int expected = probe.spinBox()->value();

        QCOMPARE(pointAt(entry, true), QString());
        QTRY_VERIFY(entry->hasFocus());
        // Each write shows the cover over the entry, under the pointer.
        auto* cover = m_window->findChild<LoadMessageDialog*>();
        QVERIFY(cover);
        int shown = 0;
        ShowCounter counter(cover, &shown);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(XServerSession::current()->keys({QStringLiteral("Up")}), QString());
            settle();
        }
        QVERIFY(shown > 0);
        QTRY_COMPARE(row->spinBox()->value(), expected);
        settle();
        QCOMPARE(int(stagesInTheMouse().value(1)), expected);
        QVERIFY(entry->hasFocus());
    }

    // Stage 4's entry clicked, the pointer taken away, a value typed and
    // Enter: the value is written.
    void aValueTypedWithThePointerElsewhereIsWritten()
    {
        CPIForm* row = page()->cpiForm(3);
        if (!row->checkBox()->isChecked())
            QTest::mouseClick(row->checkBox(), Qt::LeftButton);
        settle();
        QTRY_VERIFY(coverDown());
        QLineEdit* entry = row->spinBox()->lineEdit();
        QCOMPARE(pointAt(entry, true), QString());
        QTRY_VERIFY(entry->hasFocus());
        QCOMPARE(pointAt(page()->cpiForm(6), false), QString());
        QCOMPARE(XServerSession::current()->keys({QStringLiteral("ctrl+a"), QStringLiteral("8"),
                                                  QStringLiteral("0"), QStringLiteral("0"),
                                                  QStringLiteral("Return")}),
                 QString());
        settle();
        QTRY_COMPARE(row->spinBox()->value(), 800);
        settle();
        QCOMPARE(int(stagesInTheMouse().value(3)), 800);
    }
};

QZR07_X11_TEST_MAIN(TstCpiEntryX11)
#include "tst_cpientry_x11.moc"
