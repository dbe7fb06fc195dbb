#include "PageStack.h"

PageStack::PageStack(QWidget* parent) : QStackedWidget(parent) {}

void PageStack::stackChildPages()
{
    // Copied first: adding a page does not reorder the children, but the
    // stack's own layout object is among them.
    const QObjectList children = this->children();
    for (QObject* child : children) {
        auto* page = qobject_cast<QWidget*>(child);
        if (page && !page->isWindow() && indexOf(page) < 0)
            addWidget(page);
    }
}
