#pragma once
// The texts of usage events (category, action, label, view screen), shared by
// every page. They are sent to the analytics service as they stand, so their
// characters matter; some are prefixes to which a value is appended.
#include <QString>

extern const QString GA_UI_EVENT;               // category: a user-interface event
extern const QString GA_OPERATION_EVENT;        // category: an operation event
extern const QString GA_CHANGE_KEY;             // action: button assignment changed
extern const QString GA_CHANGE_KEY_BASIC;       // action: button set to a basic function
extern const QString GA_CHANGE_KEY_MACRO;       // action: button set to a macro
extern const QString GA_CHANGE_KEY_NORMAL;      // action: button set to an ordinary key
extern const QString GA_CHANGE_CPI;             // action prefix: CPI changed
extern const QString GA_CHANGE_CPI_SLIDER;      // action: CPI changed with the slider
extern const QString GA_CHANGE_CPI_SPINBOX;     // action: CPI changed with the spin box
extern const QString GA_CHANGE_COLOR;           // action: colour changed
extern const QString GA_CHANGE_BREATH_SPEED;    // action: breathing speed changed
extern const QString GA_CHANGE_BRIGHTNESS;      // action: steady-light brightness changed
extern const QString GA_CHANGE_LIGHT_MODE;      // action: lighting mode changed
extern const QString GA_CHANGE_REPORT_RATE;     // action: USB report rate changed
extern const QString GA_CHANGE_POINTER_SPEED;   // action: pointer speed changed
extern const QString GA_CHANGE_WHEEL_SPEED;     // action: wheel speed changed
extern const QString GA_MODIFY_MACRO_EVENT;     // action prefix: macro event modified
extern const QString GA_ADD_MACRO_EVENT;        // action prefix: macro event added
extern const QString GA_SELECT_MACRO_PLAY_TYPE; // action: macro play type chosen
extern const QString GA_CHANGE_PASSWORD;        // action: password changed
extern const QString GA_SET_SCREEN;             // action: screen set
extern const QString GA_DRAW;                   // action: picture drawn
extern const QString GA_REGISTER;               // action: registration
extern const QString GA_LOGIN;                  // action: login
extern const QString GA_SEND_CODE;       // action: verification code sent to the e-mail address
extern const QString GA_VERIFY_CODE;     // action: verification for a forgotten password
extern const QString GA_SUCCESS;         // label: success
extern const QString GA_FAILURE;         // label: failure
extern const QString GA_KEY;             // label: key event
extern const QString GA_DELAY;           // label: delay
extern const QString GA_COORDINATE;      // label: coordinate
extern const QString GA_EMPTY;           // label or view screen left empty
extern const QString GA_BUTTON;          // suffix appended to the caption of the pressed button
extern const QString GA_PAGE_MOUSE;      // view screen: mouse settings
extern const QString GA_PAGE_NORMAL;     // view screen: general actions
extern const QString GA_PAGE_USER;       // view screen: account
extern const QString GA_PAGE_COMPUTER;   // view screen: pointer and wheel settings
extern const QString GA_PAGE_MACRO;      // view screen: macro page
extern const QString GA_PAGE_CLOUD;      // view screen: cloud page
extern const QString GA_PAGE_MATCH_CODE; // view screen: pairing page
extern const QString GA_PAGE_WARNING;    // view-screen prefix of a warning, followed by its text
