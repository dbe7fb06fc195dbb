#pragma once
// The checks of a language row besides its cut texts (main.cpp):
//   - a picture with words that a screen shows is in the row's language;
//   - the row uses one variant of a word where its language has two (the
//     table in RowChecks.cpp), in its texts and in its pictures' words;
//   - a message box shows its whole text, none of it outside the panel
//     that holds it (a path's last line under the panel's edge).
#include <QString>
#include <QStringList>

class QWidget;

// The row's language as its pictures name it: text 0, blanks removed.
QString rowLanguage();
// The pictures of the screen whose words are in another language than the
// row's (or name none), one line each.
QStringList picturesInAnotherLanguage(const QWidget* screen);
// Each word of the row's table whose two variants both appear in the row,
// with the texts (and pictures) that use each.
QStringList mixedVariants(int row);
// The message boxes of the screen whose text reaches outside what their
// panels show.
QStringList textBoxesClipped(const QWidget* screen);
