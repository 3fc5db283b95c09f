#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace kv {

// Backup files are in the ANSI code page of the Windows workstations the sites
// run (Windows-1252), whatever the platform this program runs on.

// The Unicode character of one file byte. The five bytes Windows leaves
// undefined map to the C1 controls of the same number, as Windows does.
char32_t Windows1252ToUnicode(unsigned char byte);
// The file byte of a Unicode character, or -1 when the code page lacks it.
int UnicodeToWindows1252(char32_t character);

QString DecodeWindows1252(QByteArrayView bytes);
// Characters the code page lacks become '?'; *lossless tells whether any did.
QByteArray EncodeWindows1252(QStringView text, bool* lossless = nullptr);

} // namespace kv
