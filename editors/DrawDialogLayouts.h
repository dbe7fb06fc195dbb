#pragma once
// Where the screen dialog's widgets sit for a model, as data: the form holds
// the layout of the 64 x 48 screen; the KX810 (type 3), whose screen is
// 128 x 32, moves these widgets.
#include <QRect>
#include <QString>
#include <QVector>

struct WidgetPlace
{
    QString objectName;
    QRect geometry;
};

struct ScreenDialogLayout
{
    QVector<WidgetPlace> places; // empty: the form's own layout
    QString framePicture;        // the canvas frame's picture
    QRect sliderGeometry;        // the intensity slider
};

ScreenDialogLayout screenDialogLayout(int mouseType);
