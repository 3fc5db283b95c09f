#pragma once

#include <QString>
#include <QStringList>

class QComboBox;

namespace kv {

// Sets the text of an editable combo box, selecting the list item that equals
// it. Silent: like any filling done by the program, it runs no change handler.
void SetComboText(QComboBox& combo, const QString& text);
// Replaces the list and keeps the text the box shows; silent as well.
void SetComboItems(QComboBox& combo, const QStringList& items);

} // namespace kv
