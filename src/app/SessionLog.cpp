/*
 * Keeps the session log as one appended file held in g_file, with g_on telling whether writes go
 * through. OpenSessionLog must come first. While the log is off, WriteSessionLog and
 * CloseSessionLog do nothing. A failed open or write throws the path/file access error to the
 * caller.
 */
#include "app/SessionLog.h"

#include "db/PasswordMask.h"
#include "platform/Codepage.h"
#include "platform/Places.h"
#include "util/Clock.h"
#include "util/VbError.h"

#include <QFile>

#include <memory>

namespace kalmor {

namespace {

bool g_on = false;
std::unique_ptr<QFile> g_file;

[[noreturn]] void fileError(const QFile& file)
{
    throw VbError::withDetail(VbErr::PathFileAccess,
                              QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
}

void writeLine(const QString& text)
{
    if (!g_file)
        return;
    const QString line = QStringLiteral("(") + SessionLogTimer(Clock::now().time(), QLocale::system())
                         + QStringLiteral(") - ") + db::MaskPasswords(text) + QStringLiteral("\r\n");
    const QByteArray bytes = Codepage::toWindows1252(line);
    // Flushed at once, so a run that stops abruptly keeps every line written so far.
    if (g_file->write(bytes) != bytes.size() || !g_file->flush())
        fileError(*g_file);
}

void closeFile()
{
    if (g_file)
        g_file->close();
    g_file.reset();
}

} // namespace

void OpenSessionLog(const QString& fileName, bool on)
{
    // Reopening closes any earlier file first, and g_on is cleared before the open, so a failed
    // open leaves the log off.
    closeFile();
    g_on = false;
    if (!on)
        return;
    auto file = std::make_unique<QFile>(Places::programFilePath(fileName));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
        fileError(*file);
    g_file = std::move(file);
    g_on = true;
    writeLine(SessionLogStamp() + QStringLiteral("******* Inicio da Sessao ********"));
}

void WriteSessionLog(const QString& text)
{
    if (g_on)
        writeLine(text);
}

void CloseSessionLog()
{
    if (!g_on)
        return;
    // The log is turned off before the end line is written, so a failing write is never retried by
    // a later close; the file is still closed before the error is rethrown.
    g_on = false;
    try {
        writeLine(SessionLogStamp() + QStringLiteral("********* Fim da Sessao *********"));
    } catch (...) {
        closeFile();
        throw;
    }
    closeFile();
}

bool SessionLogOn() { return g_on; }

QString SessionLogFileName() { return Places::executableName() + QStringLiteral(".log"); }

QString SessionLogStamp() { return SessionLogStamp(Clock::now()); }

QString SessionLogStamp(const QDateTime& at)
{
    return at.toString(QStringLiteral("dd/MM/yy-HH:mm:ss"));
}

QString SessionLogTimer(const QTime& at, const QLocale& locale)
{
    // Hundredths of a second since midnight, rounded as the two decimals show them.
    const qint64 hundredths = (qint64(at.msecsSinceStartOfDay()) + 5) / 10;
    return QStringLiteral("9") + QString::number(hundredths / 100) + locale.decimalPoint()
           + QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

} // namespace kalmor
