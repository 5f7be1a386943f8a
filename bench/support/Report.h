#pragma once
// What a benchmark prints: one line per goal ("<goal>: <measured> (goal <limit>) met" or
// "not met"), rows of the summary table (lines starting with "TABLE|", gathered by
// scripts/bench.sh into README's table), and the value checks: a benchmark whose methods
// produced different values compared different work, so it ends with a failure.

#include "Rounds.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace kalmor::bench {

// "<goal>: <measured> (goal <limit>) met|not met"; met when measured <= limit.
void goalLine(const QString& goal, double measured, double limit, const QString& unit = QString());
// A goal that could not be measured here counts as not met.
void goalNotMeasured(const QString& goal, const QString& why);

// A summary row: the work, the layer's and the raw side's min / median, their ratio
// (median over median), and the goal text of that row (empty when there is none).
void tableRow(const QString& work, const Samples& layer, const Samples& raw, double scale, const QString& unit,
              const QString& goal);
// A row with free-form cells (figures that are not two timed methods).
void tableText(const QString& work, const QString& kalmor, const QString& raw, const QString& ratio,
               const QString& goal);

// Prints the min and median of every method, and (ratios) the ratio of the first to each
// other one's median.
void printSamples(const QString& title, const std::vector<Samples>& samples, double scale, const QString& unit,
                  bool ratios = true);

// Records that two methods did not produce the same values; the program then ends with
// a failure (exitCode() != 0) after printing what differed.
void valuesDiffer(const QString& what);
// Records a goal that was not measured or a set-up that failed.
void failed(const QString& what);
int exitCode();

// A running digest of values in a fixed text form (type and value), to check that two
// ways of reading produced the same values in the same order. Keeps the first rows as
// text to show what differed.
class ValueDigest {
public:
    void add(const QVariant& value);
    void endRow();
    qint64 rows() const { return m_rows; }
    QByteArray result() const;
    QString sample() const { return m_sample; }

private:
    QByteArray m_pending;
    QByteArray m_state;
    qint64 m_rows = 0;
    QString m_sample;
};

// Compares two digests; on a difference records it (valuesDiffer) and returns false.
bool sameValues(const QString& what, const ValueDigest& a, const QString& aName, const ValueDigest& b,
                const QString& bName);

// Bytes of heap in use by this process (malloc's own count) and its resident set.
qint64 heapInUse();
qint64 residentBytes();

} // namespace kalmor::bench
