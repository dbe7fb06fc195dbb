#pragma once
// The key dialog's page numbers and the text numbers its files share.
namespace KeySettingDialogIds {
constexpr int kKeyPage = 0;
constexpr int kMacroPage = 1;
constexpr int kBasicPage = 2;
constexpr int kProgramPage = 3;
constexpr int kDisableText = 149;
constexpr int kDefaultText = 150;
} // namespace KeySettingDialogIds
