// Dates arrive as text in the session's format model, and format models come from
// ALTER SESSION statements. Properties: parsing any text with any model either gives a
// date or raises the server error, never anything else; a valid date written with a
// complete model reads back as the same date.

#include "FuzzCheck.h"

#include "db/OracleDates.h"

using namespace kalmor;
using namespace kalmor::db;

namespace {

// Models that hold every part of a date and time, so that writing and reading back loses
// nothing.
const char* const kCompleteModels[] = {
    "DD-MM-YYYY HH24:MI:SS",
    "YYYY-MM-DD HH24:MI:SS",
    "DD-MON-YYYY HH:MI:SS AM",
    "DD/MM/YYYY HH12.MI.SS PM",
    "\"dia\" DD \"de\" MONTH YYYY, HH24\"h\"MI SS",
    "YYYYMMDDHH24MISS",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = fuzz::text(data, size);
    // "model|text": what comes before the first bar is the model.
    const qsizetype bar = input.indexOf(u'|');
    const QString model = bar < 0 ? QStringLiteral("DD-MM-YYYY") : input.left(bar);
    const QString text = bar < 0 ? input : input.mid(bar + 1);
    try {
        const QDateTime parsed = OracleDates::parse(text, model);
        FUZZ_CHECK(parsed.isValid());
    } catch (const ServerError&) {
    }
    try {
        OracleDates::checkFormat(model);
        (void)OracleDates::format(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9)), model);
    } catch (const ServerError&) {
    }
    (void)OracleDates::fromStorage(input);

    if (size >= 7) {
        const int year = 1 + (data[0] << 8 | data[1]) % 9998;
        const QDate day = QDate(year, 1 + data[2] % 12, 1).addDays(data[3] % 31);
        const QDateTime moment(day, QTime(data[4] % 24, data[5] % 60, data[6] % 60));
        for (const char* complete : kCompleteModels) {
            const QString written = OracleDates::format(moment, QString::fromLatin1(complete));
            FUZZ_CHECK(OracleDates::parse(written, QString::fromLatin1(complete)) == moment);
        }
        FUZZ_CHECK(OracleDates::fromStorage(OracleDates::toStorage(moment)) == moment);
    }
    return 0;
}
