#pragma once
// Where the maker's technical support is reached: shown on the about window's "Sobre...."
// and "Suporte" tabs and written on the support report of the system stop window.
//
// Every line is one of the program's own per-user settings (ReadConfig keys), so an
// install points users at its own support desk; the defaults are the demo's.
//   SupportMaker     company name           "Tarvisk Rizazoze"
//   SupportStreet    street and number      "Avenida das Obrigações, 1500 - 8º andar"
//   SupportDistrict  district, city, state  "Centro - São Paulo - SP"
//   SupportPostal    postal code, country   "01000-000 - Brasil"
//   SupportPhone     telephone              "(11) 5555-0100"
//   SupportFax       fax                    "(11) 5555-0101"
//   SupportEmail     mail address           "suporte@tarvisk.example"

#include <QString>

namespace kalmor {

struct SupportContact {
    QString company;
    QString street;
    QString district;
    QString postal;
    QString telephone;
    QString fax;
    QString email;
};

SupportContact supportContact();

} // namespace kalmor
