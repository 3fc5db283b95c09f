#pragma once

#include <QtGlobal>

namespace kv {

// The advisory lock that every workstation holds while it numbers and saves
// a ticket; a restore of the tickets holds it too.
constexpr qlonglong TicketNumberLock = 0x4b764e6f; // "KvNo"

} // namespace kv
