/*
 * Converts between Windows-1252 bytes and Unicode text. Bytes below 0x80 and from 0xA0 up stand
 * for the code point of the same number. The 32 bytes from 0x80 to 0x9F go through HighControls,
 * indexed by the byte minus 0x80 when decoding and searched when encoding.
 */
#include "windows_1252.h"

#include <array>

namespace kv {

namespace {

// Bytes 0x80 to 0x9F; everything else is Latin-1.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

char32_t Windows1252ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F) {
        // Byte 0x85, for instance, reads HighControls[5].
        return HighControls[byte - 0x80];
    }
    return byte;
}

int UnicodeToWindows1252(char32_t character)
{
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
        return static_cast<int>(character);
    }
    // A linear search over the 32 distinct entries; a match at index i gives byte 0x80 + i, so
    // every entry round-trips.
    for (std::size_t i = 0; i < HighControls.size(); ++i) {
        if (HighControls[i] == character) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

QString DecodeWindows1252(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        text.append(
            QChar(static_cast<char16_t>(Windows1252ToUnicode(static_cast<unsigned char>(byte)))));
    }
    return text;
}

QByteArray EncodeWindows1252(QStringView text, bool* lossless)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    bool complete = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t character = text.at(i).unicode();
        // A surrogate pair is joined into one code point first, so a character beyond 0xFFFF
        // becomes a single '?'. A lone surrogate is looked up alone and also becomes '?'.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() &&
            text.at(i + 1).isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        const int byte = UnicodeToWindows1252(character);
        if (byte < 0) {
            complete = false;
            bytes.append('?');
        } else {
            bytes.append(static_cast<char>(byte));
        }
    }
    if (lossless) {
        *lossless = complete;
    }
    return bytes;
}

} // namespace kv
