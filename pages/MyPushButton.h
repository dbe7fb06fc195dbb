#pragma once
// One key button under the mouse picture, one per mouse button number. It
// shows the key's default name in the model family's look, turns to its
// "changed" look when the key's function differs from its default, keeps the
// key's current assignment, asks for the key setting dialog when clicked,
// and reports hover so that the page can mark the key on the mouse picture.
#include <QPushButton>

class MyPushButton : public QPushButton
{
    Q_OBJECT
public:
    MyPushButton(QWidget* parent, int key);

    // The family's size, default look and default text. Types without a
    // button style change only the font and the stored type.
    void setMouseType(int type);
    // The key's current assignment (change type, true value, modifier mask).
    void setButtonTrueValue(int changeType, int buttonTrueValue, int modifyKeyValue);

    int key() const { return m_key; }
    int mouseType() const { return m_mouseType; }
    bool isDefault() const { return m_isDefault; }
    // Whether the mouse reported the key since the model was given.
    bool isReported() const { return m_reported; }

signals:
    void sig_ShowKeySettingDialog(int button, int changeType, int trueMouseValue,
                                  int modifyKeyValue);
    void sig_ShowMouseLeftLabel(bool state, int button);

public slots:
    // True: the key has its own function again (look and assignment reset);
    // false: its function was changed (the changed look).
    void setMouseButtonStyleSheetIsOriginal(bool state);
    void slot_SendShowKeySettingMessage();

protected:
    bool event(QEvent* event) override;

private:
    void setButtonFont();

    const int m_key;
    int m_mouseType = 11;
    bool m_isDefault = true;
    bool m_reported = false;
    int m_changeType = -1;
    int m_trueValue = -1;
    int m_modifyKey = -1;
};
