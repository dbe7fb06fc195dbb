#include "StyleSheetChange.h"

#include <QString>
#include <QWidget>

void setStyleSheetWhenChanged(QWidget* widget, const QString& styleSheet)
{
    if (widget->styleSheet() != styleSheet)
        widget->setStyleSheet(styleSheet);
}
