// The page bindings on their own, with a device controller that opens no
// device: every page value the controller sends is passed on under the same
// name, first running the steps the window shows an open in (the loading
// cover's signals do not wait), and a value sent from the device thread
// before a page is bound reaches a page bound while it waits in the queue.
#include "DCDataHandle.h"
#include "PageBindings.h"
#include "QueuedTypes.h"
#include "StepQueue.h"
#include "TestAppDir.h"
#include "ThreadCalls.h"

#include <QMetaMethod>
#include <QThread>
#include <QtTest>

#include <vector>

namespace {

// What a bound page would see: each call recorded in the log it shares with
// the steps.
class PageStandIn : public QObject
{
    Q_OBJECT
public:
    explicit PageStandIn(QStringList* log) : m_log(log) {}

public slots:
    void seen() { *m_log << QStringLiteral("page"); }

private:
    QStringList* m_log;
};

// Emits a signal of sender with value-initialised arguments of its types.
bool emitWithDefaultArguments(QObject* sender, const QMetaMethod& signal)
{
    std::vector<QVariant> values;
    std::vector<void*> arguments{nullptr};
    for (int p = 0; p < signal.parameterCount(); ++p) {
        values.emplace_back(signal.parameterType(p), nullptr);
        if (!values.back().isValid())
            return false;
    }
    for (QVariant& value : values)
        arguments.push_back(value.data());
    QMetaObject::metacall(sender, QMetaObject::InvokeMetaMethod, signal.methodIndex(),
                          arguments.data());
    return true;
}

} // namespace

class TstPageBindings : public QObject
{
    Q_OBJECT
    TestAppDir m_appDir;

private slots:
    void initTestCase() { registerQueuedTypes(); }

    // Each signal of the bindings, sent by the controller's signal of its
    // name: a page bound to it sees it after the open's waiting steps have
    // run, except the loading cover's, which does not wait for them.
    void everyPageValueRunsTheOpensStepsFirst()
    {
        DCDataHandle controller;
        StepQueue steps;
        PageBindings bindings(&controller, &steps);
        const QMetaObject& meta = PageBindings::staticMetaObject;
        const QMetaMethod seen =
            PageStandIn::staticMetaObject.method(PageStandIn::staticMetaObject.indexOfSlot("seen()"));
        int values = 0;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod signal = meta.method(i);
            if (signal.methodType() != QMetaMethod::Signal)
                continue;
            const QByteArray name = signal.name();
            const int sent = DCDataHandle::staticMetaObject.indexOfSignal(signal.methodSignature());
            QVERIFY2(sent >= 0, name + " is no signal of the controller");

            QStringList log;
            PageStandIn page(&log);
            QVERIFY(connect(&bindings, signal, &page, seen));
            steps.add([&log] { log << QStringLiteral("step"); });
            QVERIFY2(emitWithDefaultArguments(&controller, DCDataHandle::staticMetaObject.method(sent)),
                     name + " carries a type without a registered meta type");
            const bool cover = name == "sig_ShowLoadingDialog" || name == "sig_EndLoadingDialog";
            const QStringList expected = cover ? QStringList{"page"} : QStringList{"step", "page"};
            QVERIFY2(log == expected, name + " gave: " + log.join(", ").toUtf8());
            steps.flush();
            ++values;
        }
        QVERIFY(values >= 9);
    }

    // The values the controller sends from its thread while the window's form
    // is still being built wait in the GUI thread's queue, and reach the
    // pages bound before it runs.
    void aValueSentBeforeThePageIsBoundReachesIt()
    {
        QThread thread;
        auto* controller = new DCDataHandle;
        controller->moveToThread(&thread);
        StepQueue steps;
        PageBindings bindings(controller, &steps);
        thread.start();
        ThreadCalls::runBlocking(controller, [controller] {
            emit controller->sig_SetCurrentReportRate(2);
            emit controller->sig_VersionNumber(31);
        });

        QList<int> rates;
        QList<int> versions;
        connect(&bindings, &PageBindings::sig_SetCurrentReportRate, this,
                [&rates](int rate) { rates << rate; });
        connect(&bindings, &PageBindings::sig_VersionNumber, this,
                [&versions](int version) { versions << version; });
        QTRY_COMPARE(versions, QList<int>{31});
        QCOMPARE(rates, QList<int>{2});

        thread.quit();
        QVERIFY(thread.wait(10000));
        delete controller;
    }
};

QTEST_GUILESS_MAIN(TstPageBindings)
#include "tst_pagebindings.moc"
