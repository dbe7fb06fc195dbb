#pragma once
// Text numbers and stored values shared by the two halves of the macro page.
#include <QString>

namespace MacroPageTexts {
constexpr int kPointerMoveText = 163;
constexpr int kKeyText = 164;
constexpr int kDeleteText = 165;
constexpr int kUntilPressedAgainText = 166;
constexpr int kDelayText = 167;
constexpr int kEventListText = 168;
constexpr int kIgnoreDelaysText = 169;
constexpr int kRecordMouseText = 170;
constexpr int kCreateText = 171;
constexpr int kEditorText = 172;
constexpr int kMacroListText = 173;
constexpr int kWhilePressedText = 174;
constexpr int kLoopCountText = 175;
constexpr int kStartRecordText = 176;
constexpr int kPageTabText = 191; // the page's tab; the view screen of its usage events
constexpr int kNewMacroNameText = 294;
constexpr int kUnnamedMacroText = 295;
constexpr int kStopRecordText = 296;
constexpr int kFirstConfigButtonText = 193; // "Config 1"; 194 .. 197 the others
constexpr int kMacroInUseText = 485;        // the macro, then the buttons that play it
constexpr int kButtonInConfigText = 487;    // "Left button (Config 1)"
constexpr int kOlderCopiesText = 496;       // the macro, then the buttons that keep its copy
constexpr int kMoreUsesText = 411;          // "and 2 more": the buttons not named

// Play types and the ignore-delays value of a macro file.
constexpr int kLoopCountType = 0;
constexpr int kUntilPressedAgainType = 2;
constexpr int kWhilePressedType = 4;
constexpr int kIgnoreDelays = 2;

// The share of the record button's width its text may take.
constexpr double kRecordButtonFactor = 1.0;

// Usage-event names are the program's fixed Chinese identifiers.
inline QString zh(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace MacroPageTexts
