// The key buttons: look and text per family, the assignment each click asks
// the dialog for, and hover reports.
#include "KeyButtonLooks.h"
#include "ButtonChangeType.h"
#include "MyPushButton.h"
#include "TextFit.h"
#include "TranslationFixture.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

namespace {
void hover(QWidget* widget, QEvent::Type type)
{
    QHoverEvent event(type, QPointF(5, 5), QPointF(-1, -1));
    QApplication::sendEvent(widget, &event);
}
} // namespace

class TstMyPushButton : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_texts.reset(new TranslationFixture); }
    void cleanup() { m_texts.reset(); }

    void startsInTheQzr07Look()
    {
        MyPushButton button(nullptr, 4);
        QCOMPARE(button.mouseType(), 11);
        QCOMPARE(button.size(), QSize(150, 25));
        QCOMPARE(ownerStyleSheet(&button), unchangedKeyStyle(KeyPictureSet::K2));
        QCOMPARE(button.toolTip(), QString("T240"));
        QCOMPARE(button.font().family(), QString("Source Han Sans CN"));
        QCOMPARE(button.focusPolicy(), Qt::NoFocus);
    }

    // The click asks for the dialog with the key's assignment, with
    // -1, -1, -1 while the key has its own function, and with the unread
    // mark until the mouse reported the key (again after a new model).
    void theClickTriple()
    {
        MyPushButton button(nullptr, 7);
        button.show();
        QSignalSpy asked(&button, &MyPushButton::sig_ShowKeySettingDialog);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(asked.takeFirst(), (QList<QVariant>{7, kButtonAssignmentUnread, -1, -1}));
        QVERIFY(!button.isReported());

        // As the device reports a changed key: state first, then assignment.
        button.setMouseButtonStyleSheetIsOriginal(false);
        button.setButtonTrueValue(33, -1, 0);
        QCOMPARE(ownerStyleSheet(&button), changedKeyStyle(KeyPictureSet::Key1));
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(asked.takeFirst(), (QList<QVariant>{7, 33, -1, 0}));

        // Back to its own function: the assignment is cleared.
        button.setMouseButtonStyleSheetIsOriginal(true);
        QCOMPARE(ownerStyleSheet(&button), unchangedKeyStyle(KeyPictureSet::Key1));
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(asked.takeFirst(), (QList<QVariant>{7, -1, -1, -1}));

        // An assignment reported while the key counts as default is kept
        // but not sent.
        button.setButtonTrueValue(29, 65, 1);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(asked.takeFirst(), (QList<QVariant>{7, -1, -1, -1}));

        // A model set again (a mouse opened anew) gives the key its own look,
        // and what it does is unread until the mouse reports it: the earlier
        // assignment is not sent.
        button.setMouseButtonStyleSheetIsOriginal(false);
        button.setButtonTrueValue(33, -1, 0);
        button.setMouseType(11);
        QCOMPARE(ownerStyleSheet(&button), unchangedKeyStyle(KeyPictureSet::Key1));
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(asked.takeFirst(), (QList<QVariant>{7, kButtonAssignmentUnread, -1, -1}));
    }

    void familyLooksAndTexts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("key");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("text");
        QTest::newRow("A key 14") << 2 << 14 << QSize(144, 25)
                                  << unchangedKeyStyle(KeyPictureSet::J2r) << "CPI-";
        QTest::newRow("B key 17") << 3 << 17 << QSize(130, 25)
                                  << unchangedKeyStyle(KeyPictureSet::In) << "T250";
        QTest::newRow("C key 6") << 4 << 6 << QSize(186, 25)
                                 << unchangedKeyStyle(KeyPictureSet::Eight186) << "T242";
        QTest::newRow("D key 9") << 7 << 9 << QSize(130, 25)
                                 << unchangedKeyStyle(KeyPictureSet::K2In) << "T244";
        QTest::newRow("E key 10") << 11 << 10 << QSize(130, 25)
                                  << unchangedKeyStyle(KeyPictureSet::KIn) << "T251";
        QTest::newRow("F key 15") << 18 << 15 << QSize(130, 25)
                                  << unchangedKeyStyle(KeyPictureSet::In)
                                  << QString::fromUtf8("测滚轮向右");
    }
    void familyLooksAndTexts()
    {
        QFETCH(int, type);
        QFETCH(int, key);
        QFETCH(QSize, size);
        QFETCH(QString, style);
        QFETCH(QString, text);
        MyPushButton button(nullptr, key);
        button.setMouseType(type);
        QCOMPARE(button.size(), size);
        QCOMPARE(ownerStyleSheet(&button), style);
        QCOMPARE(button.toolTip(), text); // the full text, whatever was cut
        QVERIFY(!button.text().isEmpty());
    }

    void familyCKeys14To17HaveNoStyleOrText()
    {
        for (int key = 14; key <= 17; ++key) {
            MyPushButton button(nullptr, key);
            button.setMouseType(6);
            QCOMPARE(ownerStyleSheet(&button), QString());
            QCOMPARE(button.text(), QString());
            button.setMouseButtonStyleSheetIsOriginal(false);
            QCOMPARE(ownerStyleSheet(&button), QString()); // left untouched
        }
    }

    // Types without a button style keep their look; state styles then use
    // the family-E pictures, and family D its own exceptions.
    void stateStylesAcrossFamilies()
    {
        MyPushButton button(nullptr, 9);
        button.setMouseType(16);
        QCOMPARE(button.mouseType(), 16);
        QCOMPARE(ownerStyleSheet(&button), unchangedKeyStyle(KeyPictureSet::KIn)); // from type 11
        button.setMouseButtonStyleSheetIsOriginal(false);
        QCOMPARE(ownerStyleSheet(&button), changedKeyStyle(KeyPictureSet::KIn));

        MyPushButton left(nullptr, 4);
        left.setMouseType(8);
        QCOMPARE(left.styleSheet(), unchangedKeyStyle(KeyPictureSet::Key1));
        left.setMouseButtonStyleSheetIsOriginal(false);
        QCOMPARE(left.styleSheet(), changedKeyStyle(KeyPictureSet::K2));
    }

    void hoverMarksTheKey()
    {
        MyPushButton button(nullptr, 12);
        QSignalSpy marks(&button, &MyPushButton::sig_ShowMouseLeftLabel);
        hover(&button, QEvent::HoverEnter);
        hover(&button, QEvent::HoverLeave);
        QCOMPARE(marks.count(), 2);
        QCOMPARE(marks.at(0), (QList<QVariant>{true, 12}));
        QCOMPARE(marks.at(1), (QList<QVariant>{false, 12}));
    }

private:
    std::unique_ptr<TranslationFixture> m_texts;
};

QTEST_MAIN(TstMyPushButton)
#include "tst_mypushbutton.moc"
