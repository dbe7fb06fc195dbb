/*
 * Keeps what one mouse key is known to do, draws the matching look and hands that knowledge on
 * when clicked. Giving the button a model forgets any earlier report. For a changed key the owner
 * calls setMouseButtonStyleSheetIsOriginal(false) first and setButtonTrueValue after it, as the
 * first call clears the three assignment values that the second stores.
 */
#include "MyPushButton.h"

#include "ButtonChangeType.h"
#include "KeyButtonLooks.h"
#include "MouseButtonNumber.h"
#include "StyleSheetChange.h"
#include "TextFit.h"

#include <QEvent>

namespace {
const QString kFontFamily = QStringLiteral("Source Han Sans CN");
constexpr double kTextShare = 0.8;
constexpr int kDefaultType = 11;
} // namespace

MyPushButton::MyPushButton(QWidget* parent, int key) : QPushButton(parent), m_key(key)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::NoFocus);
    // Without this attribute Qt need not send the hover events that event() turns into signals.
    setAttribute(Qt::WA_Hover);
    connect(this, &QPushButton::clicked, this, &MyPushButton::slot_SendShowKeySettingMessage);
    setMouseType(kDefaultType);
}

void MyPushButton::setButtonFont()
{
    QFont f = font();
    f.setFamily(kFontFamily);
    setFont(f);
}

void MyPushButton::setMouseType(int type)
{
    setButtonFont();
    m_mouseType = type;
    // The look below is the key's own, but what it does is unread until the
    // mouse reports the key (an earlier mouse's assignment is not this
    // one's): a click says so.
    m_isDefault = true;
    // This reset comes before the family check, so a type without a style forgets the old
    // assignment too, though its look and text stay.
    m_reported = false;
    m_changeType = m_trueValue = m_modifyKey = -1;
    const KeyStyleFamily family = keyStyleFamily(type);
    if (family == KeyStyleFamily::None)
        return;
    const KeyButtonLook look = keyButtonLook(family, m_key);
    if (look.pictures != KeyPictureSet::None) {
        resize(look.width, kKeyButtonHeight);
        setStyleSheetWhenChanged(this, unchangedKeyStyle(look.pictures));
    } else {
        setStyleSheetWhenChanged(this, QString());
    }
    // "Wheel up" and "Wheel down" stay apart however short they get.
    QStringList familyTexts;
    // All the family's names are gathered so that the shortened text can keep the part that tells
    // this key from the others.
    for (int key = FirstMouseButton; key <= LastMouseButton; ++key)
        familyTexts << keyDefaultTextString(family, key);
    const QString text = keyDefaultTextString(family, m_key);
    setElidedButtonText(this, text, kTextShare, distinguishingPart(text, familyTexts));
}

// Stores values only; neither the look nor m_isDefault changes here.
void MyPushButton::setButtonTrueValue(int changeType, int buttonTrueValue, int modifyKeyValue)
{
    m_reported = true;
    m_changeType = changeType;
    m_trueValue = buttonTrueValue;
    m_modifyKey = modifyKeyValue;
}

void MyPushButton::setMouseButtonStyleSheetIsOriginal(bool state)
{
    m_isDefault = state;
    m_reported = true;
    m_changeType = m_trueValue = m_modifyKey = -1;
    // The state above is already stored when a key without pictures returns early, so a click
    // still reports correctly.
    const KeyPictureSet pictures = keyStatePictureSet(m_mouseType, m_key);
    if (pictures == KeyPictureSet::None)
        return; // a key the family does not show
    setStyleSheetWhenChanged(this, state ? unchangedKeyStyle(pictures) : changedKeyStyle(pictures));
}

// An unreported key sends kButtonAssignmentUnread, a default key sends -1 three times, and a
// changed key sends its stored assignment.
void MyPushButton::slot_SendShowKeySettingMessage()
{
    if (!m_reported)
        emit sig_ShowKeySettingDialog(m_key, kButtonAssignmentUnread, -1, -1);
    else if (m_isDefault)
        emit sig_ShowKeySettingDialog(m_key, -1, -1, -1);
    else
        emit sig_ShowKeySettingDialog(m_key, m_changeType, m_trueValue, m_modifyKey);
}

bool MyPushButton::event(QEvent* event)
{
    if (event->type() == QEvent::HoverEnter)
        emit sig_ShowMouseLeftLabel(true, m_key);
    else if (event->type() == QEvent::HoverLeave)
        emit sig_ShowMouseLeftLabel(false, m_key);
    // The base class still needs the hover events for its own drawing, and every other event for
    // clicks.
    return QPushButton::event(event);
}
