#pragma once

#include "scale_profile.h"
#include "serial_types.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace kv {

// One row of the catalogue of scale indicators. Fields a row leaves unset
// keep, in the profile, whatever the previous set-up left there.
struct ScaleModel
{
    QString Name;
    TParityBits Parity;
    TDataBits DataBits;
    TStopBits StopBits;
    QString StartChar;
    std::optional<QString> AltStartChar;
    QString EndChar;
    int WeightStart;
    int WeightLength;
    std::optional<int> MessageLength;
    std::optional<std::array<char16_t, 2>> PollChars;
    bool SendsWOnOpen = false; // "W" and CR once after opening
    QString StableMarker;      // what a stable reading shows at StableMarkerPosition
    int StableMarkerPosition = 0;
};

// The 33 models in sorted order.
const std::vector<ScaleModel>& ScaleModels();

// The sorted list of model names.
QStringList ScaleModelList();

// The row whose name equals name exactly (case counts), or null.
const ScaleModel* FindScaleModel(const QString& name);

// Whether the model's messages say when the weight has settled: a marker at a
// place of its own, or one of its start characters. A marker where the
// message always has another start character is none.
bool CarriesStableMarker(const ScaleModel& model);

// Puts the fields the row gives into the profile; the others stay.
void ApplyModelToProfile(const ScaleModel& model, ScaleProfile& profile);

} // namespace kv
