#include "LoadMessageDialog.h"
#include "OverlayKeyboard.h"
#include "ProgramLog.h"
#include "ui_LoadMessageDialog.h"

#include <QDebug>
#include <QEvent>
#include <QKeyEvent>
#include <QRegion>
#include <QPixmap>
#include <QTransform>

LoadMessageDialog::LoadMessageDialog(QWidget* parent, int tickMs)
    : QDialog(parent), ui(new Ui::LoadMessageDialog), m_tickMs(tickMs)
{
    ui->setupUi(this);
    // A child overlay of the window rather than a window of its own.
    setWindowFlags(Qt::FramelessWindowHint);
    // Keys typed meanwhile reach the control they were typed into: each
    // further Up of a stage's box is a further step, written after this one.
    OverlayKeyboard::leaveKeyboardBeneath(this);
    m_timer.setParent(this);
    connect(&m_timer, &QTimer::timeout, this, &LoadMessageDialog::transform);
    // Up at once, held by no owner: the window's stop (or a brief show)
    // lets it go after its turn.
    startCover(false);
}

LoadMessageDialog::~LoadMessageDialog()
{
    delete ui;
}

void LoadMessageDialog::slot_StartLoadingDialog()
{
    m_heldByWindow = true;
    startCover(false);
}

void LoadMessageDialog::slot_StartDeviceWork()
{
    m_heldByDevice = true;
    startCover(false);
}

void LoadMessageDialog::slot_StopDeviceWork()
{
    m_heldByDevice = false;
    stopUnlessHeld();
}

void LoadMessageDialog::startCover(bool clicksGoThrough)
{
    qCDebug(programLog) << "slot_StartLoadingDialog";
    // Work under way keeps the window's controls from clicks; a brief sign
    // that a setting was taken lets the next click reach the control.
    setAttribute(Qt::WA_TransparentForMouseEvents, clicksGoThrough);
    m_timer.stop();
    m_timer.start(m_tickMs);
    show();
    m_stopPending = false;
}

void LoadMessageDialog::slot_StopLoadingDialog()
{
    m_heldByWindow = false;
    stopUnlessHeld();
}

void LoadMessageDialog::stopUnlessHeld()
{
    // An owner whose work goes on keeps it; its own stop ends the cover.
    if (m_heldByWindow || m_heldByDevice)
        return;
    if (m_tickCount < kTicksPerTurn) {
        m_stopPending = true;
        return;
    }
    m_stopPending = false;
    m_timer.stop();
    hide();
    qCDebug(programLog) << "-----------";
}

void LoadMessageDialog::showBriefly()
{
    // A cover already up for work stays closed to clicks.
    startCover(isVisible() ? testAttribute(Qt::WA_TransparentForMouseEvents) : true);
    m_stopPending = true;
}

void LoadMessageDialog::transform()
{
    if (m_tickCount >= kTicksPerTurn) {
        if (m_stopPending)
            stopUnlessHeld();
        m_tickCount = 0;
    }
    const QPixmap spinner(QString::fromLatin1(kSpinnerPicture));
    ui->label->setPixmap(spinner.transformed(QTransform().rotate(m_tickCount * 90.0)));
    ++m_tickCount;
}

void LoadMessageDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void LoadMessageDialog::letClicksThrough(const QList<QWidget*>& controls)
{
    for (QWidget* control : controls) {
        m_clickable << control;
        control->installEventFilter(this);
    }
    leaveOutControls();
}

void LoadMessageDialog::leaveOutControls()
{
    QRegion covered(rect());
    QWidget* const window = parentWidget();
    for (const QPointer<QWidget>& control : qAsConst(m_clickable)) {
        if (!control || !window || !control->isVisibleTo(window))
            continue;
        const QPoint at = mapFrom(window, control->mapTo(window, QPoint(0, 0)));
        covered -= QRegion(QRect(at, control->size()));
    }
    if (covered == QRegion(rect()))
        clearMask();
    else
        setMask(covered);
}

bool LoadMessageDialog::event(QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Resize ||
        event->type() == QEvent::Move)
        leaveOutControls();
    return QDialog::event(event);
}

bool LoadMessageDialog::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        leaveOutControls();
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
