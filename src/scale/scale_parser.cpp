/*
 * Turns the bytes of each poll into a weight for the configured model. ParseReceived appends the
 * bytes, read as Latin-1, to the reading's InputBuffer and waits until the buffer could hold a
 * whole message. cutWeight then finds the last end character, frames the message before it by the
 * fixed message length or by the last start character, runs the stability tests and cuts out the
 * weight. ParseReceived places a decimal point for some models, keeps only numeric characters as
 * LatestWeight, and finish empties the buffer. Diagnostic lines are built only when the caller
 * passes a list.
 */
#include "scale_parser.h"

#include "core/text_helpers.h"

namespace kv {

namespace {

// Past this many buffered characters the buffer is discarded, so a line that never sends an end
// character cannot grow it without bound.
constexpr qsizetype BufferLimit = 1000;
constexpr qsizetype RawWeightLimit = 100;
// The most characters kept after the start character of a variable-length message.
constexpr qsizetype VariableWeightLimit = 10;
// A variable-length buffer needs at least this many characters before a message is looked for.
constexpr qsizetype VariableMinimum = 6;

// Appends prefixed lines only when a list was given; with null, each add does nothing.
class Lines
{
public:
    explicit Lines(QStringList* lines) : m_lines(lines) {}
    void add(const char* prefix, const QString& text)
    {
        if (m_lines) {
            m_lines->append(QLatin1String(prefix) + text);
        }
    }

private:
    QStringList* m_lines;
};

// Last position (0-based) at or before `from` holding the one-character text
// `wanted`; -1 when none or when `wanted` is empty.
qsizetype lastIndexOfText(const QString& text, const QString& wanted, qsizetype from)
{
    if (wanted.isEmpty() || text.isEmpty() || from < 0) {
        return -1;
    }
    // from is clamped to the last index, so callers may pass any value at or past the end; only
    // the first character of wanted is searched for.
    return text.lastIndexOf(wanted.at(0), std::min(from, text.size() - 1));
}

bool isChar(QChar ch, const QString& wanted)
{
    return !wanted.isEmpty() && ch == wanted.at(0);
}

// count characters from 1-based position index; an index below 1 starts at 1.
QString copyText(const QString& text, int index, int count)
{
    if (count <= 0) {
        return {};
    }
    // Example: index 7 and count 8 on "ABCDEFGHIJKLMNOP" give "GHIJKLMN"; a count running past the
    // end is cut short by mid.
    return text.mid(std::max(index, 1) - 1, count);
}

void testStability(const ScaleProfile& profile, ScaleReading& reading, Lines& out)
{
    // Without a configured marker, Stable keeps whatever the previous test left.
    if (profile.StableMarker.isEmpty() || profile.StableMarkerPosition < 1) {
        return;
    }
    const QString& message = reading.InputBuffer;
    const qsizetype at = profile.StableMarkerPosition - 1;
    // A message shorter than the marker's position counts as unstable.
    reading.Stable = at < message.size() && message.at(at) == profile.StableMarker.at(0);
    if (!reading.Stable) {
        out.add("ERROR - Unstable: ", message);
    }
}

void readIndicatorMarker(const ScaleProfile& profile, ScaleReading& reading)
{
    const qsizetype at = profile.IndicatorStableMarkerPosition - 1;
    if (profile.IndicatorStableMarker.isEmpty() || at < 0) {
        // reset means the model says nothing about settling, which callers can tell apart from
        // false.
        reading.IndicatorStable.reset();
        return;
    }
    const QString& message = reading.InputBuffer;
    reading.IndicatorStable =
        at < message.size() && message.at(at) == profile.IndicatorStableMarker.at(0);
}

// Steps 7 and 8: false when the tick ends here.
bool cutWeight(const ScaleProfile& profile, ScaleReading& reading, Lines& out)
{
    QString& buffer = reading.InputBuffer;
    // The two models named here are framed by their own rule: the last end character, then the
    // last start character before it, with no fixed length.
    const bool ownRule =
        profile.ModelName == QLatin1String("OHAUS") || profile.ModelName == QLatin1String("MAREL");
    const qsizetype end = lastIndexOfText(buffer, profile.EndChar, buffer.size() - 1);
    if (ownRule) {
        // On this path a missing end or start character leaves the buffer as it is, waiting for
        // more bytes; BufferLimit clears it eventually.
        if (end < 0) {
            out.add("ERROR - Cant find End Char:", buffer);
            return false;
        }
        const qsizetype start = lastIndexOfText(buffer, profile.StartChar, end);
        if (start < 0) {
            out.add("Cant find Start Char: ", buffer);
            return false;
        }
        buffer = buffer.mid(start, RawWeightLimit);
        out.add("Valid Raw Weight String: ", buffer);
        // A message without 'k' is refused even after its start and end were found.
        if (!buffer.contains(QLatin1Char('k'))) {
            out.add("Verify Character not in String: ", buffer);
            return false;
        }
        if (profile.ModelName == QLatin1String("OHAUS")) {
            reading.IndicatorStable.reset();
            buffer = copyText(buffer, profile.WeightStart, profile.WeightLength);
        } else {
            // The field before the weight is 1 once the weight has settled.
            reading.IndicatorStable =
                ExtractField(buffer, 2, QLatin1Char('\t')) == QLatin1String("1");
            buffer = ExtractField(buffer, 3, QLatin1Char('\t'));
        }
        out.add("Weight String: ", buffer);
        return true;
    }

    if (end < 0) {
        out.add("ERROR - Cant find End Char:", ShowControlChars(buffer));
        buffer.clear();
        return false;
    }
    // Example with MessageLength 18: an end character at index 22 gives endPosition 23. The
    // message then spans indexes 5 to 22, and buffer.at(5) must be a start character.
    const qsizetype endPosition = end + 1; // 1-based
    if (profile.MessageLength != 0) {
        // Guards the index below: endPosition 10 with MessageLength 18 would point 8 characters
        // before the buffer's start.
        if (endPosition < profile.MessageLength) {
            out.add("ERROR - String not long enough to find start character: ", buffer);
            return false;
        }
        const QChar first = buffer.at(endPosition - profile.MessageLength);
        if (!isChar(first, profile.StartChar) && !isChar(first, profile.AltStartChar)) {
            out.add("ERROR - Start Character not found in expected position: ", buffer);
            return false;
        }
        buffer = buffer.mid(endPosition - profile.MessageLength, profile.MessageLength);
    } else {
        // The end character and what follows are dropped, then up to VariableWeightLimit
        // characters after the last start character are kept. Without a start character, a
        // non-empty remainder returns false and keeps only the part before the end character. An
        // empty one, from an end character at index 0, goes on and yields an empty weight.
        buffer = buffer.left(end);
        const qsizetype start = lastIndexOfText(buffer, profile.StartChar, buffer.size() - 1);
        if (start >= 0) {
            buffer = buffer.mid(start + 1, VariableWeightLimit);
        } else if (!buffer.isEmpty()) {
            return false;
        }
    }
    // The stability tests read the framed message, so they run after framing and before the weight
    // is cut out.
    testStability(profile, reading, out);
    readIndicatorMarker(profile, reading);
    out.add("Valid String: ", buffer);
    if (profile.MessageLength != 0) {
        // WeightStart is 1-based within the framed message; variable-length weights were already
        // cut above.
        buffer = copyText(buffer, profile.WeightStart, profile.WeightLength);
    }
    out.add("Valid Weight: ", buffer);
    return true;
}

void finish(bool failed, ScaleReading& reading, Lines& out)
{
    if (failed) {
        out.add("ERROR in Scale Routine", QString());
    }
    out.add("Latest Weight: ", reading.LatestWeight);
    // Clearing here drops whatever arrived after the message's end character, so each completed
    // tick leaves the next one starting empty.
    reading.InputBuffer.clear();
}

} // namespace

bool ScaleParser::ParseReceived(const QByteArray& bytesRead, const ScaleProfile& profile,
                                ScaleReading& reading, QStringList* lines)
{
    Lines out(lines);
    QString& buffer = reading.InputBuffer;
    const QString received = QString::fromLatin1(bytesRead);
    buffer += received;
    out.add("Data Read: ", received);
    out.add("Cumulative Data Read: ", buffer);

    // Example: with MessageLength 18 and 12 buffered characters this returns false and keeps them
    // for the next tick.
    if (profile.MessageLength != 0 ? buffer.size() < profile.MessageLength
                                   : buffer.size() < VariableMinimum) {
        return false;
    }
    // Checked before cutWeight, so an overlong buffer is never searched.
    if (buffer.size() > BufferLimit) {
        buffer.clear();
        return false;
    }
    if (!cutWeight(profile, reading, out)) {
        return false;
    }
    // For the models named here the weight arrives without a decimal point. With DecimalPlaces 2,
    // "012345" becomes "0123.45". With more places than characters the point goes first: "12"
    // becomes ".12", and the check below turns that into "0.12".
    if (profile.ModelName.startsWith(QLatin1String("TOLEDO")) ||
        profile.ModelName == QLatin1String("DIGI DS770")) {
        const qsizetype at = std::max<qsizetype>(buffer.size() - profile.DecimalPlaces, 0);
        buffer.insert(at, QLatin1Char('.'));
    }
    // KeepNumericChars drops spaces, units and markers, so an empty result means the message held
    // no digits; finish then reports an error.
    reading.LatestWeight = KeepNumericChars(buffer);
    if (reading.LatestWeight.startsWith(QLatin1Char('.'))) {
        reading.LatestWeight.prepend(QLatin1Char('0'));
    }
    finish(reading.LatestWeight.isEmpty(), reading, out);
    return true;
}

// A failed read also ends the tick: the error line is added and the buffer emptied, while
// LatestWeight keeps its previous value.
void ScaleParser::ReadFailed(ScaleReading& reading, QStringList* lines)
{
    Lines out(lines);
    finish(true, reading, out);
}

QString ShowControlChars(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar ch : text) {
        const ushort code = ch.unicode();
        // Space (32), DEL and characters above 126 are shown by code as well: CR becomes "[#13]"
        // and a space "[#32]".
        if (code >= 33 && code <= 126) {
            shown.append(ch);
        } else {
            shown += QStringLiteral("[#%1]").arg(code);
        }
    }
    return shown;
}

QString KeepNumericChars(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar ch : text) {
        // Signs and points are kept wherever they stand: "- 12.5 kg" becomes "-12.5".
        if ((ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char('.') ||
            ch == QLatin1Char('-') || ch == QLatin1Char('+')) {
            kept.append(ch);
        }
    }
    return kept;
}

QString DiagnosticDisplayText(const QString& line)
{
    QString shown = line;
    for (QChar& ch : shown) {
        const ushort code = ch.unicode();
        if (code < 32) {
            // Unicode control pictures sit at U+2400 plus the code, so LF (10) becomes U+240A and
            // the line stays on one line; DEL's picture is U+2421.
            ch = QChar(0x2400 + code);
        } else if (code == 127) {
            ch = QChar(0x2421);
        }
    }
    return shown;
}

} // namespace kv
