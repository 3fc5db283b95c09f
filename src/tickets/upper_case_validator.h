#pragma once

#include <QValidator>

namespace kv {

// Turns what is typed into an edit box into upper case.
class UpperCaseValidator final : public QValidator
{
    Q_OBJECT
public:
    explicit UpperCaseValidator(QObject* parent = nullptr) : QValidator(parent) {}
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace kv
