/*
 * Applies style sheets to widgets only when the text differs, and can put one off until its widget
 * is shown. A put-off sheet lives in a named child object of the widget, which filters the
 * widget's events, applies the sheet at the next Show and then goes. Setting and reading both look
 * that child up by name, so a widget has at most one sheet waiting.
 */
#include "StyleSheetChange.h"

#include <QEvent>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace {
const char* const kPendingSheetName = "qzr07PendingSheet";

// Holds a widget's sheet until the widget's next show.
class PendingSheet : public QObject
{
public:
    static PendingSheet* find(const QWidget* widget)
    {
        // Searched by name because the class declares no Q_OBJECT; the cast then confirms the
        // type.
        return dynamic_cast<PendingSheet*>(widget->findChild<QObject*>(
            QLatin1String(kPendingSheetName), Qt::FindDirectChildrenOnly));
    }

    PendingSheet(QWidget* widget, const QString& sheet) : QObject(widget), m_sheet(sheet)
    {
        setObjectName(QLatin1String(kPendingSheetName));
        widget->installEventFilter(this);
    }

    QString sheet() const { return m_sheet; }
    void setSheet(const QString& sheet) { m_sheet = sheet; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Show) {
            auto* widget = static_cast<QWidget*>(parent());
            const QString sheet = m_sheet;
            // Gone first: the sheet's own restyle must not find it.
            widget->removeEventFilter(this);
            // Deleted later, not at once, since this object's own filter is still running.
            deleteLater();
            setObjectName(QString());
            setStyleSheetWhenChanged(widget, sheet);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QString m_sheet;
};
} // namespace

void setStyleSheetWhenChanged(QWidget* widget, const QString& styleSheet)
{
    if (widget->styleSheet() != styleSheet)
        widget->setStyleSheet(styleSheet);
}

void setPictureSheetWhenShown(QWidget* widget, const QString& styleSheet)
{
    PendingSheet* pending = PendingSheet::find(widget);
    if (widget->window()->isVisible() && !widget->isVisible()) {
        if (pending)
            pending->setSheet(styleSheet);
        else if (widget->styleSheet() != styleSheet)
            new PendingSheet(widget, styleSheet);
        return;
    }
    // A sheet left waiting would replace this newer one at the next show. The name is cleared
    // because the object stays a child until its deferred deletion.
    if (pending) {
        widget->removeEventFilter(pending);
        pending->setObjectName(QString());
        pending->deleteLater();
    }
    setStyleSheetWhenChanged(widget, styleSheet);
}

QString pendingOrCurrentStyleSheet(const QWidget* widget)
{
    if (const PendingSheet* pending = PendingSheet::find(widget))
        return pending->sheet();
    return widget->styleSheet();
}
