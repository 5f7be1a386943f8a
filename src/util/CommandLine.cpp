/*
 * Keeps one shared command-line text, set whole or rebuilt from arguments, and read back by
 * text().
 */
#include "util/CommandLine.h"

namespace kalmor::CommandLine {

namespace {
QString g_text;
}

QString text() { return g_text; }

void setText(const QString& commandLine) { g_text = commandLine; }

void setFromArguments(const QStringList& argumentsWithProgram)
{
    // An empty list gives an empty text.
    g_text = argumentsWithProgram.mid(1).join(QLatin1Char(' '));
}

} // namespace kalmor::CommandLine
