/*
 * Registers its own ScaleInput as the program's scale input while it lives, and on destruction
 * clears the registration only if it still points at that input.
 */
#include "program_scale.h"

namespace kv {

ProgramScale::ProgramScale()
{
    SetProgramScaleInput(&m_input);
}

ProgramScale::~ProgramScale()
{
    if (ProgramScaleInput() == &m_input) {
        SetProgramScaleInput(nullptr);
    }
}

} // namespace kv
