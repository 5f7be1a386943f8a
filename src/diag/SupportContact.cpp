/*
 * Fills the support contact from the program's settings; a field falls back to its demo default
 * when its key has no value.
 */
#include "diag/SupportContact.h"

#include "platform/Config.h"

namespace kalmor {

SupportContact supportContact()
{
    // The defaults hold accented letters, so they are decoded as UTF-8.
    const auto setting = [](const char* key, const char* demo) {
        return ReadConfig(QLatin1String(key), QString::fromUtf8(demo));
    };
    SupportContact contact;
    contact.company = setting("SupportMaker", "Tarvisk Rizazoze");
    contact.street = setting("SupportStreet", "Avenida das Obrigações, 1500 - 8º andar");
    contact.district = setting("SupportDistrict", "Centro - São Paulo - SP");
    contact.postal = setting("SupportPostal", "01000-000 - Brasil");
    contact.telephone = setting("SupportPhone", "(11) 5555-0100");
    contact.fax = setting("SupportFax", "(11) 5555-0101");
    contact.email = setting("SupportEmail", "suporte@tarvisk.example");
    return contact;
}

} // namespace kalmor
