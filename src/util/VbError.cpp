/*
 * Builds numbered errors whose what() text is formed once in the constructor, and converts any
 * caught exception into one of them.
 */
#include "util/VbError.h"

#include "util/ProgramEnd.h"
#include "util/RuntimeErrorText.h"

namespace kalmor {

// m_what relies on m_number and m_description being declared before it; VbError(6) gives what()
// "6: Estouro".
VbError::VbError(qint32 number, QString description)
    : m_number(number)
    , m_description(std::move(description))
    , m_what(QStringLiteral("%1: %2").arg(m_number).arg(m_description).toUtf8())
{
}

VbError::VbError(qint32 number)
    : VbError(number, RuntimeErrorText(number))
{
}

VbError VbError::withDetail(qint32 number, const QString& detail)
{
    return VbError(number, QStringLiteral("%1 (%2)").arg(RuntimeErrorText(number), detail));
}

VbError VbError::fromCurrentException()
{
    // VbError and bad_alloc are caught before std::exception, of which both are kinds, so they
    // keep their own numbers instead of becoming 440.
    try {
        throw;
    } catch (const ProgramEnded&) {
        throw;
    } catch (const VbError& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return VbError(VbErr::OutOfMemory);
    } catch (const std::exception& e) {
        return withDetail(VbErr::Automation, QString::fromUtf8(e.what()));
    } catch (...) {
        return VbError(VbErr::Automation);
    }
}

} // namespace kalmor
