#pragma once
// A widget's own style sheet, set only when it changes. Setting a sheet makes
// Qt parse it and style the widget and all its children again, whether or not
// the text is new; the pages set a state's sheet each time they are told the
// state (every open tells each key button whether it keeps its function, most
// of them the same as before), which cost the window a frame's worth of work
// for nothing.
class QString;
class QWidget;

void setStyleSheetWhenChanged(QWidget* widget, const QString& styleSheet);

// The same for a sheet that names a picture, on a widget that may lie on a
// page not on show: while the widget's window is shown but the widget is
// not (a hidden page's), the sheet waits for the widget's next show, so that
// Qt decodes the picture when it is first drawn, not for a page the user may
// never open. Elsewhere (the window not shown yet, or the widget on show)
// it is set at once. A later sheet replaces one still waiting.
void setPictureSheetWhenShown(QWidget* widget, const QString& styleSheet);
// The sheet the widget has, or will have at its next show.
QString pendingOrCurrentStyleSheet(const QWidget* widget);
