/*
 * Runs the avatar dialog: the button asks for a file, showPicture() loads it and puts it on the
 * label, and a left press outside the fixed panel area closes the dialog.
 */
#include "EditHeadImageDialog.h"
#include "ui_EditHeadImageDialog.h"

#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>

EditHeadImageDialog::EditHeadImageDialog(QWidget* parent)
    : QDialog(parent), ui(new Ui::EditHeadImageDialog)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint);
    // Qt paints a style sheet background on a plain QWidget or a custom subclass only with this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
    for (QWidget* panel : {ui->widget, ui->PreviewWidget})
        panel->setAttribute(Qt::WA_StyledBackground);
}

EditHeadImageDialog::~EditHeadImageDialog()
{
    delete ui;
}

QString EditHeadImageDialog::askForPictureFile()
{
    return QFileDialog::getOpenFileName(this, QStringLiteral("选择图像"), QString(),
                                        QStringLiteral("Images (*.png *.bmp *.jpg *.tif)"));
}

void EditHeadImageDialog::on_ChoosePictureButton_clicked()
{
    const QString path = askForPictureFile();
    if (path.isEmpty())
        return;
    showPicture(path);
}

bool EditHeadImageDialog::showPicture(const QString& path)
{
    QImage image;
    // The label is touched only after a successful load, so a bad file keeps the former picture.
    if (!image.load(path)) {
        QMessageBox::information(this, QStringLiteral("打开图像失败"),
                                 QStringLiteral("打开图像失败!"), QMessageBox::Ok);
        return false;
    }
    const QSize size = ui->HeadLabel->size();
    ui->HeadLabel->setPixmap(
        QPixmap::fromImage(image.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    return true;
}

// The borders themselves count as outside: (266, 276) is inside, while (265, 300) is not and
// closes the dialog.
bool EditHeadImageDialog::isInsidePanel(const QPoint& position)
{
    return position.x() > 265 && position.x() < 702 && position.y() > 275 && position.y() < 451;
}

void EditHeadImageDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !isInsidePanel(event->pos()))
        close();
}
