#pragma once
#include <QPoint>
#include <QWidget>

namespace Ui {
class TitleWidget;
}

// The title bar of the frameless main window: dragging it moves the window.
class TitleWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TitleWidget(QWidget* parent = nullptr);
    ~TitleWidget() override;

signals:
    // Kept for the window's form; the bar moves the window itself.
    void sendMovePosition(QPoint position);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Ui::TitleWidget* ui;
    bool m_pressed = false;
    QPoint m_dragOffset; // cursor minus window position at the press
};
