#pragma once

#include <QString>

namespace kv {

// The program's version, as the build names it ("6.03").
QString ProgramVersion();

} // namespace kv
