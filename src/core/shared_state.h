#pragma once

#include <QString>

namespace kv {

// Values the main window sets and the windows it opens read.
inline QString StartDirectory; // working folder at start, with a trailing separator
inline QString WeightFormat = QStringLiteral("%0.0f");
inline bool DriverCodeEntered = false;
inline int TruckWindowCaller = 0; // 1 from the menu, 2 from the ticket window

// "%0.2f" for tonnes and tons, "%0.0f" for every other unit.
inline QString WeightFormatFor(const QString& units)
{
    return units == QLatin1String("Tonnes") || units == QLatin1String("Tons")
               ? QStringLiteral("%0.2f")
               : QStringLiteral("%0.0f");
}

// The program's title: captions of questions and the help file's name use it,
// so it must not follow however the executable happens to be spelled.
inline const QString ApplicationTitle = QStringLiteral("Kelvamoran");

// The executable's file name up to its first full stop, first letter kept,
// the rest in lower case.
QString ApplicationTitleFor(const QString& executablePath);

} // namespace kv
