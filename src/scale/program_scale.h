#pragma once

#include "scale_input.h"

namespace kv {

// The program's scale port and its poll for the whole run: registered as the
// program's scale input while it lives, whether or not any window shows it.
class ProgramScale final
{
public:
    ProgramScale();
    ~ProgramScale();
    ProgramScale(const ProgramScale&) = delete;
    ProgramScale& operator=(const ProgramScale&) = delete;

    ScaleInput& input() { return m_input; }

private:
    ScaleInput m_input;
};

} // namespace kv
