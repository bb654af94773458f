/*
 * Validates the font size and asks the current TextMeasurer for the preferred size, measuring
 * afresh on each call.
 */
#include "engine/ui/Text.h"

#include <stdexcept>
#include <string>

#include "engine/ui/RectTransform.h"
#include "engine/ui/TextMeasurer.h"

namespace engine {
namespace {

float WrapWidthOf(const Text& t) {
    // Zero tells the measurer not to wrap, so wrapping text without a RectTransform is also
    // measured on unbroken lines.
    if (t.horizontalOverflow() != HorizontalWrapMode::Wrap) return 0.0f;
    const RectTransform* rt = t.rectTransform();
    return rt ? rt->size().x : 0.0f;
}

}  // namespace

void Text::SetFontSize(int size) {
    if (size <= 0) throw std::invalid_argument("Text font size must be positive, got " + std::to_string(size));
    m_fontSize = size;
}

float Text::preferredWidth() const {
    return TextMeasurer::Current().Measure(m_text, m_fontSize, WrapWidthOf(*this), m_lineSpacing).x;
}

float Text::preferredHeight() const {
    return TextMeasurer::Current().Measure(m_text, m_fontSize, WrapWidthOf(*this), m_lineSpacing).y;
}

}  // namespace engine
