// A state's style sheet set only when it changes: setting the same text again
// styles nothing anew.
#include "StyleSheetChange.h"
#include "TestAppDir.h"

#include <QEvent>
#include <QLabel>
#include <QtTest>

namespace {
// Counts the style changes a widget is told of.
class StyleChanges : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::StyleChange)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

class TstStyleSheetChange : public QObject
{
    Q_OBJECT
    TestAppDir m_appDir;

private slots:
    void onlyANewSheetStylesTheWidgetAgain()
    {
        QWidget parent;
        auto* child = new QLabel(QStringLiteral("text"), &parent);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        StyleChanges changes;
        child->installEventFilter(&changes);

        const QString red = QStringLiteral("color:red;");
        setStyleSheetWhenChanged(&parent, red);
        QCOMPARE(parent.styleSheet(), red);
        const int afterFirst = changes.count;
        QVERIFY(afterFirst > 0);

        setStyleSheetWhenChanged(&parent, red);
        QCOMPARE(changes.count, afterFirst);

        setStyleSheetWhenChanged(&parent, QStringLiteral("color:white;"));
        QVERIFY(changes.count > afterFirst);
        QCOMPARE(parent.styleSheet(), QStringLiteral("color:white;"));

        const int beforeClear = changes.count;
        setStyleSheetWhenChanged(&parent, QString());
        QVERIFY(parent.styleSheet().isEmpty());
        QVERIFY(changes.count > beforeClear);
    }

    // A picture's sheet for a widget on a hidden page of a shown window
    // waits for the widget's show (Qt would decode the picture at once for
    // a page the user may never open); the last one set wins. On a shown
    // widget, or before the window is shown, it is set at once.
    void aPictureSheetWaitsForTheShow()
    {
        QWidget window;
        auto* page = new QWidget(&window);
        auto* picture = new QLabel(page);
        const QString first = QStringLiteral("border-image: url(:/picture/picture/bg_pop.png);");
        const QString second = QStringLiteral("border-image: url(:/picture/picture/load.png);");
        setPictureSheetWhenShown(picture, first);
        QCOMPARE(picture->styleSheet(), first); // the window not shown yet

        page->hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        setPictureSheetWhenShown(picture, second);
        setPictureSheetWhenShown(picture, first);
        setPictureSheetWhenShown(picture, second);
        QCOMPARE(picture->styleSheet(), first);
        QCOMPARE(pendingOrCurrentStyleSheet(picture), second);
        page->show();
        QCOMPARE(picture->styleSheet(), second);
        QCOMPARE(pendingOrCurrentStyleSheet(picture), second);

        // On show, at once; a sheet still waiting is dropped for it.
        page->hide();
        setPictureSheetWhenShown(picture, first);
        page->show();
        QCOMPARE(picture->styleSheet(), first);
        setPictureSheetWhenShown(picture, second);
        QCOMPARE(picture->styleSheet(), second);
        page->hide();
        setPictureSheetWhenShown(picture, first);
        page->show();
        QCOMPARE(picture->styleSheet(), first);
    }
};

QTEST_MAIN(TstStyleSheetChange)
#include "tst_stylesheetchange.moc"
