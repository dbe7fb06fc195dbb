// The page stack whose pages are made inside it, so they are not styled
// twice.
#include "PageStack.h"
#include "TestAppDir.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QtTest>

namespace {

// Counts the style changes a widget is sent (each one a new styling of it).
class StyleChangeCounter : public QObject
{
public:
    explicit StyleChangeCounter(QWidget* watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::StyleChange)
            ++count;
        return false;
    }
};

// A page like the window's: a child with a style sheet of its own, styled
// while the page is built (as the text fitting does when it reads a font).
QWidget* makePage(QWidget* parent, const QString& name, StyleChangeCounter** counter)
{
    auto* page = new QWidget(parent);
    page->setObjectName(name);
    auto* label = new QLabel(QStringLiteral("text"), page);
    label->setStyleSheet(QStringLiteral("QLabel { color: white; font-size: 12px; }"));
    label->ensurePolished();
    *counter = new StyleChangeCounter(label);
    return page;
}

} // namespace

class TstPageStack : public QObject
{
    Q_OBJECT
    TestAppDir m_appDir;

private slots:
    void init() { qApp->setStyleSheet(QStringLiteral("QWidget { color: #616161; }")); }
    void cleanup() { qApp->setStyleSheet(QString()); }

    // The pages made inside the stack are stacked in the form's order, and
    // none of their widgets is styled again; a page added to a plain stack
    // after it was built is (the fault the stack avoids).
    void pagesMadeInsideTheStackAreNotStyledAgain()
    {
        QWidget window;
        auto* stack = new PageStack(&window);
        StyleChangeCounter* first = nullptr;
        StyleChangeCounter* second = nullptr;
        QWidget* page1 = makePage(stack, QStringLiteral("one"), &first);
        QWidget* page2 = makePage(stack, QStringLiteral("two"), &second);
        stack->stackChildPages();
        stack->stackChildPages(); // a second call adds nothing
        QCOMPARE(stack->count(), 2);
        QCOMPARE(stack->widget(0), page1);
        QCOMPARE(stack->widget(1), page2);
        stack->setCurrentIndex(1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(first->count, 0);
        QCOMPARE(second->count, 0);

        auto* plain = new QStackedWidget(&window);
        StyleChangeCounter* moved = nullptr;
        plain->addWidget(makePage(nullptr, QStringLiteral("three"), &moved));
        QVERIFY(moved->count > 0);
    }
};

QTEST_MAIN(TstPageStack)
#include "tst_pagestack.moc"
