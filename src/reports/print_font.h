#pragma once

#include <QString>

namespace kv {

// The printer's font as the output engine keeps it between lines and jobs.
struct PrintFont
{
    QString face = QStringLiteral("Arial");
    int size = 12; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const PrintFont&) const = default;
};

// Sets bold, italic and underline from a style code ("B", "IU", "BUI", ...).
// Codes are upper case and exact; anything else, the empty code included, is normal.
void ApplyStyleCode(PrintFont& font, const QString& code);

} // namespace kv
