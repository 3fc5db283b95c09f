#pragma once

#include <QString>
#include <initializer_list>
#include <utility>

class QWidget;

namespace kv {

// A box and the caption the operator knows it by.
using CaptionedBox = std::pair<QString, QWidget*>;

// Checks the text of each edit box or editable combo box before anything is
// sent to the database. The first box holding text the database cannot store
// is named in a message and given the focus; false then.
bool BoxesHoldStorableText(std::initializer_list<CaptionedBox> boxes);

// The text of an edit box or editable combo box; empty for other widgets.
QString BoxText(const QWidget& box);

} // namespace kv
