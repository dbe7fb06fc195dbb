#pragma once
// What the warning dialog tests share: a window-sized host for the overlay,
// the "T<n>" texts, an application directory, captured web pages, and a spy
// on every signal the dialog declares.
#include "TestAppDir.h"
#include "TranslationFixture.h"
#include "UrlCapture.h"
#include "WarningDialog.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <QWidget>

#include <map>
#include <memory>

// Every signal of one dialog, by name.
class SignalSpies
{
public:
    explicit SignalSpies(QObject* object)
    {
        const QMetaObject* meta = object->metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            const QByteArray signal = "2" + method.methodSignature();
            m_spies[QString::fromLatin1(method.name())] =
                std::make_unique<QSignalSpy>(object, signal.constData());
        }
    }
    int size() const { return int(m_spies.size()); }
    QSignalSpy& operator[](const QString& name) { return *m_spies.at(name); }
    // The names of the signals that fired, the usage event left out.
    QStringList firedFollowUps() const
    {
        QStringList names;
        for (const auto& [name, spy] : m_spies) {
            if (name != QLatin1String("sig_SendUIEventMessageToGA") && !spy->isEmpty())
                names << QStringLiteral("%1x%2").arg(name).arg(spy->count());
        }
        return names;
    }

private:
    std::map<QString, std::unique_ptr<QSignalSpy>> m_spies;
};

struct WarningDialogFixture
{
    TestAppDir app;
    TranslationFixture texts;
    UrlCapture urls;
    QWidget window;

    WarningDialogFixture()
    {
        window.resize(960, 640);
        window.show();
    }
};
