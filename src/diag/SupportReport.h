#pragma once
// The fax-style report for the maker's technical support that the system stop window
// prepares: a cover block addressed to support and a body block with the facts of the
// failure. Every line of both blocks ends with a carriage return and line feed.
//
// The maker's name and support fax number come from the support settings
// (SupportContact.h).

#include <QDateTime>
#include <QString>

namespace kalmor {

struct SupportReportFacts {
    QDateTime when;         // when the report was made
    QString executableName; // the program's name without folder and extension
    QString userCode;       // the suite user of the run
    QString location;       // where the failure happened; its block is left out when empty
    QString details;        // the full error text as the window shows it
    QString makerName;
    QString faxNumber;
};

struct SupportReport {
    QString cover;
    QString body;
};

SupportReport buildSupportReport(const SupportReportFacts& facts);

// "08/jun/00 às 14:05:33": two-digit day, Portuguese month abbreviation, two-digit year,
// 24-hour time.
QString supportReportDate(const QDateTime& when);

// Every line feed of the text as a carriage return and line feed pair; pairs already in
// the text stay as they are.
QString withCrLf(const QString& text);

} // namespace kalmor
