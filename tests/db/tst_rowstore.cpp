// The packed rows of result sets: every value must read back as exactly the QVariant that
// went in (type, value, null or empty), and rows written earlier must stay readable while
// later rows fill new blocks.

#include "db/RowStore.h"

#include <QDateTime>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

using kalmor::db::detail::RowStore;

namespace {

// Same type and same value, down to what QVariant's == does not tell apart.
bool identical(const QVariant& a, const QVariant& b)
{
    // An invalid QVariant and a valid one of the same type must not match, so validity is checked
    // next to the type.
    if (a.typeId() != b.typeId() || a.isValid() != b.isValid())
        return false;
    switch (a.typeId()) {
    case QMetaType::QString:
        // A null QString and an empty one compare equal with ==, so whether each one is null is
        // compared as well; the same applies to QByteArray below.
        return a.toString() == b.toString() && a.toString().isNull() == b.toString().isNull();
    case QMetaType::QByteArray:
        return a.toByteArray() == b.toByteArray() && a.toByteArray().isNull() == b.toByteArray().isNull();
    case QMetaType::Double: {
        const double x = a.toDouble(), y = b.toDouble();
        // The bits are compared, so NaN matches itself and -0.0 differs from 0.0, which a
        // comparison with == would get wrong both ways.
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case QMetaType::QDateTime:
        // QDateTime == compares instants, so the time spec, date and time are compared too;
        // otherwise a local time and a UTC time of the same moment would match.
        return a.toDateTime() == b.toDateTime() && a.toDateTime().timeSpec() == b.toDateTime().timeSpec()
            && a.toDateTime().date() == b.toDateTime().date() && a.toDateTime().time() == b.toDateTime().time();
    default:
        return a == b;
    }
}

std::vector<QVariant> sampleValues()
{
    // A lone high surrogate is not valid UTF-16, yet the text must still come back unchanged.
    QString loneSurrogate = QStringLiteral("a");
    loneSurrogate.append(QChar(0xD800));
    // The integers sit on both sides of the one-byte signed limits (127 and 128, -1 and -129) and
    // at the qint64 extremes. The list also holds a 70000-character text, bytes with an embedded
    // zero, and both a null and an empty text.
    return {
        QVariant(),
        QVariant(QString()),                       // a null text is not an empty one
        QVariant(QStringLiteral("")),
        QVariant(QStringLiteral("Observação  ")),
        QVariant(loneSurrogate),
        QVariant(QString(70000, QLatin1Char('x'))),
        QVariant(qint64(0)),
        QVariant(qint64(-1)),
        QVariant(qint64(127)),
        QVariant(qint64(128)),
        QVariant(qint64(-129)),
        QVariant(std::numeric_limits<qint64>::min()),
        QVariant(std::numeric_limits<qint64>::max()),
        QVariant(12.5),
        QVariant(-0.0),
        QVariant(std::nan("")),
        QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123))),
        QVariant(QDateTime(QDate(1900, 1, 1), QTime(0, 0))),
        QVariant(QDateTime(QDate(2024, 2, 29), QTime(12, 0), Qt::UTC)),
        QVariant(QByteArray("a\0b", 3)),
        QVariant(QByteArray("")),
        QVariant(true),
        QVariant(QDate(2024, 1, 2)),
        QVariant(42),
    };
}

} // namespace

class TestRowStore : public QObject {
    Q_OBJECT

private slots:
    void valuesReadBackUnchanged()
    {
        const std::vector<QVariant> values = sampleValues();
        RowStore store;
        // Many rows, so that blocks fill up and rows start in new ones (the long text
        // alone is larger than a block).
        std::vector<const char*> rows;
        // Each of the 40 rows includes the 70000-character text, so rows keep starting in fresh
        // blocks while the earlier pointers must still be readable.
        for (int i = 0; i < 40; ++i)
            rows.push_back(store.addRow(values));
        for (const char* row : rows) {
            const char* cell = row;
            for (std::size_t i = 0; i < values.size(); ++i) {
                // value reads the cell at the pointer and next steps past it, so cells are walked
                // in the order they were added, with no index.
                const QVariant read = store.value(cell);
                QVERIFY2(identical(read, values[i]),
                         qPrintable(QStringLiteral("value %1 (%2) came back as %3")
                                        .arg(i).arg(QString::fromLatin1(values[i].typeName()),
                                                    QString::fromLatin1(read.typeName()))));
                cell = RowStore::next(cell);
            }
        }
    }

    void enginesTextsKeepOrLoseTrailingBlanks_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("empty") << QByteArray("") << QStringLiteral("") << QStringLiteral("");
        QTest::newRow("blanks only") << QByteArray("   ") << QStringLiteral("   ") << QStringLiteral("");
        QTest::newRow("accent before blanks") << QByteArray("São  ") << QStringLiteral("São  ") << QStringLiteral("São");
        QTest::newRow("inner and leading blanks") << QByteArray(" a b") << QStringLiteral(" a b") << QStringLiteral(" a b");
        QTest::newRow("long") << QByteArray(200, 'y') + "  " << QString(200, u'y') + QStringLiteral("  ")
                              << QString(200, u'y');
    }
    void enginesTextsKeepOrLoseTrailingBlanks()
    {
        QFETCH(QByteArray, utf8);
        QFETCH(QString, kept);
        QFETCH(QString, stripped);
        RowStore store;
        // addText takes UTF-8 bytes and their length, and endRow closes the row built cell by cell
        // and returns a pointer to its first cell.
        store.addText(utf8.constData(), utf8.size());
        store.addValue(qint64(7));
        const char* row = store.endRow();
        QVERIFY(identical(store.value(row), QVariant(kept)));
        // With true, only trailing blanks are stripped: leading and inner blanks stay, and a text
        // of blanks only becomes empty rather than null.
        QVERIFY(identical(store.value(row, true), QVariant(stripped)));
        // next must step over the text cell whatever its length, including the 200-byte one.
        QVERIFY(identical(store.value(RowStore::next(row)), QVariant(qint64(7))));
    }

    void clearedStoreStartsOver()
    {
        RowStore store;
        store.addRow({QVariant(QStringLiteral("antes"))});
        // After clear, the next row added must read back correctly, with nothing left over from
        // before.
        store.clear();
        const char* row = store.addRow({QVariant(QDateTime(QDate(2020, 5, 6), QTime(7, 8)))});
        QVERIFY(identical(store.value(row), QVariant(QDateTime(QDate(2020, 5, 6), QTime(7, 8)))));
    }
};

QTEST_GUILESS_MAIN(TestRowStore)
#include "tst_rowstore.moc"
