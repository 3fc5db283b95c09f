/*
 * Fills editable combo boxes with their signals blocked, so changes made by the program run no
 * handlers.
 */
#include "combo_text.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace kv {

void SetComboText(QComboBox& combo, const QString& text)
{
    const QSignalBlocker silent(combo);
    // findText gives -1 when no item matches, which clears the selection; setEditText still puts
    // the text in the box.
    combo.setCurrentIndex(combo.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    combo.setEditText(text);
}

void SetComboItems(QComboBox& combo, const QStringList& items)
{
    const QSignalBlocker silent(combo);
    // Read before clear(), so the refilled box shows the same text.
    const QString text = combo.currentText();
    combo.clear();
    combo.addItems(items);
    SetComboText(combo, text);
}

} // namespace kv
