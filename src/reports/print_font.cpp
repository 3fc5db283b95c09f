#include "print_font.h"

namespace kv {

void ApplyStyleCode(PrintFont& font, const QString& code)
{
    font.bold = false;
    font.italic = false;
    font.underline = false;
    // One to three distinct letters of "BIU" in any order; a repeated or
    // unknown letter makes the whole code unknown and the style normal.
    if (code.isEmpty() || code.size() > 3) {
        return;
    }
    PrintFont styled = font;
    for (const QChar letter : code) {
        bool* flag = nullptr;
        if (letter == QLatin1Char('B')) {
            flag = &styled.bold;
        } else if (letter == QLatin1Char('I')) {
            flag = &styled.italic;
        } else if (letter == QLatin1Char('U')) {
            flag = &styled.underline;
        }
        if (flag == nullptr || *flag) {
            return;
        }
        *flag = true;
    }
    font = styled;
}

} // namespace kv
