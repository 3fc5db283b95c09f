/*
 * Checks what is typed into a weight box: more than six characters, or any character that is not a
 * digit, is refused, except one decimal point when the units setting is Tonnes; empty text passes.
 */
#include "weight_entry_validator.h"

#include "config/settings.h"

namespace kv {

namespace {

constexpr int TypedWeightLength = 6;

} // namespace

QValidator::State WeightEntryValidator::validate(QString& input, int&) const
{
    if (input.size() > TypedWeightLength) {
        return Invalid;
    }
    const bool pointAllowed = Settings.Units == QLatin1String("Tonnes");
    bool point = false;
    for (const QChar c : input) {
        // A second point is not taken here, so it falls to the digit test and is refused: "1.2.3"
        // fails at its second point.
        if (c == u'.' && pointAllowed && !point) {
            point = true;
        } else if (c < u'0' || c > u'9') {
            return Invalid;
        }
    }
    return Acceptable;
}

} // namespace kv
