#pragma once

#include <QString>
#include <stdexcept>

namespace kv {

// Base of the program's own exceptions. The text is what the operator sees.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {}
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

// A text that should have held a number.
class ConversionError : public Error
{
public:
    using Error::Error;
};

// The text of any exception, for display.
QString ExceptionText(const std::exception& e);

} // namespace kv
