#pragma once
#include <string>
#include <type_traits>

namespace engine {

// A shared library opened while the program runs rather than linked to it, for libraries
// (and the dozens under them) that many runs never use: their pages are mapped only once one
// is needed. Once opened it stays mapped for the rest of the run, so functions found in it never
// dangle. Each lookup failure is kept, the first one as the reason the library cannot be used.
class SharedLibrary {
public:
    // `what` names the library in the reasons, as "curl cannot be loaded: ...".
    SharedLibrary(const char* soname, std::string what);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Finds the function of that name; on failure it stays null and the reason is kept.
    template <class Function>
    void Find(Function*& function, const char* name) {
        static_assert(std::is_function_v<Function>);
        function = reinterpret_cast<Function*>(Symbol(name));
    }

    bool usable() const { return m_whyNot.empty(); }
    // Why it cannot be used, as "WHAT cannot be loaded: ..."; empty when it can.
    const std::string& whyNot() const { return m_whyNot; }

private:
    void* Symbol(const char* name);

    const char* m_soname;
    std::string m_what;
    void* m_handle = nullptr;
    std::string m_whyNot;
};

}  // namespace engine
