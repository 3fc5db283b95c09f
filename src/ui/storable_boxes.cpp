/*
 * Reads the text of a QLineEdit or QComboBox and checks the boxes in the order given. At the first
 * box with a nonempty UnstorableTextReason it shows UnstorableTextMessage through the current
 * presenter, focuses that box and stops. Other widgets count as empty text.
 */
#include "storable_boxes.h"

#include "core/storable_text.h"
#include "presenter.h"

#include <QComboBox>
#include <QLineEdit>

namespace kv {

QString BoxText(const QWidget& box)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(&box)) {
        return edit->text();
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(&box)) {
        return combo->currentText();
    }
    return {};
}

bool BoxesHoldStorableText(std::initializer_list<CaptionedBox> boxes)
{
    for (const auto& [caption, box] : boxes) {
        const QString reason = UnstorableTextReason(BoxText(*box));
        if (!reason.isEmpty()) {
            ShowMessageBox(UnstorableTextMessage(caption, reason));
            box->setFocus();
            return false;
        }
    }
    return true;
}

} // namespace kv
