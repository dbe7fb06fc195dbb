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
};

QTEST_MAIN(TstStyleSheetChange)
#include "tst_stylesheetchange.moc"
