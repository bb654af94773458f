/*
 * Runs a new XmlChecker, without a tree, for each call and turns the XmlFault it throws into a
 * return value; other exceptions, such as std::bad_alloc, pass through.
 */
#include "engine/assets/XmlWellFormed.h"

#include "engine/assets/XmlChecker.h"

namespace engine {

std::optional<XmlFault> XmlWellFormed::Check(std::string_view text) {
    try {
        XmlChecker(text).Document();
    } catch (XmlFault& f) {
        return std::move(f);
    }
    return std::nullopt;
}

std::optional<XmlFault> XmlWellFormed::CheckCharacters(std::string_view text) {
    try {
        XmlChecker(text).Characters();
    } catch (XmlFault& f) {
        return std::move(f);
    }
    return std::nullopt;
}

}  // namespace engine
