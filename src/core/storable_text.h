#pragma once

#include <QString>

namespace kv {

// Why the database could not keep this text as it is, or empty when it can.
// A NUL character cuts text short on its way to the server, and a UTF-16
// surrogate without its partner has no UTF-8 form, so the server would store
// "?" in its place: a key typed so could never be found again.
QString UnstorableTextReason(const QString& text);

// What the operator is told about the box with this caption.
QString UnstorableTextMessage(const QString& caption, const QString& reason);

} // namespace kv
