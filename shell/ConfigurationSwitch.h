#pragma once
// The window's row of the five configuration buttons: a click chooses that
// configuration (chosen), and the button of the configuration the device
// controller reported is marked (mark; any number outside 1..5, 0 among
// them, marks none). It keeps no number: which configuration is current is
// the controller's (DCDataHandle::markedConfiguration).
#include <QObject>

#include <array>

class QPushButton;

class ConfigurationSwitch : public QObject
{
    Q_OBJECT
public:
    static constexpr int kButtons = 5;

    ConfigurationSwitch(const std::array<QPushButton*, kButtons>& buttons, QObject* parent);

    void mark(int configNumber);

signals:
    void chosen(int configNumber);

private:
    const std::array<QPushButton*, kButtons> m_buttons;
};
