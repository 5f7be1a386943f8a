/*
 * Handles Oracle-style date format models with English names, over Qt's date types. compile turns
 * a model into a list of Items, each an element, a literal or a letter case. format and parse
 * compile the model on every call and walk that list: format writes each element of a QDateTime,
 * and parse reads the elements from text into separate fields that are checked and combined at the
 * end. Every failure goes through fail, which throws the ServerError for an Oracle number.
 * toStorage and fromStorage stand apart and convert to and from the fixed storage text.
 */
#include "db/OracleDates.h"

#include <array>

namespace kalmor::db::OracleDates {

namespace {

// Upper-case full English month names, January first; the three-letter forms for output and input
// are the first three letters of these entries, so one table serves both.
const std::array<const char*, 12> kMonths = {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE",
                                             "JULY", "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER",
                                             "DECEMBER"};
// Monday first, matching QDate::dayOfWeek(), which counts 1 for Monday up to 7 for Sunday; format
// indexes it with that value minus one.
const std::array<const char*, 7> kDays = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};

// RYear2 formats exactly as Year2 does and differs only in how parse completes a short year.
enum class Element { Literal, Year4, Year2, RYear2, Month, MonthAbbrev, MonthName, Day, DayAbbrev,
                     Hour12, Hour24, Minute, Second, Meridian };

struct Item {
    Element element;
    QString literal;   // for Literal
    int caseStyle = 0; // 0 upper, 1 capitalised, 2 lower (names)
};

// Always throws; being noreturn lets readName end on this call without a return statement.
[[noreturn]] void fail(int number)
{
    throw ServerError::oracle(number);
}

// The letter case of the token as written decides the case of names: "MONTH" gives 0, "Month" 1,
// "month" 2. compile only passes matched tokens of two or more characters, so at(1) exists.
int caseStyleOf(const QString& token)
{
    if (token.at(0).isLower())
        return 2;
    if (token.size() > 1 && token.at(1).isLower())
        return 1;
    return 0;
}

// Splits a format model into its elements.
std::vector<Item> compile(const QString& format)
{
    // The scan takes the first entry that matches, so longer tokens come before their prefixes
    // (YYYY before YY, HH24 and HH12 before HH, MONTH before MON); with MON first, "MONTH" would
    // leave "TH", which matches nothing. Example: "DD-MON-YYYY" compiles to Day, "-", MonthAbbrev,
    // "-", Year4.
    static const std::array<std::pair<const char*, Element>, 16> kTokens = {{
        {"YYYY", Element::Year4}, {"RRRR", Element::Year4}, {"HH24", Element::Hour24},
        {"HH12", Element::Hour12}, {"MONTH", Element::MonthName}, {"MON", Element::MonthAbbrev},
        {"YY", Element::Year2}, {"RR", Element::RYear2}, {"MM", Element::Month},
        {"MI", Element::Minute}, {"DD", Element::Day}, {"DY", Element::DayAbbrev},
        {"HH", Element::Hour12}, {"SS", Element::Second}, {"AM", Element::Meridian},
        {"PM", Element::Meridian},
    }};
    std::vector<Item> items;
    int i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        // Double-quoted text becomes one literal without its quotes; a quote with no closing one
        // fails with 1821.
        if (c == QLatin1Char('"')) {
            const int end = format.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                fail(1821);
            items.push_back({Element::Literal, format.mid(i + 1, end - i - 1)});
            i = end + 1;
            continue;
        }
        // Each blank or punctuation character becomes a literal of its own.
        if (!c.isLetterOrNumber()) {
            items.push_back({Element::Literal, QString(c)});
            ++i;
            continue;
        }
        bool matched = false;
        for (const auto& [token, element] : kTokens) {
            const int length = int(qstrlen(token));
            // mid stops at the end of the format, so a partial token there compares unequal; the
            // matched text, not the table entry, gives the case style.
            if (format.mid(i, length).compare(QLatin1String(token), Qt::CaseInsensitive) == 0) {
                items.push_back({element, QString(), caseStyleOf(format.mid(i, length))});
                i += length;
                matched = true;
                break;
            }
        }
        // A letter or digit that starts no known token, such as "Q" or "5", fails with 1821.
        if (!matched)
            fail(1821);
    }
    return items;
}

// Takes an upper-case name and applies a case style from caseStyleOf: "MAY" stays for 0, becomes
// "May" for 1 and "may" for 2.
QString styled(const QString& upper, int style)
{
    if (style == 2)
        return upper.toLower();
    if (style == 1)
        return upper.left(1) + upper.mid(1).toLower();
    return upper;
}

} // namespace

QString toStorage(const QDateTime& value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QDateTime> fromStorage(const QString& text)
{
    // The shape checks pick the form before Qt parses; a full-length text that Qt rejects, such as
    // one with month 13, falls through and fails the ten-character test, giving nullopt.
    if (text.size() == 19 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')
        && text.at(10) == QLatin1Char(' ') && text.at(13) == QLatin1Char(':')) {
        QDateTime value = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (value.isValid())
            return value;
    }
    if (text.size() == 10 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')) {
        const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (date.isValid())
            return QDateTime(date, QTime(0, 0));
    }
    return std::nullopt;
}

void checkFormat(const QString& format)
{
    // Compiles and discards the result, so its only effect is the 1821 throw for a bad model.
    compile(format);
}

QString format(const QDateTime& value, const QString& formatText)
{
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    // Each element appends its text; numbers are zero-padded to two digits, or to four for the
    // year.
    for (const Item& item : compile(formatText)) {
        switch (item.element) {
        case Element::Literal: out += item.literal; break;
        case Element::Year4: out += QString::number(d.year()).rightJustified(4, QLatin1Char('0')); break;
        case Element::Year2:
        // YY and RR both print the last two digits of the year: year 7 gives "07".
        case Element::RYear2: out += QString::number(d.year() % 100).rightJustified(2, QLatin1Char('0')); break;
        case Element::Month: out += QString::number(d.month()).rightJustified(2, QLatin1Char('0')); break;
        case Element::MonthAbbrev:
            // The abbreviation is cut from the full name before styling, so "Mon" gives "Sep" for
            // September.
            out += styled(QString::fromLatin1(kMonths[d.month() - 1]).left(3), item.caseStyle);
            break;
        case Element::MonthName: out += styled(QString::fromLatin1(kMonths[d.month() - 1]), item.caseStyle); break;
        case Element::Day: out += QString::number(d.day()).rightJustified(2, QLatin1Char('0')); break;
        case Element::DayAbbrev: out += styled(QString::fromLatin1(kDays[d.dayOfWeek() - 1]), item.caseStyle); break;
        case Element::Hour12: {
            // Midnight and noon both print as 12: hour 0 gives "12", hour 13 gives "01".
            const int h = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
            out += QString::number(h).rightJustified(2, QLatin1Char('0'));
            break;
        }
        case Element::Hour24: out += QString::number(t.hour()).rightJustified(2, QLatin1Char('0')); break;
        case Element::Minute: out += QString::number(t.minute()).rightJustified(2, QLatin1Char('0')); break;
        case Element::Second: out += QString::number(t.second()).rightJustified(2, QLatin1Char('0')); break;
        // AM and PM tokens alike print the actual half of the day, so "PM" at hour 9 prints "AM".
        case Element::Meridian: out += styled(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), item.caseStyle); break;
        }
    }
    return out;
}

QDateTime parse(const QString& text, const QString& formatText)
{
    const std::vector<Item> items = compile(formatText);
    // Fields the model never names keep these defaults: year 1, January, day 1, midnight.
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool pm = false, twelveHour = false;
    int pos = 0;
    auto skipBlanks = [&] { while (pos < text.size() && text.at(pos).isSpace()) ++pos; };
    // Skips blanks, then takes up to maxDigits digits, fewer being allowed: "7" against DD reads
    // 7. No digit at all fails with 1858.
    auto readNumber = [&](int maxDigits) {
        skipBlanks();
        int start = pos;
        while (pos < text.size() && pos - start < maxDigits && text.at(pos).isDigit())
            ++pos;
        if (pos == start)
            fail(1858);
        return text.mid(start, pos - start).toInt();
    };
    // Tries lengths 9 down to 2 so the longest match wins: "SEPTEMBER" is taken whole instead of
    // stopping at "SEP". The text is upper-cased first; when no length matches it fails with 1843,
    // for day names too.
    auto readName = [&](auto matches) {
        skipBlanks();
        for (int length = 9; length >= 2; --length) {
            const QString word = text.mid(pos, length).toUpper();
            const int found = matches(word);
            if (found >= 0) {
                pos += length;
                return found;
            }
        }
        fail(1843);
    };

    std::size_t index = 0;
    for (; index < items.size(); ++index) {
        const Item& item = items[index];
        // Running out of input ends the loop; the elements left must be literals and time elements
        // only, which keep their defaults, else 1840.
        if (pos >= text.size()) {
            // Input may stop before the remaining elements only when they are times.
            bool onlyTime = true;
            for (std::size_t rest = index; rest < items.size(); ++rest) {
                const Element e = items[rest].element;
                if (e != Element::Literal && e != Element::Hour12 && e != Element::Hour24
                    && e != Element::Minute && e != Element::Second && e != Element::Meridian)
                    onlyTime = false;
            }
            if (!onlyTime)
                fail(1840);
            break;
        }
        switch (item.element) {
        case Element::Literal:
            for (QChar c : item.literal) {
                if (pos >= text.size())
                    break;
                // A blank in the literal skips any run of blanks in the input; a letter or digit
                // in the input must equal the literal character ignoring case, else 1861. The
                // literal stops quietly if the input ends.
                if (c.isSpace()) {
                    skipBlanks();
                } else if (text.at(pos).isLetterOrNumber()) {
                    if (text.at(pos).toUpper() != c.toUpper())
                        fail(1861);
                    ++pos;
                } else {
                    ++pos;   // any punctuation matches any punctuation
                }
            }
            break;
        case Element::Year4: year = readNumber(4); break;
        case Element::Year2: {
            const int start = pos;
            // Reads up to four digits; pos - start also counts blanks skipped before them. When
            // that is two or less, (current year / 100) * 100 is added to the value read; longer
            // years are kept as read.
            year = readNumber(4);
            if (pos - start <= 2)
                year += (QDate::currentDate().year() / 100) * 100;
            break;
        }
        case Element::RYear2: {
            const int start = pos;
            year = readNumber(4);
            // With two characters or fewer the century depends on the value: 49 gives 2049, 50
            // gives 1950.
            if (pos - start <= 2)
                year += year < 50 ? 2000 : 1900;
            break;
        }
        case Element::Month: month = readNumber(2); break;
        case Element::MonthAbbrev:
        case Element::MonthName:
            // MON and MONTH both accept the full name or its three-letter form; m is zero-based,
            // hence the 1 +.
            month = 1 + readName([](const QString& word) {
                for (int m = 0; m < 12; ++m) {
                    const QString name = QString::fromLatin1(kMonths[m]);
                    if (word == name || word == name.left(3))
                        return m;
                }
                return -1;
            });
            break;
        case Element::Day: day = readNumber(2); break;
        case Element::DayAbbrev:
            // The day name must be one of the three-letter names, but its value is discarded; the
            // date comes from year, month and day alone.
            readName([](const QString& word) {
                for (int d = 0; d < 7; ++d)
                    if (word == QLatin1String(kDays[d]))
                        return d;
                return -1;
            });
            break;
        // Only marks the hour as twelve-hour; the meridian may come later in the model, so the
        // conversion waits until after the loop.
        case Element::Hour12: hour = readNumber(2); twelveHour = true; break;
        case Element::Hour24: hour = readNumber(2); break;
        case Element::Minute: minute = readNumber(2); break;
        case Element::Second: second = readNumber(2); break;
        case Element::Meridian: {
            skipBlanks();
            const QString word = text.mid(pos, 2).toUpper();
            if (word != QLatin1String("AM") && word != QLatin1String("PM"))
                fail(1855);
            pm = word == QLatin1String("PM");
            pos += 2;
            break;
        }
        }
    }
    skipBlanks();
    // Trailing blanks are allowed; any other leftover input fails with 1830.
    if (pos < text.size())
        fail(1830);
    if (month < 1 || month > 12)
        fail(1843);
    // Uses that month's real length in that year, so day 29 of February passes only in a leap
    // year; the month was checked first because this builds a QDate from it.
    if (day < 1 || day > QDate(year, month, 1).daysInMonth())
        fail(1847);
    if (twelveHour) {
        if (hour < 1 || hour > 12)
            fail(1849);
        // 12 AM becomes 0, 12 PM stays 12, 1 PM becomes 13.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    if (hour > 23)
        fail(1850);
    if (minute > 59)
        fail(1851);
    if (second > 59)
        fail(1852);
    if (year < 1 || year > 9999)
        fail(1841);
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

} // namespace kalmor::db::OracleDates
