#pragma once
// The program's command line as one text, the way the suite's menu hands it over:
// the arguments after the program name joined by blanks. Set once by the entry routine
// (tests set their own).

#include <QString>
#include <QStringList>

namespace kalmor::CommandLine {

QString text();
void setText(const QString& commandLine);
// Joins the arguments after argv[0] with single blanks.
void setFromArguments(const QStringList& argumentsWithProgram);

} // namespace kalmor::CommandLine
