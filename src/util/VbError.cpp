#include "util/VbError.h"

#include "util/ProgramEnd.h"

namespace kalmor {

VbError::VbError(qint32 number, QString description)
    : m_number(number)
    , m_description(std::move(description))
    , m_what(QStringLiteral("%1: %2").arg(m_number).arg(m_description).toUtf8())
{
}

VbError VbError::fromCurrentException()
{
    try {
        throw;
    } catch (const ProgramEnded&) {
        throw;
    } catch (const VbError& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return VbError(7, QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        return VbError(VbErr::Automation, QString::fromUtf8(e.what()));
    } catch (...) {
        return VbError(VbErr::Automation, QStringLiteral("Unknown error"));
    }
}

} // namespace kalmor
