#include "platform/PrivateProfile.h"

#include "platform/Codepage.h"
#include "platform/Places.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace kalmor::PrivateProfile {

namespace {

// One line of the file with its own line end, so that lines a write does not touch go
// back to disk byte for byte.
struct Line {
    QString text;
    QString end; // "\r\n", "\n" or empty for a last line without a line end
};

QList<Line> loadLines(const QString& path, bool* ok = nullptr)
{
    QList<Line> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = !file.exists();
        return lines;
    }
    if (ok)
        *ok = true;
    const QString content = Codepage::fromWindows1252(file.readAll());
    qsizetype start = 0;
    while (start < content.size()) {
        const qsizetype lf = content.indexOf(QLatin1Char('\n'), start);
        if (lf < 0) {
            lines.append({content.mid(start), QString()});
            break;
        }
        qsizetype textEnd = lf;
        if (textEnd > start && content.at(textEnd - 1) == QLatin1Char('\r'))
            --textEnd;
        lines.append({content.mid(start, textEnd - start), content.mid(textEnd, lf + 1 - textEnd)});
        start = lf + 1;
    }
    return lines;
}

std::optional<QString> sectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

struct KeyLine {
    QString key;
    QString value;
};

std::optional<KeyLine> keyLine(const QString& line)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    const QString key = line.left(eq).trimmed();
    if (key.isEmpty() || key.startsWith(QLatin1Char(';')))
        return std::nullopt;
    return KeyLine{key, line.mid(eq + 1).trimmed()};
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The lines [first, last) that belong to the first section of that name; first = -1
// when the section is missing. `first` is the index of the header line.
struct SectionRange {
    qsizetype header = -1;
    qsizetype end = -1;
};

SectionRange findSection(const QList<Line>& lines, const QString& section)
{
    SectionRange range;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i].text);
        if (!name)
            continue;
        if (range.header >= 0) {
            range.end = i;
            return range;
        }
        if (sameName(*name, section))
            range.header = i;
    }
    if (range.header >= 0)
        range.end = lines.size();
    return range;
}

QString cut(const QString& text, int bufferSize)
{
    return bufferSize <= 1 ? QString() : text.left(bufferSize - 1);
}

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

QString readText(const QString& file, const QString& section, const QString& key,
                 const QString& defaultValue, int bufferSize)
{
    const QList<Line> lines = loadLines(Places::profileFilePath(file));
    const SectionRange range = findSection(lines, section.trimmed());
    const QString wanted = key.trimmed();
    for (qsizetype i = range.header + 1; range.header >= 0 && i < range.end; ++i) {
        const auto entry = keyLine(lines[i].text);
        if (entry && sameName(entry->key, wanted))
            return cut(entry->value, bufferSize);
    }
    return cut(defaultValue, bufferSize);
}

QStringList readKeys(const QString& file, const QString& section, int bufferSize)
{
    QStringList keys;
    const QList<Line> lines = loadLines(Places::profileFilePath(file));
    const SectionRange range = findSection(lines, section.trimmed());
    qsizetype used = 0;
    for (qsizetype i = range.header + 1; range.header >= 0 && i < range.end; ++i) {
        const auto entry = keyLine(lines[i].text);
        if (!entry || keys.contains(entry->key, Qt::CaseInsensitive))
            continue;
        used += entry->key.size() + 1;
        if (used > bufferSize - 1)
            break;
        keys.append(entry->key);
    }
    return keys;
}

bool writeText(const QString& file, const QString& section, const QString& key,
               const QString& valueGiven)
{
    // The system's profile calls take zero-terminated texts: a value ends at its first
    // zero character.
    const QString value = valueGiven.left(valueGiven.indexOf(QChar(u'\0')));
    const QString sectionTrimmed = section.trimmed();
    const QString keyTrimmed = key.trimmed();
    // Names and values that would break the line structure (and so could plant other
    // keys or sections in the file) are refused rather than written.
    if (sectionTrimmed.isEmpty() || keyTrimmed.isEmpty() || hasLineBreak(section)
        || hasLineBreak(key) || hasLineBreak(value) || sectionTrimmed.contains(QLatin1Char(']'))
        || keyTrimmed.contains(QLatin1Char('=')) || keyTrimmed.startsWith(QLatin1Char('['))
        || keyTrimmed.startsWith(QLatin1Char(';')))
        return false;
    // The file is Windows-1252: a character without a code there would be written as
    // "?", which reads back as another text (and another key) than the one written.
    if (!Codepage::representable(sectionTrimmed + keyTrimmed + value))
        return false;

    const QString path = Places::profileFilePath(file);
    bool readable = true;
    QList<Line> lines = loadLines(path, &readable);
    if (!readable)
        return false;

    const QString crlf = QStringLiteral("\r\n");
    auto ensureLastLineEnds = [&](qsizetype index) {
        if (index >= 0 && index < lines.size() && lines[index].end.isEmpty())
            lines[index].end = crlf;
    };

    const SectionRange range = findSection(lines, sectionTrimmed);
    if (range.header < 0) {
        ensureLastLineEnds(lines.size() - 1);
        if (!lines.isEmpty() && !lines.last().text.trimmed().isEmpty())
            lines.append({QString(), crlf});
        lines.append({QLatin1Char('[') + sectionTrimmed + QLatin1Char(']'), crlf});
        lines.append({keyTrimmed + QLatin1Char('=') + value, crlf});
    } else {
        qsizetype found = -1;
        qsizetype lastContent = range.header;
        for (qsizetype i = range.header + 1; i < range.end; ++i) {
            if (!lines[i].text.trimmed().isEmpty())
                lastContent = i;
            const auto entry = keyLine(lines[i].text);
            if (found < 0 && entry && sameName(entry->key, keyTrimmed))
                found = i;
        }
        if (found >= 0) {
            const QString existingKey = keyLine(lines[found].text)->key;
            lines[found].text = existingKey + QLatin1Char('=') + value;
        } else {
            ensureLastLineEnds(lastContent);
            lines.insert(lastContent + 1, {keyTrimmed + QLatin1Char('=') + value, crlf});
        }
    }

    QString content;
    for (const Line& line : lines)
        content += line.text + line.end;

    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written to a temporary file and renamed over the old one, so a crash or a full
    // disk never leaves half a file behind.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = Codepage::toWindows1252(content);
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace kalmor::PrivateProfile
