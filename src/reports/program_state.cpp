/*
 * Sets the settings, the output engine and the other shared values back to their starting values,
 * both when a ProgramState is made and when it is destroyed.
 */
#include "program_state.h"

#include "config/settings.h"
#include "core/shared_state.h"
#include "output_engine.h"

namespace kv {

namespace {

void startFresh()
{
    Settings = SettingsRecord{};
    ResetOutputEngine();
    StartDirectory.clear();
    WeightFormat = QStringLiteral("%0.0f");
    DriverCodeEntered = false;
    TruckWindowCaller = 0;
}

} // namespace

ProgramState::ProgramState()
{
    startFresh();
}

ProgramState::~ProgramState()
{
    startFresh();
}

} // namespace kv
