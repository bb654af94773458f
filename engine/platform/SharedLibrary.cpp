/*
 * Opens a library with dlopen and looks up its functions, keeping the first failure as a readable
 * reason.
 */
#include "engine/platform/SharedLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace engine {

SharedLibrary::SharedLibrary(const char* soname, std::string what) : m_soname(soname), m_what(std::move(what)) {
    // RTLD_NOW resolves the library's own undefined symbols here, so a gap fails the open, not a
    // later call.
    m_handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (m_handle) return;
    const char* error = ::dlerror();
    m_whyNot = m_what + " cannot be loaded: " + (error ? error : soname);
}

void* SharedLibrary::Symbol(const char* name) {
    if (!m_handle) return nullptr;
    void* symbol = ::dlsym(m_handle, name);
    if (!symbol && m_whyNot.empty()) m_whyNot = m_what + " cannot be loaded: " + m_soname + " lacks " + name;
    return symbol;
}

}  // namespace engine
