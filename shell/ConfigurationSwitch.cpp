#include "ConfigurationSwitch.h"

#include "StyleSheetChange.h"

#include <QPushButton>

namespace {
QString configureStyle(const QString& picture, bool selected)
{
    const QString base = QStringLiteral(":/picture/picture/") + picture;
    if (selected)
        return QStringLiteral("QPushButton{border-image:url(%1_s.png);color:white;border:none;}")
            .arg(base);
    // Qt reads the alpha of rgba() as 0..255: the brand green is written
    // whole, or the text would be all but transparent.
    return QStringLiteral("QPushButton{border-image:url(%1.png);color:#00D862;border:none;}"
                          "QPushButton:hover{border-image:url(%1_hl.png);color:white;}")
        .arg(base);
}
} // namespace

ConfigurationSwitch::ConfigurationSwitch(const std::array<QPushButton*, kButtons>& buttons,
                                         QObject* parent)
    : QObject(parent), m_buttons(buttons)
{
    for (int i = 0; i < kButtons; ++i)
        connect(m_buttons[size_t(i)], &QPushButton::clicked, this,
                [this, number = i + 1] { emit chosen(number); });
}

void ConfigurationSwitch::mark(int configNumber)
{
    // The last button has a picture of its own (the row's end).
    for (int i = 0; i < kButtons; ++i)
        setStyleSheetWhenChanged(
            m_buttons[size_t(i)],
            configureStyle(QLatin1String(i < kButtons - 1 ? "set_btn_1" : "set_btn_2"),
                           i + 1 == configNumber));
}
