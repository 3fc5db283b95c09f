#pragma once

#include <QValidator>

namespace kv {

// Limits what the operator types into a box to a number of characters. Unlike
// a maximum length, it leaves a longer text that the program puts into the box
// whole, so that a check can refuse it by name instead of it being cut.
class TypedLengthValidator final : public QValidator
{
    Q_OBJECT
public:
    TypedLengthValidator(int limit, QObject* parent) : QValidator(parent), m_limit(limit) {}
    State validate(QString& input, int&) const override
    {
        return input.size() > m_limit ? Invalid : Acceptable;
    }

private:
    int m_limit;
};

} // namespace kv
