#pragma once

namespace kv {

// A place in a save where the crash test may kill the program. Does nothing
// unless KELVAMORAN_FAULT is set (read once) to "<point>:<hit>[:<delay µs>]":
// then the <hit>-th pass of <point> kills the process with SIGKILL, at once or
// after the delay (while the code after the point runs).
void FaultPoint(const char* name);

} // namespace kv
