/*
 * Holds the fixed catalogue of scale indicator models and the helpers that find a model and copy
 * its message framing into a ScaleProfile. The catalogue is built on first use and lives for the
 * rest of the program, so pointers from FindScaleModel stay valid. CarriesStableMarker decides
 * whether a row's marker can show a settled weight. ApplyModelToProfile uses that answer to fill
 * the profile's indicator marker. It copies framing fields only; line settings and the model name
 * are set elsewhere.
 */
#include "scale_models.h"

namespace kv {

namespace {

// Control characters used as start and end characters in the rows below.
constexpr char16_t SOH = 1, STX = 2, ETX = 3, EOT = 4, ENQ = 5, LF = 10, CR = 13, DC1 = 17;

// Wraps one control character as a one-character QString, the form the profile compares against.
QString ch(char16_t c)
{
    return QString(QChar(c));
}

QString text(const char* latin1)
{
    return QString::fromLatin1(latin1);
}

// Each row is aggregate-initialised, so its values must stay in the order of ScaleModel's fields.
// An empty brace for PollChars and std::nullopt for MessageLength leave those optionals unset, so
// ApplyModelToProfile keeps the profile's earlier value. A MessageLength of 0, by contrast, is set
// and switches the profile to variable-length messages. The last row gives an alternative start
// that is present but empty, which clears any earlier AltStartChar instead of keeping it.
std::vector<ScaleModel> buildCatalogue()
{
    using P = TParityBits;
    using D = TDataBits;
    using S = TStopBits;
    const std::optional<QString> none;
    // Shared by the rows whose messages may also begin with this second start character.
    const std::optional<QString> U = text("U");
    // One row per model: name, parity, data bits, stop bits, start, alternative start, end,
    // weight start, weight length, message length, poll characters, "W" after opening,
    // stable marker and its position.
    // clang-format off
    std::vector<ScaleModel> rows = {
        {text("ACOM PC-100R"), P::prEven, D::dbSeven, S::sbOneStopBit, text("S"), U, ch(EOT), 2, 7, 24, {}, false, text("S"), 1},
        {text("AND 4322"), P::prEven, D::dbSeven, S::sbOneStopBit, text("S"), none, ch(LF), 7, 8, 18, {}, false, text("S"), 1},
        {text("AND 4327"), P::prEven, D::dbSeven, S::sbOneStopBit, text("S"), U, ch(LF), 7, 8, 18, {}, false, text("S"), 1},
        {text("AND 4407"), P::prEven, D::dbSeven, S::sbOneStopBit, text("S"), U, ch(LF), 7, 8, 18, {}, false, text("S"), 1},
        {text("AND FG"), P::prEven, D::dbSeven, S::sbOneStopBit, text("S"), U, ch(LF), 4, 9, 17, {}, false, text("S"), 1},
        {text("AND FS"), P::prEven, D::dbSeven, S::sbOneStopBit, text("S"), U, ch(LF), 4, 9, 17, {}, false, text("S"), 1},
        {text("AND FV"), P::prEven, D::dbSeven, S::sbOneStopBit, ch(STX), none, ch(LF), 6, 8, 17, {}, false, text("S"), 1},
        {text("AND FV-150"), P::prEven, D::dbSeven, S::sbOneStopBit, text("S"), none, ch(LF), 4, 7, 14, {}, false, text("S"), 1},
        {text("AND HV"), P::prEven, D::dbSeven, S::sbOneStopBit, text("S"), U, ch(LF), 4, 9, 17, {}, false, text("S"), 1},
        {text("AVERY 8564"), P::prOdd, D::dbSeven, S::sbTwoStopBits, ch(STX), none, ch(CR), 6, 5, std::nullopt, {}, false, {}, 0},
        {text("CAS PD-1"), P::prEven, D::dbEight, S::sbOneStopBit, ch(SOH), none, ch(EOT), 4, 7, 15, std::array<char16_t, 2>{ENQ, DC1}, true, {}, 0},
        {text("DIGI DS480C"), P::prEven, D::dbSeven, S::sbTwoStopBits, ch(CR), none, ch(LF), 5, 7, std::nullopt, {}, false, {}, 0},
        {text("DIGI DS770"), P::prEven, D::dbSeven, S::sbTwoStopBits, ch(LF), none, ch(LF), 3, 5, 0, {}, false, {}, 0},
        {text("FELLOWES"), P::prNone, D::dbEight, S::sbOneStopBit, text("S"), none, ch(LF), 7, 5, 16, {}, false, {}, 0},
        {text("GEDGE GS1650 C1"), P::prEven, D::dbSeven, S::sbOneStopBit, ch(STX), none, ch(ETX), 4, 6, 10, {}, false, {}, 0},
        {text("GEDGE GS1650 C2"), P::prEven, D::dbSeven, S::sbOneStopBit, ch(STX), none, ch(ETX), 3, 7, 16, {}, false, text("S"), 11},
        {text("GEDGE GS1650 C2-B"), P::prEven, D::dbSeven, S::sbOneStopBit, ch(STX), none, ch(ETX), 26, 7, 39, {}, false, {}, 0},
        {text("ISHIDA IWX"), P::prNone, D::dbEight, S::sbOneStopBit, text("+"), none, ch(LF), 3, 6, 14, {}, false, {}, 0},
        {text("MAREL"), P::prNone, D::dbEight, S::sbOneStopBit, text("S"), none, ch(LF), 12, 5, 50, {}, false, {}, 0},
        {text("NUWEIGH"), P::prNone, D::dbEight, S::sbOneStopBit, text("S"), U, ch(LF), 7, 8, 18, {}, false, text("S"), 1},
        {text("OHAUS"), P::prNone, D::dbEight, S::sbOneStopBit, ch(LF), none, text("k"), 2, 6, 10, {}, false, {}, 0},
        {text("RANGER 2100"), P::prNone, D::dbEight, S::sbOneStopBit, ch(STX), none, ch(ETX), 2, 8, 11, {}, false, {}, 0},
        {text("RANGER 5200"), P::prNone, D::dbEight, S::sbOneStopBit, ch(STX), none, ch(ETX), 2, 8, 11, {}, false, text("G"), 10},
        {text("RANGER 6700"), P::prNone, D::dbEight, S::sbOneStopBit, ch(STX), none, ch(ETX), 2, 8, 11, {}, false, {}, 0},
        {text("RICE LAKE"), P::prNone, D::dbEight, S::sbOneStopBit, ch(STX), none, ch(CR), 2, 8, 13, {}, false, text(" "), 12},
        {text("RINSTROM"), P::prNone, D::dbEight, S::sbOneStopBit, ch(STX), none, ch(ETX), 2, 8, 11, {}, false, {}, 0},
        {text("TOLEDO 8140"), P::prEven, D::dbSeven, S::sbTwoStopBits, ch(STX), none, ch(CR), 8, 4, 17, {}, false, {}, 0},
        {text("TOLEDO 8510"), P::prEven, D::dbSeven, S::sbTwoStopBits, ch(STX), none, ch(CR), 5, 6, 17, {}, false, {}, 0},
        {text("TOLEDO 8520"), P::prEven, D::dbSeven, S::sbTwoStopBits, ch(STX), none, ch(CR), 5, 6, 17, {}, false, {}, 0},
        {text("TOLEDO LYNX"), P::prEven, D::dbSeven, S::sbTwoStopBits, ch(STX), none, ch(CR), 6, 5, 11, {}, false, {}, 0},
        {text("TOLEDO SW"), P::prEven, D::dbSeven, S::sbTwoStopBits, ch(STX), none, ch(CR), 7, 5, 16, {}, false, text("0"), 3},
        {text("TOLEDO WILDCAT"), P::prEven, D::dbSeven, S::sbTwoStopBits, ch(STX), none, ch(CR), 5, 6, 17, {}, false, text("0"), 3},
        {text("VISHAY"), P::prNone, D::dbEight, S::sbOneStopBit, text("P"), QString(), ch(CR), 2, 7, 9, {}, false, {}, 0},
    };
    // clang-format on
    return rows;
}

} // namespace

const std::vector<ScaleModel>& ScaleModels()
{
    // A function-local static: it is built on the first call only, and C++ makes that
    // initialisation thread-safe.
    static const std::vector<ScaleModel> catalogue = buildCatalogue();
    return catalogue;
}

QStringList ScaleModelList()
{
    QStringList names;
    for (const ScaleModel& model : ScaleModels()) {
        names << model.Name;
    }
    return names;
}

const ScaleModel* FindScaleModel(const QString& name)
{
    // Linear search with an exact, case-sensitive comparison; the result points into the static
    // catalogue.
    for (const ScaleModel& model : ScaleModels()) {
        if (model.Name == name) {
            return &model;
        }
    }
    return nullptr;
}

bool CarriesStableMarker(const ScaleModel& model)
{
    // The model checked here carries its settled state in a tab-separated field that the parser
    // reads, not at a fixed position.
    if (model.Name == QLatin1String("MAREL")) {
        return true; // its second tab-separated field
    }
    if (model.StableMarker.isEmpty() || model.StableMarkerPosition < 1) {
        return false;
    }
    // Any position other than 1 counts. At position 1 the marker counts only when it equals one of
    // the start characters. With start "S", alternative "U" and marker "S" at 1, a message
    // starting with "U" reads as unsettled. A marker at 1 that matches neither start character
    // could never appear there, so the result is false.
    return model.StableMarkerPosition != 1 || model.StartChar == model.StableMarker ||
           model.AltStartChar == model.StableMarker;
}

void ApplyModelToProfile(const ScaleModel& model, ScaleProfile& profile)
{
    profile.StartChar = model.StartChar;
    // Optional fields are copied only when the row sets them.
    if (model.AltStartChar) {
        profile.AltStartChar = *model.AltStartChar;
    }
    profile.EndChar = model.EndChar;
    profile.WeightStart = model.WeightStart;
    profile.WeightLength = model.WeightLength;
    if (model.MessageLength) {
        profile.MessageLength = *model.MessageLength;
    }
    if (model.PollChars) {
        profile.PollChars = *model.PollChars;
    }
    // The model checked by name gets no positional marker, because the parser sets IndicatorStable
    // for it from its tab field. StableMarker and its position, which drive the separate stability
    // test, are not touched here.
    const bool marker = CarriesStableMarker(model) && model.Name != QLatin1String("MAREL");
    profile.IndicatorStableMarker = marker ? model.StableMarker : QString();
    profile.IndicatorStableMarkerPosition = marker ? model.StableMarkerPosition : 0;
}

} // namespace kv
