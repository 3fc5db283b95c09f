#pragma once

#include <QValidator>

namespace kv {

// What the operator may type into a weight box: digits only (and one decimal
// point when weighing in tonnes), at most six characters. A weight the program
// puts into the box is left whole.
class WeightEntryValidator final : public QValidator
{
    Q_OBJECT
public:
    explicit WeightEntryValidator(QObject* parent) : QValidator(parent) {}
    State validate(QString& input, int& position) const override;
};

} // namespace kv
