#pragma once
// The numbers by which every part of the program names a mouse button. Which
// of them a model has is decided by the main settings page's key layout.
enum MouseButtonNumber : int
{
    LeftKeyButton = 4,
    MidKeyButton = 5,
    RightKeyButton = 6,
    ForwardKeyButton = 7,
    BackKeyButton = 8,
    RightSideForwardButton = 9, // the right-hand side pair of some models
    RightSideBackButton = 10,
    WheelForwardButton = 11,
    WheelBackButton = 12,
    DpiAddButton = 13,
    DpiReduceButton = 14,
    Custom1Button = 15,
    Custom2Button = 16,
    Custom3Button = 17,
    FirstMouseButton = LeftKeyButton,
    LastMouseButton = Custom3Button,
};

constexpr bool isMouseButton(int key)
{
    return key >= FirstMouseButton && key <= LastMouseButton;
}
