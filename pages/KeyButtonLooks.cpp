/*
 * Answers from two constant tables how a key button looks and which text it carries by default. A
 * mouse type is mapped to a style family; the family's column and the key's row pick a cell, and
 * the picture set found there becomes a style sheet whose paths are put together from a folder and
 * a file name. The None family and keys that isMouseButton rejects get default results from the
 * table lookups, while keyStatePictureSet replaces None with family E first.
 */
#include "KeyButtonLooks.h"

#include "MouseButtonNumber.h"
#include "OneOf.h"
#include "TranslateArray.h"

#include <array>

namespace {
using Set = KeyPictureSet;
constexpr int kFamilies = 6; // A..F
// Sizes both tables, one row a key. A surplus row does not compile, but a missing one is silently
// filled with default cells.
constexpr int kKeys = LastMouseButton - FirstMouseButton + 1;

// Relies on A to F being declared without gaps and in order: A gives 0, F gives 5. None gives -1,
// which callers must test before indexing.
int familyColumn(KeyStyleFamily family)
{
    return family == KeyStyleFamily::None ? -1 : int(family) - int(KeyStyleFamily::A);
}

// Size and picture set applied with the model, by key (rows) and family
// (columns A..F).
const KeyButtonLook kLooks[kKeys][kFamilies] = {
    /* 4 */ {{Set::Key1, 150},
             {Set::In, 130},
             {Set::Eight192, 192},
             {Set::Key1, 150},
             {Set::K2, 150},
             {Set::In, 130}},
    /* 5 */
    {{Set::In, 150},
     {Set::In, 130},
     {Set::Eight192, 192},
     {Set::K2In, 150},
     {Set::K2In, 150},
     {Set::In, 130}},
    /* 6 */
    {{Set::In, 150},
     {Set::In, 130},
     {Set::Eight186, 186},
     {Set::K2In, 150},
     {Set::K2In, 150},
     {Set::In, 130}},
    /* 7 */
    {{Set::In, 150},
     {Set::R, 131},
     {Set::Eight195, 195},
     {Set::Key1, 130},
     {Set::Key1, 130},
     {Set::In, 130}},
    /* 8 */
    {{Set::R, 150},
     {Set::Key1, 130},
     {Set::Eight192, 192},
     {Set::K2In, 130},
     {Set::KIn, 130},
     {Set::In, 124}},
    /* 9 */ {{}, {}, {}, {Set::K2In, 130}, {Set::KIn, 130}, {Set::In, 130}},
    /* 10 */ {{}, {}, {}, {Set::K2In, 130}, {Set::KIn, 130}, {Set::In, 130}},
    /* 11 */
    {{Set::In, 150},
     {Set::In, 130},
     {Set::Eight192, 192},
     {Set::K2In, 130},
     {Set::KIn, 130},
     {Set::In, 130}},
    /* 12 */
    {{Set::In, 150},
     {Set::In, 130},
     {Set::Eight192z, 192},
     {Set::KR, 130},
     {Set::KR, 130},
     {Set::R, 131}},
    /* 13 */
    {{Set::In, 150},
     {Set::In, 130},
     {Set::Eight195, 195},
     {Set::K2In, 150},
     {Set::K2In, 150},
     {Set::Key1, 130}},
    /* 14 */ {{Set::J2r, 144}, {Set::In, 124}, {}, {Set::K2In, 150}, {Set::K2In, 150}, {}},
    /* 15 */ {{Set::Key1, 150}, {Set::In, 130}, {}, {}, {}, {Set::In, 130}},
    /* 16 */ {{}, {Set::Key1, 130}, {}, {}, {}, {Set::Key1, 130}},
    /* 17 */ {{}, {Set::In, 130}, {}, {}, {}, {}},
};

// Default texts: a text number, or -1 with a fixed caption (empty = none).
struct TextCell
{
    int number;
    const char* caption;
};
constexpr TextCell T(int number)
{
    return {number, ""};
}
constexpr TextCell C(const char* caption)
{
    return {-1, caption};
}
constexpr TextCell kNoText = {-1, ""};

// Cells without a text are spelled out as kNoText: a cell left out would be zero-filled and so
// mean text number 0, not an empty text.
const TextCell kTexts[kKeys][kFamilies] = {
    /* 4 */ {T(240), T(240), T(240), T(240), T(240), T(240)},
    /* 5 */ {T(241), T(241), T(241), T(241), T(241), T(241)},
    /* 6 */ {T(242), T(242), T(242), T(242), T(242), T(242)},
    /* 7 */ {T(243), T(243), T(243), T(243), T(244), T(243)},
    /* 8 */ {T(245), T(245), T(245), T(245), T(246), T(245)},
    /* 9 */ {kNoText, kNoText, kNoText, T(244), T(250), C("前进-侧")},
    /* 10 */ {kNoText, kNoText, kNoText, T(246), T(251), C("后退-侧")},
    /* 11 */ {T(248), T(248), T(248), T(248), T(248), T(248)},
    /* 12 */ {T(247), T(247), T(247), T(247), T(247), T(247)},
    /* 13 */ {C("CPI+"), C("CPI+"), C("CPI"), C("CPI+"), C("CPI+"), C("CPI")},
    /* 14 */ {C("CPI-"), C("CPI-"), kNoText, C("CPI-"), C("CPI-"), kNoText},
    /* 15 */ {T(249), T(246), kNoText, kNoText, kNoText, C("测滚轮向右")},
    /* 16 */ {kNoText, T(244), kNoText, kNoText, kNoText, C("测滚轮向左")},
    /* 17 */ {kNoText, T(250), kNoText, kNoText, kNoText, kNoText},
};

// The common picture folders.
const QString kCommon = QStringLiteral(":/picture/picture/");
// These folder strings are built during static initialization, so the style functions must not be
// called from another file's static initializer.
const QString kKx860 = QStringLiteral(":/picture/kx860/picture/KX860/");
const QString kKx520 = QStringLiteral(":/picture/kx520/picture/KX520/");
const QString kEight = QStringLiteral(":/picture/eightbutton/picture/EightButton/");

// The picture stem of a three-picture set: stem + ".png", "_hl.png", "_s.png".
QString pictureStem(Set set)
{
    // None and the Eight sets end in the default branch. The style functions read the empty stem
    // as "no style".
    switch (set) {
    case Set::Key1:
        return kCommon + "main_btn_key1";
    case Set::In:
        return kCommon + "main_btn_key_in";
    case Set::R:
        return kCommon + "main_btn_key_r";
    case Set::KIn:
        return kKx860 + "main_btn_key_in";
    case Set::K2In:
        return kKx860 + "main_btn_key2_in";
    case Set::K2:
        return kKx860 + "main_btn_key2";
    case Set::KR:
        return kKx860 + "main_btn_key_r";
    case Set::J2r:
        return kKx520 + "main_btn_key2_r";
    default:
        return QString();
    }
}

// The size name of an eight-button set, empty for the other sets.
QString eightButtonName(Set set)
{
    // The empty result doubles as a test: the style functions use it to choose between the
    // eight-button rules and the stem rules.
    switch (set) {
    case Set::Eight186:
        return QStringLiteral("186");
    case Set::Eight192:
        return QStringLiteral("192");
    case Set::Eight192z:
        return QStringLiteral("192_z");
    case Set::Eight195:
        return QStringLiteral("195");
    default:
        return QString();
    }
}

// Filled by position in the style functions, so the order of the three members matters.
struct StatePictures
{
    QString normal, hover, pressed;
};

// The three state rules of a style, with the exact spacing the style texts
// have always had.
QString threeStateStyle(const QString& normalColor, bool normalLineHeight,
                        const StatePictures& pictures)
{
    // Empty when the normal state carries no line height; the marker then vanishes from the text.
    // The arg call with several strings fills all markers in one pass, so the inserted text is not
    // searched for markers again.
    const QString lineHeight = normalLineHeight ? QStringLiteral("line-height:14px;") : QString();
    return QStringLiteral("QPushButton{color:%1;%2border-image:url(%3);}"
                          "QPushButton:hover{color:white;line-height:14px;  border-image:url(%4);}"
                          "QPushButton:pressed{color:white;line-height:14px;   "
                          "border-image:url(%5);}")
        .arg(normalColor, lineHeight, pictures.normal, pictures.hover, pictures.pressed);
}

const QString kGreen = QStringLiteral("rgba(0,216,98,1)");
} // namespace

// The lists share no type, so the order of the tests does not matter. Type 12 gives D, for
// example, while 16 falls through to None.
KeyStyleFamily keyStyleFamily(int t)
{
    if (oneOf(t, {2, 5, 13}))
        return KeyStyleFamily::A;
    if (t == 3)
        return KeyStyleFamily::B;
    if (oneOf(t, {4, 6}))
        return KeyStyleFamily::C;
    if (oneOf(t, {7, 8, 12}))
        return KeyStyleFamily::D;
    if (oneOf(t, {9, 10, 11, 14}))
        return KeyStyleFamily::E;
    if (t == 18)
        return KeyStyleFamily::F;
    return KeyStyleFamily::None;
}

// Family F and key 8 lead to column 5 of the row marked 8: the In pictures at width 124. An empty
// cell gives the same result as a rejected key, the None set and width 0.
KeyButtonLook keyButtonLook(KeyStyleFamily family, int key)
{
    const int column = familyColumn(family);
    if (column < 0 || !isMouseButton(key))
        return {};
    return kLooks[key - FirstMouseButton][column];
}

// Differs from the set applied with the model in two cases: types without a family, and some keys
// of family D.
KeyPictureSet keyStatePictureSet(int mouseType, int key)
{
    KeyStyleFamily family = keyStyleFamily(mouseType);
    // Without this a type such as 16 would get no pictures. With it, key 12 on that type takes KR
    // from column E.
    if (family == KeyStyleFamily::None)
        family = KeyStyleFamily::E;
    if (family == KeyStyleFamily::D) {
        // Family D shows its states with the family-E pictures on these keys.
        if (key == LeftKeyButton)
            return Set::K2;
        // Both ends and each key number between them are included, so the test depends on how the
        // mouse buttons are numbered.
        if (key >= BackKeyButton && key <= WheelForwardButton)
            return Set::KIn;
    }
    return keyButtonLook(family, key).pictures;
}

QString unchangedKeyStyle(KeyPictureSet set)
{
    const QString eight = eightButtonName(set);
    if (!eight.isEmpty()) {
        // Here the state picks the folder and the set picks the file: Eight192z shows
        // BlueBorder/192_z.png at rest and WhiteBorder/192_z.png under the pointer.
        return QStringLiteral(
                   "QPushButton{color:rgba(0,216,98,1);line-height:14px;border-image:url("
                   "%1BlueBorder/%2.png);}QPushButton:hover{border-image:url(%1WhiteBorder/"
                   "%2.png);}QPushButton:pressed{border-image:url(%1BlueBackground/%2.png);}")
            .arg(kEight, eight);
    }
    const QString stem = pictureStem(set);
    if (stem.isEmpty())
        return QString();
    StatePictures pictures{stem + ".png", stem + "_hl.png", stem + "_s.png"};
    // J2r borrows the hover picture of another stem in its own folder instead of using its own
    // stem with "_hl".
    if (set == Set::J2r)
        pictures.hover = kKx520 + "main_btn_key_in_hl.png";
    // K2 leaves the line height out of the normal rule only; its hover and pressed rules still set
    // it.
    return threeStateStyle(kGreen, set != Set::K2, pictures);
}

QString changedKeyStyle(KeyPictureSet set)
{
    const QString eight = eightButtonName(set);
    if (!eight.isEmpty()) {
        // One rule without hover or pressed forms, so a changed eight-button key keeps the same
        // picture in each state.
        return QStringLiteral("QPushButton{color:white;line-height:14px;border-image:url("
                              "%1BlueBackground/%2.png);}")
            .arg(kEight, eight);
    }
    const QString stem = pictureStem(set);
    if (stem.isEmpty())
        return QString();
    // The pressed picture also serves as the normal one, so a changed key looks held down until
    // the pointer is over it.
    StatePictures pictures{stem + "_s.png", stem + "_hl.png", stem + "_s.png"};
    // The plain picture, which an unchanged J2r key shows at rest, marks the hover here.
    if (set == Set::J2r)
        pictures.hover = stem + ".png";
    return threeStateStyle(QStringLiteral("white"), set != Set::K2, pictures);
}

// A rejected key or family gives number -1 and an empty caption, which reads the same as kNoText.
// Captions are decoded as UTF-8 because some are not ASCII.
KeyDefaultText keyDefaultText(KeyStyleFamily family, int key)
{
    const int column = familyColumn(family);
    if (column < 0 || !isMouseButton(key))
        return {};
    const TextCell& cell = kTexts[key - FirstMouseButton][column];
    return KeyDefaultText{cell.number, QString::fromUtf8(cell.caption)};
}

// Family E and key 7 give number 244, looked up in the translations; family C and key 13 give the
// fixed caption "CPI". Number 0 counts as a translation number.
QString keyDefaultTextString(KeyStyleFamily family, int key)
{
    const KeyDefaultText text = keyDefaultText(family, key);
    return text.textNumber >= 0 ? translatedText(text.textNumber) : text.caption;
}
