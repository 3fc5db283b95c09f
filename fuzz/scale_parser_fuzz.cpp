// Received scale bytes through the weight parser with every model's profile.
// Byte 0 picks the model (from 128 up, over another model's set-up, as a
// change of model leaves it); byte 1 the decimal places, the stability test
// and how the rest is cut into reads, so messages split across polls are
// covered too.
#include "scale/scale_models.h"
#include "scale/scale_parser.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    const auto& models = kv::ScaleModels();
    kv::ScaleProfile profile;
    if (data[0] >= 128) {
        kv::ApplyModelToProfile(models[(data[0] * 7u) % models.size()], profile);
    }
    const kv::ScaleModel& model = models[data[0] % models.size()];
    kv::ApplyModelToProfile(model, profile);
    profile.ModelName = model.Name;
    profile.DecimalPlaces = data[1] & 0x07;
    if (data[1] & 0x08) {
        profile.StableMarker = model.StableMarker;
        profile.StableMarkerPosition = model.StableMarkerPosition;
    }
    const std::size_t chunk = 1 + (data[1] >> 4); // 1..16 bytes a read
    data += 2;
    size -= 2;

    kv::ScaleReading reading;
    QStringList lines;
    for (std::size_t at = 0; at < size; at += chunk) {
        const QByteArray read(reinterpret_cast<const char*>(data + at),
                              static_cast<qsizetype>(std::min(chunk, size - at)));
        // Alternate between a visible and a hidden diagnostics window.
        kv::ScaleParser::ParseReceived(read, profile, reading, (at / chunk) % 2 ? &lines : nullptr);
    }
    kv::ScaleParser::ReadFailed(reading, &lines);
    for (const QString& line : lines) {
        kv::DiagnosticDisplayText(line);
        kv::ShowControlChars(line);
    }
    return 0;
}
