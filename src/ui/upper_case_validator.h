#pragma once

#include <QValidator>

namespace kv {

// Turns what is typed into an edit box into upper case. A typing limit binds
// what the operator types only: a text the program puts into the box is kept
// whole, where a maximum length would cut it.
class UpperCaseValidator final : public QValidator
{
    Q_OBJECT
public:
    explicit UpperCaseValidator(QObject* parent = nullptr, int typingLimit = 0)
        : QValidator(parent), m_typingLimit(typingLimit)
    {}
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return m_typingLimit > 0 && input.size() > m_typingLimit ? Invalid : Acceptable;
    }

private:
    int m_typingLimit;
};

} // namespace kv
