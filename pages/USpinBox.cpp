#include "USpinBox.h"

#include "TranslateArray.h"
#include "UnreadSign.h"

#include <QEvent>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QWheelEvent>

namespace {
// An entry that takes no input shows it: grey frame and text.
const char* const kEditStyle =
    "QLineEdit{background:transparent;border:1px solid #00D862;color:#ffffff;}"
    "QLineEdit:disabled{border-color:#616161;color:#616161;}";
// What an unused stage's entry shows in place of a value.
constexpr int kOffText = 480;
// What an entry whose value was never read shows: a dash, in every language.
const char* const kUpStyle =
    "QPushButton{background:transparent;border-image:url(:/picture/picture/adjust_btn_top "
    "copy.png);}QPushButton:hover{background:transparent;border-image:url(:/picture/picture/"
    "adjust_btn_top_hl copy.png);}QPushButton:pressed{border-image:url(:/picture/picture/"
    "adjust_btn_top_s copy.png);}";
const char* const kDownStyle =
    "QPushButton{background:transparent;border-image:url(:/picture/picture/adjust_btn_fall "
    "copy.png);}QPushButton:hover{border-image:url(:/picture/picture/adjust_btn_fall_hl "
    "copy.png);}QPushButton:pressed{border-image:url(:/picture/picture/adjust_btn_fall_s "
    "copy.png);}";
} // namespace

USpinBox::USpinBox(QWidget* parent)
    : QWidget(parent), m_lineEdit(new QLineEdit(this)), m_upButton(new QPushButton(this)),
      m_downButton(new QPushButton(this))
{
    m_steps.minimum = 1;
    m_steps.maximum = 100;
    m_steps.step = m_steps.upperStep = m_steps.boundary = 1;
    m_lineEdit->setText(QString::number(m_steps.minimum));

    resize(60, 22);
    setProperty("mainSpinBox", true);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("QWidget{background:transparent;}"));

    m_lineEdit->setGeometry(0, 0, 44, 22);
    m_lineEdit->setValidator(new QIntValidator(1, 16000, m_lineEdit));
    m_lineEdit->setAlignment(Qt::AlignCenter);
    m_lineEdit->setFocusPolicy(Qt::ClickFocus);
    m_lineEdit->setStyleSheet(QString::fromLatin1(kEditStyle));
    m_lineEdit->installEventFilter(this);

    m_upButton->setGeometry(44, 0, 14, 11);
    m_upButton->setFocusPolicy(Qt::NoFocus);
    m_upButton->setStyleSheet(QString::fromLatin1(kUpStyle));
    m_downButton->setGeometry(44, 11, 14, 11);
    m_downButton->setFocusPolicy(Qt::NoFocus);
    m_downButton->setStyleSheet(QString::fromLatin1(kDownStyle));

    // Through the virtual slots, so that each kind steps its own way.
    connect(m_upButton, &QPushButton::clicked, this, [this] { slot_UpButtonClicked(); });
    connect(m_downButton, &QPushButton::clicked, this, [this] { slot_DownButtonClicked(); });
}

void USpinBox::setSteps(const CpiSteps& steps)
{
    m_steps = steps;
    m_lineEdit->setText(QString::number(steps.minimum));
}

int USpinBox::value() const
{
    return m_lineEdit->text().toInt();
}

void USpinBox::setValue(int v)
{
    // No value (an unused stage) is shown as off, not as a 0 below the
    // range; the entry's value then reads 0.
    if (v <= 0) {
        m_lineEdit->clear();
        m_lineEdit->setPlaceholderText(translatedText(kOffText));
    } else {
        m_lineEdit->setText(QString::number(v));
    }
    m_storedValue = v;
    m_unread = false;
}

void USpinBox::setUnread()
{
    m_lineEdit->clear();
    m_lineEdit->setPlaceholderText(kUnreadSign);
    m_storedValue = 0;
    m_unread = true;
}

void USpinBox::setValueAndNotify(int v)
{
    v = qMax(v, m_steps.minimum);
    m_lineEdit->setText(QString::number(v));
    m_lineEdit->setCursorPosition(m_lineEdit->text().size());
    m_storedValue = v;
    m_unread = false;
    emit sig_SpinBoxValueChange(v);
    emit sig_CpiSliderChange(false);
}

void USpinBox::setEnabled(bool on)
{
    m_enabled = on;
    QWidget::setEnabled(on);
}

// The buttons and keys step from the value the entry would take (a typed
// 1234 steps from 1200), so every value sent lies on the grid.
void USpinBox::slot_UpButtonClicked()
{
    const int v = committedValue(m_steps, value());
    if (canStepUp(m_steps, v))
        setValueAndNotify(stepUp(m_steps, v));
}

void USpinBox::slot_DownButtonClicked()
{
    const int v = committedValue(m_steps, value());
    if (canStepDown(m_steps, v))
        setValueAndNotify(stepDown(m_steps, v));
}

void USpinBox::slot_LineEditEditFinished()
{
    setValueAndNotify(committedValue(m_steps, value()));
}

void USpinBox::commitEntry()
{
    // An unread entry left empty has nothing to commit: it still shows
    // that its value is not known.
    if (m_unread && m_lineEdit->text().isEmpty())
        return;
    int last = m_storedValue;
    if (last < m_steps.minimum || last > m_steps.maximum)
        last = m_steps.minimum;
    if (m_lineEdit->text().isEmpty()) {
        // An emptied entry gets the last value back, and reports it.
        setValue(last);
        slot_LineEditEditFinished();
    } else if (last != value()) {
        slot_LineEditEditFinished();
    }
}

bool USpinBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lineEdit && m_enabled) {
        if (const int step = arrowKeyStep(event)) {
            // Up and Down step as the buttons do, from the value shown.
            if (step > 0)
                slot_UpButtonClicked();
            else
                slot_DownButtonClicked();
            return true;
        }
        if (event->type() == QEvent::Wheel && m_lineEdit->hasFocus()) {
            // A notch is a step of the buttons, reported at once.
            const int notches = wheelNotches(event);
            for (int i = 0; i < qAbs(notches); ++i) {
                if (notches > 0)
                    slot_UpButtonClicked();
                else
                    slot_DownButtonClicked();
            }
            return true;
        }
        // The entry keeps the keyboard after Enter (the next Up steps from
        // the committed value); Tab and a click elsewhere move it on. The
        // pointer plays no part: a cover shown under it while the mouse is
        // written takes no key from the entry.
        if (endsTheEntry(event))
            commitEntry();
    }
    return QWidget::eventFilter(watched, event);
}

int USpinBox::wheelNotches(const QEvent* event)
{
    const QPoint delta = static_cast<const QWheelEvent*>(event)->angleDelta();
    m_wheelAngle += delta.y() != 0 ? delta.y() : delta.x();
    const int notches = m_wheelAngle / QWheelEvent::DefaultDeltasPerStep;
    m_wheelAngle -= notches * QWheelEvent::DefaultDeltasPerStep;
    return notches;
}

int USpinBox::arrowKeyStep(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return 0;
    switch (static_cast<const QKeyEvent*>(event)->key()) {
    case Qt::Key_Up:
        return 1;
    case Qt::Key_Down:
        return -1;
    default:
        return 0;
    }
}

bool USpinBox::endsTheEntry(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusOut: // a click elsewhere, Tab to the next field, another window
        return true;
    case QEvent::KeyPress: {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab ||
               key == Qt::Key_Backtab;
    }
    default:
        return false;
    }
}
