#pragma once

#include <QDateEdit>
#include <QString>

namespace kv {

// The widget, named for tests and style sheets.
template <typename Widget> Widget* Named(Widget* widget, const char* objectName)
{
    widget->setObjectName(QString::fromLatin1(objectName));
    return widget;
}

// A date box opening on today, with a calendar, showing dd/MM/yyyy.
QDateEdit* DateBox(QWidget* parent, const char* objectName);

} // namespace kv
