/*
 * Holds the loader shared by the TextSystem templates and creates it inside the first Loader()
 * call.
 */
#include "framework/assets/TextSystem.h"

#include "framework/assets/XMLLoader.h"

namespace Vesk::Basic {

std::unique_ptr<TextLoader> TextSystem::m_textLoader;

TextLoader& TextSystem::Loader() {
    if (!m_textLoader) m_textLoader = std::make_unique<XMLLoader>();
    return *m_textLoader;
}

}  // namespace Vesk::Basic
