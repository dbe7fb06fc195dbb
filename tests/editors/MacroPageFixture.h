#pragma once
// The macro page in an application directory of its own, with the "T<n>"
// texts, a recording clock the test moves, and the key events an X server
// delivers (XKB keycode and keysym), for the macro page's tests.
#include "JsonHandle.h"
#include "MacroEditWidget.h"
#include "ManualMacroClock.h"
#include "Paths.h"
#include "TestAppDir.h"
#include "TranslationFixture.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// A key as X11 reports it: Qt key, XKB keycode (evdev + 8), keysym, text.
struct X11Key
{
    int qtKey;
    quint32 keycode;
    quint32 keysym;
    const char* text;
};
namespace Keys {
const X11Key A{Qt::Key_A, 38, 0x61, "a"};
const X11Key B{Qt::Key_B, 56, 0x62, "b"};
const X11Key C{Qt::Key_C, 54, 0x63, "c"};
const X11Key LeftCtrl{Qt::Key_Control, 37, 0xffe3, ""};
const X11Key RightShift{Qt::Key_Shift, 62, 0xffe2, ""};
const X11Key PadFiveWithoutNumLock{Qt::Key_Clear, 84, 0xff9d, ""};
} // namespace Keys

// A key event as a macro file stores it (a press is state 0, a release 1;
// the time lapse is the delay after it).
inline QJsonObject keyEvent(int code, int state, int timeLapse)
{
    return QJsonObject{{"ValueType", 3},    {"MouseValue", -1},
                       {"KeyValue", code},  {"TimeLapse", timeLapse},
                       {"CoordinateX", -1}, {"CoordinateY", -1},
                       {"State", state},    {"Text", QString(QChar(code))}};
}

class MacroPageFixture
{
public:
    enum class Clock
    {
        Manual,
        Monotonic
    };
    // Manual: the test moves the recording clock (advance); Monotonic: the
    // page's own clock, for events that come in real time.
    explicit MacroPageFixture(Clock kind = Clock::Manual)
    {
        std::unique_ptr<ManualMacroClock> clock;
        if (kind == Clock::Manual) {
            clock = std::make_unique<ManualMacroClock>();
            m_clock = clock.get();
        }
        page = std::make_unique<MacroEditWidget>(nullptr, std::move(clock));
        warnings = std::make_unique<QSignalSpy>(
            page.get(), &MacroEditWidget::sig_ShowWarningWidgetOnMacroEditWidget);
        usage =
            std::make_unique<QSignalSpy>(page.get(), &MacroEditWidget::sig_SendEventMessageToGA);
        // Delete's question answered Delete at once, as the main window
        // does on the user's answer.
        deleteQuestions =
            std::make_unique<QSignalSpy>(page.get(), &MacroEditWidget::sig_AskToDeleteMacro);
        QObject::connect(page.get(), &MacroEditWidget::sig_AskToDeleteMacro, page.get(),
                         [this](const QString& path) { page->deleteMacro(path); });
        page->show();
        QCoreApplication::processEvents();
    }

    template <typename T = QWidget> T* child(const char* name) const
    {
        T* widget = page->findChild<T*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("the macro page has no %s", name);
        return widget;
    }
    QListWidget* macroList() const { return child<QListWidget>("MacroNameListWidget"); }
    QListWidget* eventList() const { return child<QListWidget>("EventListWidget"); }

    void advance(qint64 ms)
    {
        if (m_clock)
            m_clock->advance(ms);
    }

    void key(QEvent::Type type, const X11Key& key, bool autoRepeat = false)
    {
        QKeyEvent event(type, key.qtKey, Qt::NoModifier, key.keycode, key.keysym, 0,
                        QString::fromLatin1(key.text), autoRepeat);
        QApplication::sendEvent(page.get(), &event);
    }
    void press(const X11Key& k) { key(QEvent::KeyPress, k); }
    void release(const X11Key& k) { key(QEvent::KeyRelease, k); }

    void click(const char* button)
    {
        QTest::mouseClick(child<QAbstractButton>(button), Qt::LeftButton);
    }

    // A press on a row of a list, as the user selects it.
    void pressRow(QListWidget* list, int row)
    {
        QListWidgetItem* item = list->item(row);
        QVERIFY(item);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(item).center());
    }

    // A new name typed into the list's editor of a row and committed with
    // Return (the delegate commits on its next turn: the caller waits).
    void typeName(int row, const QString& name)
    {
        QListWidgetItem* item = macroList()->item(row);
        QVERIFY(item);
        macroList()->editItem(item);
        auto* editor = macroList()->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText(name);
        QTest::keyClick(editor, Qt::Key_Return);
    }

    // A macro file in the user's folder, listed and selected.
    QString selectNewMacro(const QJsonObject& content = QJsonObject{{"Name", "m"}})
    {
        const QString path = writeMacro(QStringLiteral("20260101000000000.json"), content);
        page->slot_reLoadMacroNamelist();
        pressRow(macroList(), 0);
        return path;
    }
    static QString writeMacro(const QString& fileName, const QJsonObject& content)
    {
        const QString path = PlayerCustomDir() + QLatin1Char('/') + fileName;
        JsonHandle().writeJsonFile(path, content);
        return path;
    }
    static QJsonObject fileObject(const QString& path) { return JsonHandle().readObject(path); }
    static QByteArray fileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QStringList rowTexts() const
    {
        QStringList texts;
        for (int i = 0; i < eventList()->count(); ++i)
            texts << eventList()->item(i)->text();
        return texts;
    }
    QStringList macroNames() const
    {
        QStringList names;
        for (int i = 0; i < macroList()->count(); ++i)
            names << macroList()->item(i)->text();
        return names;
    }

    TestAppDir appDir;
    TranslationFixture texts;
    std::unique_ptr<MacroEditWidget> page;
    std::unique_ptr<QSignalSpy> warnings;
    std::unique_ptr<QSignalSpy> usage;
    std::unique_ptr<QSignalSpy> deleteQuestions; // path and name of each question

private:
    ManualMacroClock* m_clock = nullptr;
};
