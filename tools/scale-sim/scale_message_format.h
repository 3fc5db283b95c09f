#pragma once

#include "scale/scale_models.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace kv {

// Builds the framed messages an indicator of one catalogue model sends: the
// start and end characters where the model expects them and the weight,
// right-aligned, in the model's weight field.
class ScaleMessageFormat final
{
public:
    explicit ScaleMessageFormat(const ScaleModel& model) : m_model(model) {}

    // Nothing when the weight does not fit the model's weight field.
    std::optional<QByteArray> message(const QString& weight, bool motion) const;

    // How many characters of weight the field holds.
    int weightWidth() const;

    // The weight the poll publishes for a message of this weight text.
    QString publishedWeight(const QString& weight) const;

private:
    // The maker's own frame for the models whose weight carries a sign character.
    std::optional<QByteArray> signedMessage(const QString& weight, bool motion) const;

    const ScaleModel& m_model;
};

} // namespace kv
