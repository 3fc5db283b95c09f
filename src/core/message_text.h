#pragma once

#include <QString>
#include <QStringView>

namespace kv {

// Values quoted in messages are cut to this many characters, so a damaged
// file or a huge value never makes a message the operator cannot read.
constexpr qsizetype LongestValueInMessage = 80;

// text, or its first max characters followed by "…".
QString ElideValue(QStringView text, qsizetype max = LongestValueInMessage);

// A message from elsewhere (such as the server's) with every double-quoted
// value longer than max cut as ElideValue does, and the whole kept to a
// readable length.
QString ElideQuotedValues(const QString& message, qsizetype max = LongestValueInMessage);

} // namespace kv
