#include "platform/LibraryOnDemand.h"

#include <QtGlobal>

#include <dlfcn.h>

namespace kalmor {

bool LibraryOnDemand::load(QString* why)
{
    std::call_once(m_tried, [this] {
        // Every symbol bound now: a library that lacks one its own code needs fails here,
        // as a message, rather than in the middle of some later call.
        m_handle = dlopen(m_fileName, RTLD_NOW | RTLD_LOCAL);
        if (!m_handle)
            m_why = QString::fromLocal8Bit(dlerror());
    });
    if (!m_handle && why)
        *why = m_why;
    return m_handle != nullptr;
}

LibraryOnDemand::Function LibraryOnDemand::function(const char* name)
{
    QString why;
    if (!load(&why))
        qFatal("%s", qPrintable(why));
    void* found = dlsym(m_handle, name);
    if (!found)
        qFatal("%s: %s", m_fileName, name);
    return reinterpret_cast<Function>(found);
}

} // namespace kalmor
