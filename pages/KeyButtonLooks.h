#pragma once
// The look of the key buttons under the mouse picture, per model family and
// key: size, the picture set of the style, and the default text. A key whose
// function differs from its default gets the "changed" form of its style.
//
// These style families are not those of the page layout: types 15, 16 and 17
// get no button style at all.
#include <QString>

enum class KeyStyleFamily
{
    None,
    A,
    B,
    C,
    D,
    E,
    F
};

// None for 15, 16, 17 and types outside 2..18.
KeyStyleFamily keyStyleFamily(int mouseType);

enum class KeyPictureSet
{
    None, // empty style, button left as it is
    Key1,
    In,
    R,
    KIn,
    K2In,
    K2,
    KR,
    J2r,
    Eight186,
    Eight192,
    Eight192z,
    Eight195,
};

struct KeyButtonLook
{
    KeyPictureSet pictures = KeyPictureSet::None;
    int width = 0; // the height is always kKeyButtonHeight
};
constexpr int kKeyButtonHeight = 25;

// Size and picture set a family gives a key when the model is applied.
KeyButtonLook keyButtonLook(KeyStyleFamily family, int key);
// The picture set of the key's default/changed state on a model of the type.
KeyPictureSet keyStatePictureSet(int mouseType, int key);

QString unchangedKeyStyle(KeyPictureSet set);
QString changedKeyStyle(KeyPictureSet set);

// A default key text: a translation text, a fixed caption, or nothing.
struct KeyDefaultText
{
    int textNumber = -1; // -1: the caption below
    QString caption;
};
KeyDefaultText keyDefaultText(KeyStyleFamily family, int key);
// The text a key button shows, from the loaded translation row.
QString keyDefaultTextString(KeyStyleFamily family, int key);
