#pragma once
#include <cstddef>

// The story panel's template as the resources store holds it.
class StoryPanelTemplate {
public:
    // How many choice buttons the panel has: every button under its character root, inactive
    // ones included, as the panel itself counts them once it is made from the template. Throws
    // std::runtime_error when the store has no such template or the template has no character
    // root; the template's own errors pass on.
    static std::size_t ChoiceButtons();
};
