#pragma once
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <functional>

class QDialog;

// One widget of a dialog as the user would see it.
struct WidgetState
{
    QString className;
    QString text; // label, button, line edit or text box text; "" otherwise
    QString toolTip;
    bool shown = false; // visible within its dialog
    QRect geometry;     // in its parent
};

// A dialog at one moment: its class, the properties its own class declares
// (a warning dialog's type, say) and its named widgets.
struct DialogSnapshot
{
    QString className;
    QString objectName;
    QVariantMap properties;
    QMap<QString, WidgetState> widgets;

    QString text(const QString& name) const { return widgets.value(name).text; }
    QString toolTip(const QString& name) const { return widgets.value(name).toolTip; }
    bool shown(const QString& name) const { return widgets.value(name).shown; }
    QVariant property(const char* name) const
    {
        return properties.value(QString::fromLatin1(name));
    }
};

// Plays the user in front of dialogs that run in nested event loops (exec):
// a short timer finds the visible dialogs, records every one that appears,
// and hands the dialogs to a script of steps, taken in order. A step waits
// for a visible dialog of its class (the most recent when several are shown)
// and clicks one of its buttons or runs a function on it. Actions run from
// the event loop, not from the timer, so an action that opens another nested
// dialog leaves the driver running for that one.
//
//     DialogDriver driver;
//     driver.click("WarningDialog", "OkButton");
//     window.showSomeWarning();          // returns once the step clicked OK
//     QCOMPARE(driver.acted().at(0).text("Title_Label"), "T1");
class DialogDriver : public QObject
{
    Q_OBJECT
public:
    explicit DialogDriver(int intervalMs = 10, QObject* parent = nullptr);
    ~DialogDriver() override;

    // Clicks the named button of the next dialog of the class. A button that
    // is missing, hidden or disabled is not clicked; that is an error.
    DialogDriver& click(const char* className, const QString& buttonName);
    // Runs the action on the next dialog of the class.
    DialogDriver& act(const char* className, std::function<void(QDialog*)> action);
    // Records the next dialog of the class and leaves it as it is.
    DialogDriver& expect(const char* className);

    // All steps taken (their actions have run).
    bool done() const { return m_stepsTaken == m_steps.size() && m_actionsRunning == 0; }
    // Runs the event loop until done or the time-out; true when done.
    bool waitUntilDone(int timeoutMs = 5000);

    // Every dialog that became visible, as it was then, in order.
    const QList<DialogSnapshot>& seen() const { return m_seen; }
    // Each step's dialog as it was just before the step's action.
    const QList<DialogSnapshot>& acted() const { return m_acted; }
    // What went wrong: a button that could not be clicked, a dialog gone.
    const QStringList& errors() const { return m_errors; }

    static QList<QDialog*> visibleDialogs();
    static DialogSnapshot snapshot(QDialog* dialog);

private:
    struct Step
    {
        QByteArray className;
        std::function<void(QDialog*)> action; // empty: record only
    };

    void tick();
    void noteAppearances(const QList<QDialog*>& visible);
    QDialog* newestOfClass(const QList<QDialog*>& visible, const QByteArray& className) const;
    DialogDriver& addStep(const char* className, std::function<void(QDialog*)> action);

    QTimer m_timer;
    QList<Step> m_steps;
    int m_stepsTaken = 0;
    int m_actionsRunning = 0;
    QList<QPointer<QDialog>> m_shown; // visible at the last tick, oldest first
    QList<DialogSnapshot> m_seen;
    QList<DialogSnapshot> m_acted;
    QStringList m_errors;
};
