/*
 * Drags the whole window by its title bar: a press stores the cursor's offset from the window, and
 * moves subtract it again until the release.
 */
#include "TitleWidget.h"
#include "ui_TitleWidget.h"

#include <QApplication>
#include <QMouseEvent>

TitleWidget::TitleWidget(QWidget* parent) : QWidget(parent), ui(new Ui::TitleWidget)
{
    ui->setupUi(this);
}

TitleWidget::~TitleWidget()
{
    delete ui;
}

void TitleWidget::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    // Pressed at (500, 300) with the window at (400, 280), the offset is (100, 20).
    m_dragOffset = event->globalPos() - window()->pos();
}

void TitleWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || event->buttons() == Qt::NoButton)
        return;
    const QPoint target = event->globalPos() - m_dragOffset;
    // A target within the drag distance of the screen's origin is not taken.
    if (target.manhattanLength() > QApplication::startDragDistance())
        window()->move(target);
}

void TitleWidget::mouseReleaseEvent(QMouseEvent*)
{
    m_pressed = false;
}
