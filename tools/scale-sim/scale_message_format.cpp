#include "scale_message_format.h"

#include "scale/scale_parser.h"

namespace kv {

namespace {

constexpr int VariableFieldWidth = 8; // followed by "kg": ten characters in all
constexpr int MarelLength = 50;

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

int ScaleMessageFormat::weightWidth() const
{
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
        text += QString(MarelLength - text.size() - 2, QLatin1Char(' ')) + QStringLiteral("\r\n");
    } else if (m_model.MessageLength.value_or(0) == 0) {
        text = m_model.StartChar + field + QStringLiteral("kg") + m_model.EndChar;
    } else {
        const int length = *m_model.MessageLength;
        text = QString(length, QLatin1Char(' '));
        text[0] = m_model.StartChar.at(0);
        text[length - 1] = m_model.EndChar.at(0);
        const int fieldStart = m_model.WeightStart - 1;
        const int fieldEnd = fieldStart + m_model.WeightLength; // one past
        if (m_model.EndChar == QLatin1String("\n") && length - 2 > 0 &&
            (length - 2 < fieldStart || length - 2 >= fieldEnd)) {
            text[length - 2] = QLatin1Char('\r');
        }
        text.replace(fieldStart, m_model.WeightLength, field);
        const int marker = m_model.StableMarkerPosition - 1;
        const bool markerIsStart = marker == 0 && m_model.StartChar != m_model.StableMarker;
        if (!m_model.StableMarker.isEmpty() && marker >= 0 && !markerIsStart) {
            const QChar stable = m_model.StableMarker.at(0);
            text[marker] = motion ? unstableMarker(stable) : stable;
        }
    }
    return text.toLatin1();
}

QString ScaleMessageFormat::publishedWeight(const QString& weight) const
{
    QString published = KeepNumericChars(weight);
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
