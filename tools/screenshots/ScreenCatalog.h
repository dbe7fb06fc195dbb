#pragma once
// Every screen the screenshot tool renders: a name (the PNG's file name) and
// a function that builds the screen as a child of a window-sized host, as
// the main window would show it. Adding a page is one row in the catalogue.
#include <QString>
#include <QVector>

#include <functional>

class QWidget;

struct Screen
{
    QString name;
    std::function<QWidget*(QWidget* window)> build;
};

QVector<Screen> screenCatalog();
