/*
 * Reads and writes RURE.INI through the private-profile layer and maps an empty section to
 * "General". It swallows every exception, so a failing read returns the default and a failing
 * write changes nothing.
 */
#include "lg/RureIni.h"

#include "platform/PrivateProfile.h"

namespace kalmor {

namespace {

const QString& fileName()
{
    static const QString name = QStringLiteral("RURE.INI");
    return name;
}

QString sectionOrGeneral(const QString& section)
{
    return section.isEmpty() ? QStringLiteral("General") : section;
}

} // namespace

QString lgIniGetText(const QString& section, const QString& key, const QString& defaultValue)
{
    try {
        return PrivateProfile::readText(fileName(), sectionOrGeneral(section), key, defaultValue, 128);
    } catch (...) {
        return defaultValue;
    }
}

void lgIniSetText(const QString& section, const QString& key, const QString& value)
{
    try {
        PrivateProfile::writeText(fileName(), sectionOrGeneral(section), key, value);
    } catch (...) {
    }
}

void lgIniSetFlag(const QString& section, const QString& key, bool flag)
{
    lgIniSetText(section, key, flag ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace kalmor
