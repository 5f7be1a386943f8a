/*
 * Prints a benchmark's results as lines on standard output and keeps the program's exit code. Goal
 * lines, table rows and per-method summaries all format figures through figure, with precision
 * falling as the value grows. valuesDiffer and failed print a line and raise the exit code, where
 * a value difference (2) takes precedence over a failure (1). ValueDigest chains a SHA-256 hash
 * over rows of typed value texts, so two readings compare by digest and row count, and sameValues
 * prints the first rows of both when they differ. The last two functions read heap and resident
 * memory.
 */
#include "Report.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMetaType>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace kalmor::bench {

namespace {

int g_exitCode = 0;

// About three significant figures: 1234.5 gives "1235", 12.345 gives "12.3", 1.2345 gives "1.23";
// negative values also get two decimals.
QString figure(double value)
{
    if (value >= 100)
        return QString::number(value, 'f', 0);
    if (value >= 10)
        return QString::number(value, 'f', 1);
    return QString::number(value, 'f', 2);
}

// Flushed after each line, so a reader on a pipe gets every line as soon as it is printed.
void out(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

} // namespace

void goalLine(const QString& goal, double measured, double limit, const QString& unit)
{
    // A unit gets a leading space: goal "startup", 123.4 against 200 in "ms" prints "GOAL startup:
    // 123 ms (goal 200 ms) met".
    const QString u = unit.isEmpty() ? QString() : u' ' + unit;
    out(QStringLiteral("GOAL %1: %2%3 (goal %4%3) %5")
            .arg(goal, figure(measured), u, figure(limit),
                 measured <= limit ? QStringLiteral("met") : QStringLiteral("not met")));
}

void goalNotMeasured(const QString& goal, const QString& why)
{
    // The same shape as a goal line, ending in "not met", so a missing measurement counts as a
    // missed goal.
    out(QStringLiteral("GOAL %1: not measured (%2) not met").arg(goal, why));
}

void tableRow(const QString& work, const Samples& layer, const Samples& raw, double scale, const QString& unit,
              const QString& goal)
{
    // Min and median divided by scale: a median of 1500000 ns with scale 1e6 and unit "ms" shows
    // as "1.50".
    auto cell = [&](const Samples& s) {
        return QStringLiteral("%1 / %2 %3").arg(figure(s.min() / scale), figure(s.median() / scale), unit);
    };
    tableText(work, cell(layer), cell(raw), figure(layer.median() / raw.median()), goal);
}

void tableText(const QString& work, const QString& kalmor, const QString& raw, const QString& ratio,
               const QString& goal)
{
    out(QStringLiteral("TABLE|%1|%2|%3|%4|%5").arg(work, kalmor, raw, ratio, goal));
}

void printSamples(const QString& title, const std::vector<Samples>& samples, double scale, const QString& unit,
                  bool ratios)
{
    out(title);
    // The name is left-aligned in 34 columns (negative width), both figures right-aligned in 8;
    // the unit fills %4 twice, and the first method gets no ratio since it is the reference.
    for (const Samples& s : samples)
        out(QStringLiteral("  %1  min %2 %4  median %3 %4  (%5 rounds)%6")
                .arg(s.name, -34)
                .arg(figure(s.min() / scale), 8)
                .arg(figure(s.median() / scale), 8)
                .arg(unit)
                .arg(s.values.size())
                .arg(!ratios || &s == &samples.front() ? QString()
                                            : QStringLiteral("  %1 / this: %2")
                                                  .arg(samples.front().name,
                                                       figure(samples.front().median() / s.median()))));
}

void valuesDiffer(const QString& what)
{
    out(QStringLiteral("VALUES DIFFER: ") + what);
    // Set to 2 unconditionally, while failed only sets 1 when nothing is recorded yet, so a value
    // difference is never lowered to a plain failure.
    g_exitCode = 2;
}

void failed(const QString& what)
{
    out(QStringLiteral("FAILED: ") + what);
    if (g_exitCode == 0)
        g_exitCode = 1;
}

int exitCode() { return g_exitCode; }

void ValueDigest::add(const QVariant& value)
{
    // Type and text: a number read as text, or a null read as an empty text, differs.
    QByteArray text;
    // Null first, so a null of any type digests as "null"; doubles with 17 significant digits,
    // enough to tell any two apart; Int and LongLong share "int:", so 5 read as either matches;
    // anything else is prefixed with its type name.
    if (value.isNull())
        text = "null";
    else if (value.typeId() == QMetaType::Double)
        text = "double:" + QByteArray::number(value.toDouble(), 'g', 17);
    else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        text = "int:" + QByteArray::number(value.toLongLong());
    else
        text = QByteArray(value.metaType().name()) + ':' + value.toString().toUtf8();
    m_pending += text;
    // The unit separator ends each value, so the values "a","bc" and "ab","c" give different
    // bytes.
    m_pending += '\x1f';
}

void ValueDigest::endRow()
{
    // Only the first two rows are kept as text, with the separators shown as " | ".
    if (m_rows < 2)
        m_sample += QString::fromUtf8(m_pending).replace(u'\x1f', QStringLiteral(" | ")) + u'\n';
    // The state becomes the hash of the previous state and this row, starting from an empty state,
    // so the order of rows changes the result.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(m_state);
    hash.addData(m_pending);
    m_state = hash.result();
    m_pending.clear();
    ++m_rows;
}

// The chained hash in hex and the row count, e.g. "…:42"; no rows gives ":0".
QByteArray ValueDigest::result() const { return m_state.toHex() + ':' + QByteArray::number(m_rows); }

bool sameValues(const QString& what, const ValueDigest& a, const QString& aName, const ValueDigest& b,
                const QString& bName)
{
    if (a.result() == b.result())
        return true;
    // Each arg call fills the lowest placeholders left: %1 and %2, then %3, %4, %5, then both
    // samples into %6 and %7; every sample line ends in a newline.
    valuesDiffer(QStringLiteral("%1: %2 read %3 rows, %4 read %5 rows\n%2 first rows:\n%6%4 first rows:\n%7")
                     .arg(what, aName)
                     .arg(a.rows())
                     .arg(bName)
                     .arg(b.rows())
                     .arg(a.sample(), b.sample()));
    return false;
}

qint64 heapInUse()
{
    // Bytes in allocated heap chunks plus bytes in blocks malloc got by mmap, so both small and
    // large allocations count.
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The second field of statm is the resident size in pages; 0 when the file cannot be read.
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

} // namespace kalmor::bench
