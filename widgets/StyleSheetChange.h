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
