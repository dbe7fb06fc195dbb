#pragma once
#include <QDialog>
#include <QString>

namespace Ui {
class EditHeadImageDialog;
}

// Lets the user pick a picture as the account's avatar and shows it in the
// panel. The picture stays on screen only: nothing is stored or sent (the web
// service has no avatar endpoint). A left click outside the panel closes the
// dialog.
class EditHeadImageDialog : public QDialog
{
    Q_OBJECT
public:
    explicit EditHeadImageDialog(QWidget* parent = nullptr);
    ~EditHeadImageDialog() override;

    // Loads the file and shows it stretched to the picture label; a file
    // that is no picture gives the message box and changes nothing.
    bool showPicture(const QString& path);

    // The panel in dialog coordinates; a press strictly inside keeps the
    // dialog open.
    static bool isInsidePanel(const QPoint& position);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // The standard open-file dialog; an empty answer is a cancel.
    virtual QString askForPictureFile();

private slots:
    void on_ChoosePictureButton_clicked();

private:
    Ui::EditHeadImageDialog* ui;
};
