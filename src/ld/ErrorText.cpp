/*
 * Pulls parts out of server error texts with two helpers that mimic 1-based search and substring:
 * instr returns a 1-based hit or 0, and mid clamps a start below 1 and a length below -1. The
 * public functions chain these positions, so every offset below is 1-based.
 */
#include "ld/ErrorText.h"

namespace kalmor {

namespace {

const QString kOra = QStringLiteral("ORA-");

// Positions here count from 1 and 0 means "not found", so that the rules read as the
// suite has always applied them to its error texts.
int instr(int start, const QString& text, const QString& what)
{
    if (start < 1 || start > text.size() + 1)
        return 0;
    return int(text.indexOf(what, start - 1)) + 1;
}

QString mid(const QString& text, int start, int length = -1)
{
    if (start < 1)
        start = 1;
    if (length < -1)
        length = 0;
    return text.mid(start - 1, length);
}

} // namespace

int ldGetOraError(const QString& text)
{
    const int p = instr(1, text, kOra);
    if (p == 0)
        return 0;
    const int q = instr(p, text, QStringLiteral(":"));
    if (q == 0)
        return 0;
    bool ok = false;
    // The number lies between the four letters of "ORA-" and the colon; for "ORA-01017: x", p=1
    // and q=10, so mid(text, 5, 5) gives "01017", which is 1017.
    const int number = mid(text, p + 4, q - p - 4).trimmed().toInt(&ok);
    return ok ? number : 0;
}

void ldNextOraError(QString& text, int& number)
{
    // Searching from 4 skips a message that starts at position 1.
    const int p = instr(4, text, kOra);
    if (p == 0) {
        text.clear();
        number = 0;
        return;
    }
    text = mid(text, p);
    number = ldGetOraError(text);
}

QString ldGetAppErrorText(const QString& text)
{
    const int p = instr(1, text, QStringLiteral(":"));
    int q = instr(4, text, kOra);
    // A hit before the colon, or no hit, belongs to the line's own message, so the search resumes
    // four characters past it.
    if (q - p < 4)
        q = instr(q + 4, text, kOra);
    if (q == 0)
        return mid(text, p + 2);
    // Starting at p+2 skips ": ", and the length stops one character before the next "ORA-"; with
    // p=10 and q=20, mid(text, 12, 7) covers positions 12 to 18.
    return mid(text, p + 2, qMax(0, q - p - 3));
}

QString ldGetConstraintName(const QString& text)
{
    const int p = instr(1, text, QStringLiteral("("));
    if (p == 0)
        return {};
    const int q = instr(p, text, QStringLiteral("."));
    if (q == 0)
        return {};
    const int r = instr(q, text, QStringLiteral(")"));
    if (r == 0)
        return {};
    // For "(OWNER.X_UK)", the text between the dot and the closing parenthesis is "X_UK".
    return mid(text, q + 1, r - q - 1);
}

} // namespace kalmor
