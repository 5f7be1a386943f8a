#include "app/ArgumentSecrets.h"

#include <cstring>

namespace kalmor {

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// The first "/U=" (or /I=) at or after from, ignoring case; nullptr when there is none.
char* findMarker(char* from, char letter)
{
    for (char* p = from; p[0] && p[1] && p[2]; ++p)
        if (p[0] == '/' && upper(p[1]) == letter && p[2] == '=')
            return p;
    return nullptr;
}

// Cuts [begin, end) out of the zero-terminated text that holds it, zeroing the bytes
// freed at its end.
void cut(char* begin, char* end)
{
    const std::size_t tail = std::strlen(end);
    const std::size_t removed = std::size_t(end - begin);
    std::memmove(begin, end, tail);
    std::memset(begin + tail, 0, removed);
}

// The value of a parameter runs to the next blank, as on the joined command line; the
// user ends at its first "/", the password at the first "@" after that.
void hideAccountPasswords(char* argument, char letter)
{
    char* from = argument;
    while (char* marker = findMarker(from, letter)) {
        char* value = marker + 3;
        char* valueEnd = value;
        while (*valueEnd && *valueEnd != ' ')
            ++valueEnd;
        char* slash = value;
        while (slash < valueEnd && *slash != '/')
            ++slash;
        if (slash == valueEnd) {
            from = valueEnd;
            continue;
        }
        char* password = slash + 1;
        char* at = password;
        while (at < valueEnd && *at != '@')
            ++at;
        cut(password, at);
        from = password;
    }
}

} // namespace

void HidePasswordsInArguments(int argc, char* argv[])
{
    if (argc > 1 && argv[1] && argv[1][0] == 'E') {
        // The scrambled part carries its own seed: anyone can read it back.
        char* end = argv[1] + 1;
        while (*end && *end != ' ')
            ++end;
        cut(argv[1] + 1, end);
    }
    for (int i = 1; i < argc; ++i) {
        if (!argv[i])
            continue;
        hideAccountPasswords(argv[i], 'U');
        hideAccountPasswords(argv[i], 'I');
    }
}

} // namespace kalmor
