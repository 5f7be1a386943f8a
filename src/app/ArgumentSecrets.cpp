#include "app/ArgumentSecrets.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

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

// The passwords of every /U= and /I= of the argument, found on the text as it stands
// (one parameter may sit inside another's password): [first, last) offsets.
// The value of a parameter runs to the next blank, as on the joined command line; the
// user ends at its first "/", the password at the first "@" after that.
std::vector<std::pair<std::size_t, std::size_t>> passwordSpans(char* argument)
{
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (const char letter : {'U', 'I'}) {
        char* from = argument;
        while (char* marker = findMarker(from, letter)) {
            char* value = marker + 3;
            char* valueEnd = value;
            while (*valueEnd && *valueEnd != ' ')
                ++valueEnd;
            char* slash = value;
            while (slash < valueEnd && *slash != '/')
                ++slash;
            from = value;
            if (slash == valueEnd)
                continue;
            char* at = slash + 1;
            while (at < valueEnd && *at != '@')
                ++at;
            spans.emplace_back(std::size_t(slash + 1 - argument), std::size_t(at - argument));
        }
    }
    return spans;
}

void hideAccountPasswords(char* argument)
{
    auto spans = passwordSpans(argument);
    std::sort(spans.begin(), spans.end());
    // Overlapping spans become one; then cut from the last, so earlier offsets hold.
    std::vector<std::pair<std::size_t, std::size_t>> merged;
    for (const auto& span : spans) {
        if (!merged.empty() && span.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, span.second);
        else
            merged.push_back(span);
    }
    for (auto span = merged.rbegin(); span != merged.rend(); ++span)
        cut(argument + span->first, argument + span->second);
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
        hideAccountPasswords(argv[i]);
    }
}

} // namespace kalmor
