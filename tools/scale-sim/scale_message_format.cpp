/*
 * Turns a weight text into the bytes a catalogue model's indicator would send, choosing by model
 * name between a maker's signed frame, the OHAUS and MAREL layouts, a variable-length "start,
 * weight, kg, end" frame, and a fixed-length frame built by writing start, end, weight field and
 * stability marker into a blank line at the model's 1-based positions. weightWidth sets how many
 * characters the weight field holds, and both message paths refuse weights longer than that.
 * publishedWeight gives the text the poll would report for the same weight, using the same sign
 * split as the signed frames. All state comes from the ScaleModel reference, which must outlive
 * the formatter.
 */
#include "scale_message_format.h"

#include "scale/scale_parser.h"

namespace kv {

namespace {

// Used for variable-length frames, for example "  -12.345kg" carries eight weight characters
// before the unit.
constexpr int VariableFieldWidth = 8; // followed by "kg": ten characters in all
// Total MAREL frame length, including its closing CR LF.
constexpr int MarelLength = 50;

// The models whose maker's frame puts a sign character just before the weight
// digits; the catalogue cuts sign and digits together.
enum class SignedFrame
{
    None,
    And43,    // "ST,GS,+0012.34kg" CR LF
    AndF,     // "ST,+00123.45 kg" CR LF
    Rinstrom, // STX, sign, 7 weight characters, status, ETX
    RiceLake, // STX, polarity, 7 weight characters, unit, G/N, status, CR
    Vishay,   // status, sign, 6 weight characters, CR
};

// Matches exact catalogue names, except that any name beginning with "RANGER " counts as a
// Rinstrom frame.
SignedFrame signedFrameOf(const QString& name)
{
    if (name == QLatin1String("AND 4322") || name == QLatin1String("AND 4327")) {
        return SignedFrame::And43;
    }
    if (name == QLatin1String("AND FG") || name == QLatin1String("AND FS") ||
        name == QLatin1String("AND HV")) {
        return SignedFrame::AndF;
    }
    if (name == QLatin1String("RINSTROM") || name.startsWith(QLatin1String("RANGER "))) {
        return SignedFrame::Rinstrom;
    }
    if (name == QLatin1String("RICE LAKE")) {
        return SignedFrame::RiceLake;
    }
    if (name == QLatin1String("VISHAY")) {
        return SignedFrame::Vishay;
    }
    return SignedFrame::None;
}

// A&D indicators always send "+" or "-" and pad with zeros; the others send
// a blank for positive weights and pad with blanks.
bool zeroPadded(SignedFrame frame)
{
    return frame == SignedFrame::And43 || frame == SignedFrame::AndF;
}

struct SignAndDigits
{
    QChar sign;
    QString digits;
};

// The weight is not cut when it exceeds width, so callers must check length first. Examples at
// width 7: And43 with "-12.34" gives sign '-' and digits "0012.34"; Rice Lake with "12.34" gives
// sign ' ' and digits "  12.34".
SignAndDigits splitSign(SignedFrame frame, const QString& weight, int width)
{
    const bool negative = weight.startsWith(QLatin1Char('-'));
    QString digits = negative || weight.startsWith(QLatin1Char('+')) ? weight.mid(1) : weight;
    const bool zeros = zeroPadded(frame);
    digits = digits.rightJustified(width, zeros ? QLatin1Char('0') : QLatin1Char(' '));
    const QChar positive = zeros ? QLatin1Char('+') : QLatin1Char(' ');
    return {negative ? QLatin1Char('-') : positive, digits};
}

// The motion character is derived from the model's stable marker: 'S' becomes 'U', '0' becomes
// '2', and any other marker becomes 'M'.
QChar unstableMarker(QChar stable)
{
    switch (stable.toLatin1()) {
    case 'S':
        return QLatin1Char('U');
    case '0':
        return QLatin1Char('2');
    default:
        return QLatin1Char('M');
    }
}

} // namespace

// For signed frames the sign takes one of WeightLength characters, so a WeightLength of 8 leaves 7
// for digits. Variable-length models other than OHAUS (MessageLength absent or 0) get
// VariableFieldWidth.
int ScaleMessageFormat::weightWidth() const
{
    if (signedFrameOf(m_model.Name) != SignedFrame::None) {
        return m_model.WeightLength - 1; // the sign has its own character
    }
    if (m_model.Name == QLatin1String("MAREL")) {
        return 10;
    }
    if (m_model.Name != QLatin1String("OHAUS") && m_model.MessageLength.value_or(0) == 0) {
        return VariableFieldWidth;
    }
    return m_model.WeightLength;
}

std::optional<QByteArray> ScaleMessageFormat::message(const QString& weight, bool motion) const
{
    const SignedFrame frame = signedFrameOf(m_model.Name);
    if (frame != SignedFrame::None) {
        return signedMessage(weight, motion);
    }
    // Here any sign counts toward the field, so "-20" uses three of its characters.
    if (weight.size() > weightWidth()) {
        return std::nullopt;
    }
    const QString field = weight.rightJustified(weightWidth(), QLatin1Char(' '));
    QString text;
    if (m_model.Name == QLatin1String("OHAUS")) {
        text = QLatin1Char('\n') + field + QStringLiteral(" kg\r");
    } else if (m_model.Name == QLatin1String("MAREL")) {
        // Tab-separated; the weight is the third field and no "S" follows the start.
        text = QStringLiteral("S\t") + (motion ? QLatin1Char('0') : QLatin1Char('1')) +
               QLatin1Char('\t') + field + QStringLiteral("\tkg\t");
        // Pads the frame so that CR LF ends it at byte MarelLength. With a 10-character field, the
        // text so far is 4+10+4 = 18 characters, which gives 30 spaces, then CR LF, for 50 in all.
        text += QString(MarelLength - text.size() - 2, QLatin1Char(' ')) + QStringLiteral("\r\n");
    } else if (m_model.MessageLength.value_or(0) == 0) {
        // StartChar and EndChar are used whole here, whereas the fixed-length branch uses only
        // their first characters.
        text = m_model.StartChar + field + QStringLiteral("kg") + m_model.EndChar;
    } else {
        const int length = *m_model.MessageLength;
        text = QString(length, QLatin1Char(' '));
        text[0] = m_model.StartChar.at(0);
        text[length - 1] = m_model.EndChar.at(0);
        // The model's positions are 1-based; fieldStart and marker are converted to string
        // indexes.
        const int fieldStart = m_model.WeightStart - 1;
        const int fieldEnd = fieldStart + m_model.WeightLength; // one past
        // An LF end character is preceded by CR, unless that position falls inside the weight
        // field. For example, length 18 with a field at index 1 to 8 puts CR at index 16.
        if (m_model.EndChar == QLatin1String("\n") && length - 2 > 0 &&
            (length - 2 < fieldStart || length - 2 >= fieldEnd)) {
            text[length - 2] = QLatin1Char('\r');
        }
        // In this branch weightWidth equals WeightLength, so the replacement keeps the frame
        // length unchanged.
        text.replace(fieldStart, m_model.WeightLength, field);
        const int marker = m_model.StableMarkerPosition - 1;
        // A marker at the first position would overwrite the start character, so it is written
        // there only when the marker and the start character are the same.
        const bool markerIsStart = marker == 0 && m_model.StartChar != m_model.StableMarker;
        if (!m_model.StableMarker.isEmpty() && marker >= 0 && !markerIsStart) {
            const QChar stable = m_model.StableMarker.at(0);
            text[marker] = motion ? unstableMarker(stable) : stable;
        }
    }
    return text.toLatin1();
}

std::optional<QByteArray> ScaleMessageFormat::signedMessage(const QString& weight,
                                                            bool motion) const
{
    const SignedFrame frame = signedFrameOf(m_model.Name);
    const int width = weightWidth();
    const QString unsignedPart =
        weight.startsWith(QLatin1Char('-')) || weight.startsWith(QLatin1Char('+')) ? weight.mid(1)
                                                                                   : weight;
    // A bare sign such as "-" is refused, as is any digit part wider than the field.
    if (unsignedPart.isEmpty() || unsignedPart.size() > width) {
        return std::nullopt;
    }
    const auto [sign, digits] = splitSign(frame, weight, width);
    // The signed field is width+1 characters, which is the model's WeightLength.
    const QString signedField = sign + digits;
    QString text;
    switch (frame) {
    case SignedFrame::And43:
        text = (motion ? QStringLiteral("US,GS,") : QStringLiteral("ST,GS,")) + signedField +
               QStringLiteral("kg\r\n");
        break;
    case SignedFrame::AndF:
        text = (motion ? QStringLiteral("US,") : QStringLiteral("ST,")) + signedField +
               QStringLiteral(" kg\r\n");
        break;
    case SignedFrame::Rinstrom:
        // The status character after the weight is 'M' while in motion and 'G' when stable.
        text = QChar(u'\x02') + signedField + (motion ? QLatin1Char('M') : QLatin1Char('G')) +
               QChar(u'\x03');
        break;
    case SignedFrame::RiceLake:
        // The character after "KG" is 'M' in motion and a blank when stable.
        text = QChar(u'\x02') + signedField + QStringLiteral("KG") +
               (motion ? QLatin1Char('M') : QLatin1Char(' ')) + QLatin1Char('\r');
        break;
    case SignedFrame::Vishay:
        // The leading status is always 'P', so motion leaves the Vishay frame unchanged.
        text = QLatin1Char('P') + signedField + QLatin1Char('\r');
        break;
    case SignedFrame::None:
        return std::nullopt;
    }
    return text.toLatin1();
}

QString ScaleMessageFormat::publishedWeight(const QString& weight) const
{
    const SignedFrame frame = signedFrameOf(m_model.Name);
    if (frame != SignedFrame::None) {
        // The padded sign and digits are used, as the frame carries them.
        const auto [sign, digits] = splitSign(frame, weight, weightWidth());
        return KeepNumericChars(sign + digits);
    }
    QString published = KeepNumericChars(weight);
    // TOLEDO models and the DIGI DS770 get a trailing '.' appended. A result that begins with '.'
    // then gets a leading '0'.
    if (m_model.Name.startsWith(QLatin1String("TOLEDO")) ||
        m_model.Name == QLatin1String("DIGI DS770")) {
        published += QLatin1Char('.');
    }
    if (published.startsWith(QLatin1Char('.'))) {
        published.prepend(QLatin1Char('0'));
    }
    return published;
}

} // namespace kv
