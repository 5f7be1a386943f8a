#include "db/RowStore.h"

#include "platform/FreedMemory.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>

namespace kalmor::db::detail {

namespace {

// A value is a header byte (kind in the low three bits, size in the high five; size 31
// means the size follows as a variable-length number) and then its payload.
enum Kind : int {
    kNull = 0,
    kUtf8 = 1,       // payload: UTF-8 bytes
    kInteger = 2,    // payload: the number's low `size` bytes, little-endian, sign-extended
    kReal = 3,       // payload: the double's 8 bytes
    kDateTime = 4,   // payload: julian day (8 bytes) and milliseconds of the day (4 bytes)
    kBytes = 5,      // payload: the bytes
    kUtf16 = 6,      // payload: the UTF-16 code units (a text assigned by the program)
    kOther = 7,      // no payload: size is the index of the value kept as it is
};
constexpr int kInlineSizes = 31;
constexpr qsizetype kFirstBlock = 512;
// The last block is partly empty: kept small enough that this stays a few bytes per row
// for a set of ten thousand rows; larger blocks read no faster.
constexpr qsizetype kLargestBlock = 64 * 1024;

quint64 readSize(const char*& cursor)
{
    const int inlineSize = static_cast<unsigned char>(*cursor++) >> 3;
    if (inlineSize < kInlineSizes)
        return quint64(inlineSize);
    quint64 size = 0;
    for (int shift = 0;; shift += 7) {
        const unsigned char byte = static_cast<unsigned char>(*cursor++);
        size |= quint64(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return size;
    }
}

int integerBytes(qint64 value)
{
    int bytes = 1;
    while (bytes < 8) {
        const int bits = bytes * 8;
        const qint64 low = qint64(quint64(value) << (64 - bits)) >> (64 - bits);
        if (low == value)
            break;
        ++bytes;
    }
    return bytes;
}

// A date and time kept as its day and time of day comes back exactly only for a local
// clock time that exists (not one skipped by a daylight-saving change).
bool compactDateTime(const QDateTime& value)
{
    if (!value.isValid() || value.timeSpec() != Qt::LocalTime)
        return false;
    const QDateTime rebuilt(value.date(), value.time());
    return rebuilt == value && rebuilt.date() == value.date() && rebuilt.time() == value.time();
}

} // namespace

void RowStore::clear()
{
    m_blocks.clear();
    m_used = 0;
    m_rowStart = 0;
    m_others.clear();
}

char* RowStore::reserve(qsizetype bytes)
{
    if (!m_blocks.empty() && m_used + bytes <= m_blocks.back().size)
        return m_blocks.back().bytes.get() + m_used;
    // A row never spans two blocks: the part of it already written moves to the new one.
    const qsizetype partial = m_blocks.empty() ? 0 : m_used - m_rowStart;
    const qsizetype grown = m_blocks.empty() ? kFirstBlock : std::min(kLargestBlock, m_blocks.back().size * 2);
    if (m_blocks.empty())
        keepFreedMemoryForReuse();   // set once, before the first rows are stored
    Block block;
    block.size = std::max(grown, partial + bytes);
    block.bytes.reset(new char[size_t(block.size)]);
    if (partial > 0)
        std::memcpy(block.bytes.get(), m_blocks.back().bytes.get() + m_rowStart, size_t(partial));
    m_blocks.push_back(std::move(block));
    m_rowStart = 0;
    m_used = partial;
    return m_blocks.back().bytes.get() + m_used;
}

void RowStore::addHeader(int kind, quint64 size)
{
    char* out = reserve(11);
    if (size < quint64(kInlineSizes)) {
        *out = char(kind | int(size << 3));
        ++m_used;
        return;
    }
    char* start = out;
    *out++ = char(kind | (kInlineSizes << 3));
    do {
        *out++ = char((size & 0x7f) | (size > 0x7f ? 0x80 : 0));
        size >>= 7;
    } while (size != 0);
    m_used += out - start;
}

void RowStore::addText(const char* utf8, qsizetype size)
{
    // Room for the header and the bytes at once: the bytes then follow the header in the
    // same block.
    reserve(size + 11);
    addHeader(kUtf8, quint64(size));
    std::memcpy(m_blocks.back().bytes.get() + m_used, utf8, size_t(size));
    m_used += size;
}

void RowStore::addValue(const QVariant& value)
{
    auto payload = [&](const void* bytes, qsizetype size) {
        std::memcpy(reserve(size), bytes, size_t(size));
        m_used += size;
    };
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        addHeader(kNull, 0);
        return;
    case QMetaType::LongLong: {
        const qint64 number = value.toLongLong();
        const int bytes = integerBytes(number);
        addHeader(kInteger, quint64(bytes));
        unsigned char little[8];
        for (int i = 0; i < bytes; ++i)
            little[i] = static_cast<unsigned char>(quint64(number) >> (8 * i));
        payload(little, bytes);
        return;
    }
    case QMetaType::Double: {
        const double number = value.toDouble();
        addHeader(kReal, sizeof number);
        payload(&number, sizeof number);
        return;
    }
    case QMetaType::QString: {
        const QString text = value.toString();
        if (text.isNull())
            break;
        addHeader(kUtf16, quint64(text.size()) * sizeof(char16_t));
        payload(text.utf16(), text.size() * qsizetype(sizeof(char16_t)));
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        if (bytes.isNull())
            break;
        addHeader(kBytes, quint64(bytes.size()));
        payload(bytes.constData(), bytes.size());
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        if (!compactDateTime(dateTime))
            break;
        const qint64 day = dateTime.date().toJulianDay();
        const qint32 milliseconds = dateTime.time().msecsSinceStartOfDay();
        addHeader(kDateTime, sizeof day + sizeof milliseconds);
        payload(&day, sizeof day);
        payload(&milliseconds, sizeof milliseconds);
        return;
    }
    default:
        break;
    }
    addHeader(kOther, quint64(m_others.size()));
    m_others.push_back(value);
}

const char* RowStore::endRow()
{
    // An empty row (a set without columns) still needs an address of its own.
    if (m_used == m_rowStart)
        reserve(0);
    const char* row = m_blocks.back().bytes.get() + m_rowStart;
    m_rowStart = m_used;
    return row;
}

const char* RowStore::addRow(const std::vector<QVariant>& values)
{
    for (const QVariant& value : values)
        addValue(value);
    return endRow();
}

QVariant RowStore::value(const char* cell, bool withoutTrailingBlanks) const
{
    const int kind = static_cast<unsigned char>(*cell) & 7;
    const quint64 size = readSize(cell);
    switch (kind) {
    case kUtf8: {
        // A blank is one byte in UTF-8, never part of another character's bytes.
        qsizetype length = qsizetype(size);
        if (withoutTrailingBlanks)
            while (length > 0 && cell[length - 1] == ' ')
                --length;
        return QVariant(QString::fromUtf8(cell, length));
    }
    case kInteger: {
        quint64 bits = 0;
        for (quint64 i = 0; i < size; ++i)
            bits |= quint64(static_cast<unsigned char>(cell[i])) << (8 * i);
        const int unused = 64 - int(size) * 8;
        return QVariant(unused == 0 ? qint64(bits) : qint64(bits << unused) >> unused);
    }
    case kReal: {
        double number;
        std::memcpy(&number, cell, sizeof number);
        return QVariant(number);
    }
    case kDateTime: {
        qint64 day;
        qint32 milliseconds;
        std::memcpy(&day, cell, sizeof day);
        std::memcpy(&milliseconds, cell + sizeof day, sizeof milliseconds);
        return QVariant(QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(milliseconds)));
    }
    case kBytes:
        return QVariant(QByteArray(cell, qsizetype(size)));
    case kUtf16: {
        QString text(qsizetype(size / sizeof(char16_t)), Qt::Uninitialized);
        std::memcpy(text.data(), cell, size_t(size));
        return QVariant(text);
    }
    case kOther:
        return m_others[size_t(size)];
    default:
        return QVariant();
    }
}

const char* RowStore::next(const char* cell)
{
    const int kind = static_cast<unsigned char>(*cell) & 7;
    const quint64 size = readSize(cell);
    return kind == kNull || kind == kOther ? cell : cell + size;
}

} // namespace kalmor::db::detail
