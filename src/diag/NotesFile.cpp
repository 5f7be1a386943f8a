/*
 * Appends a note as one line to BUGS.TXT in the program's folder. noteRecordBytes puts the six
 * fields in double quotes, joins them with commas, ends the line with CRLF and encodes it as
 * Windows-1252. appendNote writes the line whole, or cuts the file back to its earlier size and
 * throws VbError 75.
 */
#include "diag/NotesFile.h"

#include "platform/Codepage.h"
#include "platform/Places.h"
#include "util/VbError.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace kalmor {

namespace {

constexpr qint32 kPathFileAccessError = 75;

// CRLF and lone CR are first reduced to LF, then every LF becomes CRLF. 'a\r\nb\rc' gives
// 'a\r\nb\r\nc' instead of doubling the existing CRLF.
QString withCrLf(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

[[noreturn]] void cannotWrite(const QString& path)
{
    throw VbError(kPathFileAccessError,
                  QStringLiteral("Não foi possível gravar a anotação no arquivo %1. "
                                 "Verifique se a pasta existe e permite gravação.")
                      .arg(QDir::toNativeSeparators(path)));
}

} // namespace

QString notesFilePath() { return Places::programFilePath(QStringLiteral("BUGS.TXT")); }

QByteArray noteRecordBytes(const NoteRecord& record)
{
    const QStringList fields = {
        record.type,
        record.savedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
        record.module,
        record.shortDescription,
        record.details,
        record.reproduce,
    };
    QStringList quoted;
    for (const QString& field : fields)
        quoted << QLatin1Char('"') + withCrLf(field) + QLatin1Char('"');
    return Codepage::toWindows1252(quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n"));
}

void appendNote(const NoteRecord& record)
{
    const QString path = notesFilePath();
    const QByteArray bytes = noteRecordBytes(record);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        cannotWrite(path);
    // The size before writing is where a partial write is cut back to.
    const qint64 before = file.size();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // Half a record would shift every later one: take it back.
        file.resize(before);
        cannotWrite(path);
    }
}

} // namespace kalmor
