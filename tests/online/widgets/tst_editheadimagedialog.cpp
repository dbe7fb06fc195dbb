// The avatar dialog: picking a picture, a broken one, and closing by a click
// outside the panel.
#include "DialogDriver.h"
#include "EditHeadImageDialog.h"
#include "TestAppDir.h"

#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

namespace {

// The dialog with the user's answer to the file question given.
class AnsweredDialog : public EditHeadImageDialog
{
public:
    // The answer is fixed when the dialog is built; a null string stands for a file question the
    // user cancelled.
    explicit AnsweredDialog(const QString& answer) : m_answer(answer) {}
    int asked = 0;

protected:
    // Takes the place of the real file question, which would wait for a user. The count lets a
    // test tell a button that never asked from an answer that was ignored.
    QString askForPictureFile() override
    {
        ++asked;
        return m_answer;
    }

private:
    QString m_answer;
};

} // namespace

class TstEditHeadImageDialog : public QObject
{
    Q_OBJECT
private slots:
    void pressesOutsideClose_data()
    {
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("closes");
        // The rows fix the panel's borders to the pixel: x 265 closes and 266 does not, 701 does
        // not and 702 closes. Downwards, y 450 is still inside and 451 is out.
        QTest::newRow("left on the left edge") << QPoint(265, 300) << int(Qt::LeftButton) << true;
        QTest::newRow("left inside") << QPoint(266, 300) << int(Qt::LeftButton) << false;
        QTest::newRow("left on the right edge") << QPoint(702, 300) << int(Qt::LeftButton) << true;
        QTest::newRow("left just inside right") << QPoint(701, 450) << int(Qt::LeftButton) << false;
        QTest::newRow("left below") << QPoint(400, 451) << int(Qt::LeftButton) << true;
        QTest::newRow("left far away") << QPoint(10, 10) << int(Qt::LeftButton) << true;
        // The same point as the row before, so the button alone makes the difference.
        QTest::newRow("right far away") << QPoint(10, 10) << int(Qt::RightButton) << false;
        QTest::newRow("middle far away") << QPoint(10, 10) << int(Qt::MiddleButton) << false;
    }
    void pressesOutsideClose()
    {
        QFETCH(QPoint, position);
        QFETCH(int, button);
        QFETCH(bool, closes);
        EditHeadImageDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The press lands on the dialog itself (the panel's children take
        // presses inside it), at the dialog's coordinates.
        QMouseEvent press(QEvent::MouseButtonPress, position, Qt::MouseButton(button),
                          Qt::MouseButton(button), Qt::NoModifier);
        // sendEvent delivers before it returns, so the visibility can be compared on the next line
        // without waiting.
        QApplication::sendEvent(&dialog, &press);
        QCOMPARE(!dialog.isVisible(), closes);
    }

    void pictureStretchedToLabel()
    {
        TestAppDir app;
        // The picture is 3:1 and the label square. Scaled with its proportions kept it would be
        // 150x50, and the size and the pixel at (140, 140) checked below would both fail.
        QImage wide(300, 100, QImage::Format_RGB32);
        wide.fill(Qt::green);
        const QString path = app.filePath("wide.png");
        QVERIFY(wide.save(path));
        AnsweredDialog dialog(path);
        dialog.show();
        dialog.findChild<QPushButton*>("ChoosePictureButton")->click();
        QCOMPARE(dialog.asked, 1);
        const QLabel* head = dialog.findChild<QLabel*>("HeadLabel");
        QCOMPARE(head->pixmap(Qt::ReturnByValue).size(), QSize(150, 150));
        QCOMPARE(head->pixmap(Qt::ReturnByValue).toImage().pixelColor(140, 140), QColor(Qt::green));
    }

    void cancelledChoiceChangesNothing()
    {
        // Braces are needed here: with round brackets the line would declare a function instead of
        // a dialog.
        AnsweredDialog dialog{QString()};
        dialog.show();
        DialogDriver driver;
        dialog.findChild<QPushButton*>("ChoosePictureButton")->click();
        QCOMPARE(dialog.asked, 1);
        // Gives a box that opens a little later the time to be seen by the driver.
        QTest::qWait(30);
        for (const DialogSnapshot& seen : driver.seen())
            QCOMPARE(seen.className, QString("EditHeadImageDialog"));
        QVERIFY(dialog.isVisible());
    }

    void brokenPictureLeavesLabel()
    {
        TestAppDir app;
        app.writeFile("broken.png", "not a picture at all");
        EditHeadImageDialog dialog;
        dialog.show();
        DialogDriver driver;
        // Set up before the call, so that a box which blocks inside showPicture still gets its
        // answer.
        driver.act("QMessageBox", [](QDialog* d) { d->accept(); });
        QVERIFY(!dialog.showPicture(app.filePath("broken.png")));
        QVERIFY(driver.waitUntilDone());
        QCOMPARE(driver.acted().at(0).properties.value("text").toString(),
                 QString("打开图像失败!"));
        const QLabel* head = dialog.findChild<QLabel*>("HeadLabel");
        QVERIFY(head->pixmap(Qt::ReturnByValue).isNull());
    }
};

QTEST_MAIN(TstEditHeadImageDialog)
#include "tst_editheadimagedialog.moc"
