/*
 * Picks the screen dialog's layout by model and returns it as plain data; no widget is touched
 * here, so the caller has to apply the places, the frame picture and the slider rectangle itself.
 */
#include "DrawDialogLayouts.h"

#include "MouseModels.h"

ScreenDialogLayout screenDialogLayout(int mouseType)
{
    // The empty place list leaves the form's own positions alone, but the frame picture and the
    // slider rectangle are still given.
    if (!isKX810(mouseType))
        return {
            {}, QStringLiteral(":/picture/picture/DrawBorder860.png"), QRect(305, 210, 115, 16)};
    // Goes into the result twice, as a place and as sliderGeometry, so the two cannot drift apart.
    const QRect slider(38, 221, 333, 16);
    // The names must match the form's object names. The canvas is 384 x 96, three times 128 x 32;
    // its offset of (4, 6), kept on both sides, gives the 392 x 108 around it.
    return {{
                {QStringLiteral("widget"), QRect(222, 170, 516, 300)},
                {QStringLiteral("TitleBackgroudWidget"), QRect(2, 2, 512, 50)},
                {QStringLiteral("OLEDShowLabel"), QRect(0, 0, 510, 50)},
                {QStringLiteral("closeButton"), QRect(477, 10, 30, 30)},
                {QStringLiteral("Brush_Button"), QRect(413, 97, 32, 32)},
                {QStringLiteral("TextEditButton"), QRect(455, 97, 32, 32)},
                {QStringLiteral("AddPictureButton"), QRect(413, 134, 32, 32)},
                {QStringLiteral("Recall_Button"), QRect(455, 134, 32, 32)},
                {QStringLiteral("Erase_Button"), QRect(413, 173, 32, 32)},
                {QStringLiteral("ShowCpiValueButton"), QRect(11, 261, 96, 24)},
                {QStringLiteral("ShowApmButton"), QRect(110, 261, 96, 24)},
                {QStringLiteral("CloseOLEDScreenButton"), QRect(209, 261, 96, 24)},
                {QStringLiteral("DrawCancleButton"), QRect(332, 261, 80, 24)},
                {QStringLiteral("DrawOkButton"), QRect(422, 261, 80, 24)},
                {QStringLiteral("darkIconLabel"), QRect(16, 223, 16, 16)},
                {QStringLiteral("OLEDDegreeHorizontalSlider"), slider},
                {QStringLiteral("brightIconLabel"), QRect(381, 221, 18, 18)},
                {QStringLiteral("DrawOutsideWidget"), QRect(11, 97, 392, 108)},
                {QStringLiteral("DrawWidget"), QRect(4, 6, 384, 96)},
            },
            QStringLiteral(":/picture/picture/DrawBorder810.png"),
            slider};
}
