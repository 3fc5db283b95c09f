#pragma once

#include <QString>
#include <optional>

namespace kv {

struct TicketForm;

// Why the form cannot become a stored ticket, as the operator reads it; empty
// when it can. A ticket names its vehicle, carries a six-digit number (or none
// yet, when the numbers are used up), and every text fits its column whole:
// a name cut short would be a different name on a legal record.
QString TicketFormProblem(const TicketForm& form);

// A ticket number as typed: one to six digits, padded with leading zeros to
// six. Nothing for anything else (letters, blanks, more than six digits).
std::optional<QString> TypedTicketNumber(const QString& typed);

} // namespace kv
