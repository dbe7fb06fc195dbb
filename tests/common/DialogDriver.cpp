/*
 * A repeating timer drives the script. Each tick lists the visible dialogs, snapshots those that
 * have newly appeared into m_seen and, when the next step's dialog is up, snapshots it into
 * m_acted and queues the step's action. m_stepsTaken is the index of the next step, and
 * m_actionsRunning holds further steps back until the queued action begins. Failures are collected
 * in m_errors and do not stop the script, so a test has to look at them itself.
 */
#include "DialogDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QTextEdit>
#include <QtTest>

namespace {

QString widgetText(const QWidget* widget)
{
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    // An empty line edit shows its placeholder, so that is what counts as its text.
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text().isEmpty() ? edit->placeholderText() : edit->text();
    if (auto* edit = qobject_cast<const QTextEdit*>(widget))
        return edit->toPlainText();
    return QString();
}

} // namespace

DialogDriver::DialogDriver(int intervalMs, QObject* parent) : QObject(parent)
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &DialogDriver::tick);
    // The timer runs before any step is added, so dialogs are recorded even without a script.
    m_timer.start();
}

DialogDriver::~DialogDriver() = default;

DialogDriver& DialogDriver::addStep(const char* className, std::function<void(QDialog*)> action)
{
    m_steps.append(Step{QByteArray(className), std::move(action)});
    return *this;
}

DialogDriver& DialogDriver::click(const char* className, const QString& buttonName)
{
    return addStep(className, [this, buttonName](QDialog* dialog) {
        auto* button = dialog->findChild<QAbstractButton*>(buttonName);
        if (!button)
            m_errors << QStringLiteral("no button %1").arg(buttonName);
        else if (!button->isVisibleTo(dialog) || !button->isEnabled())
            m_errors << QStringLiteral("button %1 cannot be clicked").arg(buttonName);
        else
            button->click();
    });
}

DialogDriver& DialogDriver::act(const char* className, std::function<void(QDialog*)> action)
{
    return addStep(className, std::move(action));
}

DialogDriver& DialogDriver::expect(const char* className)
{
    // The empty function makes tick() stop after taking the snapshot.
    return addStep(className, {});
}

bool DialogDriver::waitUntilDone(int timeoutMs)
{
    return QTest::qWaitFor([this] { return done(); }, timeoutMs);
}

QList<QDialog*> DialogDriver::visibleDialogs()
{
    QList<QDialog*> dialogs;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible())
            dialogs << dialog;
    }
    return dialogs;
}

DialogSnapshot DialogDriver::snapshot(QDialog* dialog)
{
    DialogSnapshot shot;
    const QMetaObject* meta = dialog->metaObject();
    shot.className = QString::fromLatin1(meta->className());
    shot.objectName = dialog->objectName();
    // Property indexes run from the base class down, so starting at QDialog's count skips
    // everything inherited from QDialog and its bases.
    for (int i = QDialog::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        shot.properties.insert(QString::fromLatin1(property.name()), property.read(dialog));
    }
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        // The map is keyed by object name: unnamed widgets have no key, and of two widgets with
        // the same name the later one replaces the earlier.
        if (widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        WidgetState state;
        state.className = QString::fromLatin1(widget->metaObject()->className());
        state.text = widgetText(widget);
        state.toolTip = widget->toolTip();
        state.shown = widget->isVisibleTo(dialog);
        state.geometry = widget->geometry();
        shot.widgets.insert(widget->objectName(), state);
    }
    return shot;
}

void DialogDriver::noteAppearances(const QList<QDialog*>& visible)
{
    // Survivors are kept first and newcomers appended, which keeps m_shown oldest first: with A
    // and B shown, B closing and C opening gives A, C. A dialog that is hidden at one tick and
    // visible at a later one counts as new and is recorded again.
    QList<QPointer<QDialog>> stillShown;
    for (const QPointer<QDialog>& dialog : qAsConst(m_shown)) {
        if (dialog && visible.contains(dialog.data()))
            stillShown << dialog;
    }
    for (QDialog* dialog : visible) {
        bool known = false;
        for (const QPointer<QDialog>& shown : qAsConst(stillShown))
            known = known || shown.data() == dialog;
        if (!known) {
            stillShown << QPointer<QDialog>(dialog);
            m_seen << snapshot(dialog);
        }
    }
    m_shown = stillShown;
}

QDialog* DialogDriver::newestOfClass(const QList<QDialog*>& visible,
                                     const QByteArray& className) const
{
    // Walks from the newest end. inherits() also accepts base class names, so a step for "QDialog"
    // takes whichever dialog appeared last.
    for (int i = m_shown.size() - 1; i >= 0; --i) {
        QDialog* dialog = m_shown.at(i).data();
        if (dialog && visible.contains(dialog) && dialog->inherits(className.constData()))
            return dialog;
    }
    return nullptr;
}

void DialogDriver::tick()
{
    const QList<QDialog*> visible = visibleDialogs();
    noteAppearances(visible);
    // Appearances are noted before this check, so recording goes on while an action is pending or
    // the script has ended.
    if (m_stepsTaken >= m_steps.size() || m_actionsRunning > 0)
        return;
    const Step& step = m_steps.at(m_stepsTaken);
    QDialog* dialog = newestOfClass(visible, step.className);
    if (!dialog)
        return;
    // Counted before the action runs, so that ticks inside a nested dialog look at the following
    // step and not at this one again.
    ++m_stepsTaken;
    m_acted << snapshot(dialog);
    if (!step.action)
        return;
    // Run the action from the event loop, so that a nested exec it starts
    // does not sit inside this timer's handler (which would hold the timer).
    ++m_actionsRunning;
    QPointer<QDialog> target(dialog);
    // Copied because step refers into m_steps, whose storage may move if a step is added before
    // the queued call runs.
    const std::function<void(QDialog*)> action = step.action;
    QMetaObject::invokeMethod(
        this,
        [this, target, action] {
            // Released before the action runs: if the action opens a nested dialog, the steps for
            // that dialog must be able to run before the action returns.
            --m_actionsRunning;
            if (target)
                action(target.data());
            else
                m_errors << QStringLiteral("dialog closed before its step");
        },
        Qt::QueuedConnection);
}
