#include "platform/Codepage.h"

#include <array>

namespace kalmor::Codepage {

namespace {

// Windows-1252 equals Latin-1 except for 0x80..0x9F. Qt 6.4 offers named code pages
// only when it is built with ICU, so the 32 differing entries are written out here to
// keep the conversion the same on every build. The five codes Windows leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same value, as Windows'
// own conversion does, so that every code 0..255 has one character and back.
constexpr std::array<char16_t, 32> kHighTable = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98..9F
};

} // namespace

QChar charOf(int code)
{
    if (code < 0 || code > 255)
        return QChar(u'?');
    if (code >= 0x80 && code <= 0x9F)
        return QChar(kHighTable[code - 0x80]);
    return QChar(char16_t(code));
}

int codeOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < int(kHighTable.size()); ++i) {
        if (kHighTable[i] == u)
            return 0x80 + i;
    }
    return -1;
}

bool representable(const QString& text)
{
    for (const QChar c : text)
        if (codeOf(c) < 0)
            return false;
    return true;
}

QByteArray toWindows1252(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A character outside the basic plane is one '?', not two.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        const int code = codeOf(c);
        bytes.append(code < 0 ? '?' : char(code));
    }
    return bytes;
}

QString fromWindows1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes)
        text.append(charOf(static_cast<unsigned char>(b)));
    return text;
}

} // namespace kalmor::Codepage
