#pragma once

namespace kv {

// The lifetime of the values the windows share by name: the settings, the
// output engine's job and destination, the printer index and the main
// window's shared values. They start from the program's defaults when this
// object is made and go back to them when it goes, so nothing one run (or
// one test) leaves behind reaches the next. The program makes one at start;
// tests get one per test.
class ProgramState
{
public:
    ProgramState();
    ~ProgramState();
    ProgramState(const ProgramState&) = delete;
    ProgramState& operator=(const ProgramState&) = delete;
};

} // namespace kv
