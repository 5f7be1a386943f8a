#include "diag/SupportReport.h"

#include <QLocale>
#include <QStringList>

namespace kalmor {

namespace {

const QString kRule(71, u'*');

} // namespace

QString withCrLf(const QString& text)
{
    // Qt's own replace, not ReplaceString: that one keeps positions in 16 bits, and a text
    // of a little under 32,767 characters with many line feeds grows past the limit while
    // its line feeds become pairs. The error details must reach the window and the report
    // whatever their length, and a failure here would open another stop window.
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return lines.replace(u'\n', QStringLiteral("\r\n"));
}

QString supportReportDate(const QDateTime& when)
{
    const QLocale portuguese(QLocale::Portuguese, QLocale::Brazil);
    // The locale writes "jun."; the report writes "jun".
    QString month = portuguese.monthName(when.date().month(), QLocale::ShortFormat).toLower();
    month.remove(u'.');
    return QStringLiteral("%1/%2/%3 às %4")
        .arg(when.toString(QStringLiteral("dd")), month, when.toString(QStringLiteral("yy")),
             when.toString(QStringLiteral("HH:mm:ss")));
}

SupportReport buildSupportReport(const SupportReportFacts& facts)
{
    QStringList cover;
    cover << QString(24, u'*') + QStringLiteral(" TRANSMISSÃO DE TELEFAX ") + QString(23, u'*')
          << QStringLiteral("De  : ")
          << QStringLiteral("Para: ") + facts.makerName + QStringLiteral(" - SUPORTE TÉCNICO")
          << QStringLiteral("Fax : ") + facts.faxNumber
          << kRule
          << QString();

    QStringList body;
    body << kRule
         << QStringLiteral("Parada no sistema ocorrida em ") + supportReportDate(facts.when)
         << QStringLiteral("Código interno: ") + facts.executableName
         << QStringLiteral("Usuário: ") + facts.userCode;
    if (!facts.location.isEmpty())
        body << kRule << facts.location;
    body << kRule << facts.details << kRule;

    // Each line ends with a line break, the last one included.
    return {withCrLf(cover.join(u'\n') + u'\n'), withCrLf(body.join(u'\n') + u'\n')};
}

} // namespace kalmor
