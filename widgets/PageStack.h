#pragma once
#include <QStackedWidget>

// A stack of pages that a form creates inside the stack itself.
//
// uic makes the pages of a QStackedWidget without a parent and then adds
// them, so each page is moved into the window once it is built. With a style
// sheet on the application, that move styles every widget of the page once
// more: its rules are matched again, the pictures they name are looked up
// again, and each fitted text is measured again. A form that promotes its
// stack to this class, declared to it as a plain container, has its pages
// made with the stack as their parent; stackChildPages() then puts them on
// the stack in the order of the form.
class PageStack : public QStackedWidget
{
    Q_OBJECT
public:
    explicit PageStack(QWidget* parent = nullptr);

    // Adds every direct child widget that is not a page yet, in the order
    // the children were made.
    void stackChildPages();
};
