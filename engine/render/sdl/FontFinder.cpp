/*
 * Asks fontconfig for a face that can draw Chinese, and checks single faces for a glyph. Discover
 * loads a configuration and tries the best match first, then a list of the covering faces;
 * Describe filters both, turning a pattern into a FontFile only if the probe glyph is there.
 * ChineseFont keeps the result for the whole process, while Covers reads the character map from
 * the font file anew at each call.
 */
#include "engine/render/sdl/FontFinder.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace engine {
namespace {

constexpr char32_t kProbe = 0x4E2D;  // 中

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

const FcChar8* Text(const char* s) { return reinterpret_cast<const FcChar8*>(s); }

// The strings and the character set still belong to the pattern, so the path and family are copied
// into the FontFile before the caller destroys it. No file, character set or glyph means no
// result; a missing index leaves face 0 and a missing family an empty name.
std::optional<FontFile> Describe(FcPattern* pattern, char32_t mustCover) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
    FcCharSet* chars = nullptr;
    if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &chars) != FcResultMatch) return std::nullopt;
    if (!FcCharSetHasChar(chars, mustCover)) return std::nullopt;
    FontFile font;
    font.path = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(pattern, FC_INDEX, 0, &font.faceIndex);
    FcChar8* family = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch) font.family = reinterpret_cast<const char*>(family);
    return font;
}

std::optional<FontFile> BestMatch(FcConfig* config) {
    Pattern wanted(FcPatternCreate());
    FcPatternAddString(wanted.get(), FC_FAMILY, Text("WenQuanYi Micro Hei"));
    FcPatternAddString(wanted.get(), FC_LANG, Text("zh-cn"));
    // FcFontMatch expects both substitutions to have been made first: the configuration's rules,
    // then the defaults for whatever is still unset.
    FcConfigSubstitute(config, wanted.get(), FcMatchPattern);
    FcDefaultSubstitute(wanted.get());
    FcResult result = FcResultNoMatch;
    Pattern found(FcFontMatch(config, wanted.get(), &result));
    if (!found) return std::nullopt;
    return Describe(found.get(), kProbe);
}

// fontconfig's best match may be a Latin font when no Chinese family is known to its rules;
// any installed face with the glyph does better than that.
std::optional<FontFile> AnyCovering(FcConfig* config) {
    Pattern wanted(FcPatternCreate());
    FcCharSet* chars = FcCharSetCreate();
    FcCharSetAddChar(chars, kProbe);
    FcPatternAddCharSet(wanted.get(), FC_CHARSET, chars);
    // The pattern holds its own reference to the set, so ours can go.
    FcCharSetDestroy(chars);
    // Listed patterns carry only the fields named here. Without FC_CHARSET, Describe would turn
    // down every face.
    FcObjectSet* fields = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_CHARSET, static_cast<char*>(nullptr));
    FcFontSet* fonts = FcFontList(config, wanted.get(), fields);
    FcObjectSetDestroy(fields);
    std::optional<FontFile> font;
    for (int i = 0; fonts && i < fonts->nfont && !font; ++i) font = Describe(fonts->fonts[i], kProbe);
    if (fonts) FcFontSetDestroy(fonts);
    return font;
}

struct ConfigDeleter {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};

FontFile Discover() {
    // A configuration of our own, dropped once the file is found: the font is looked up once,
    // and fontconfig's font list would otherwise stay in memory for the whole run.
    std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
    if (!config) throw std::runtime_error("fontconfig could not load its configuration");
    if (auto font = BestMatch(config.get())) return *font;
    if (auto font = AnyCovering(config.get())) return *font;
    throw std::runtime_error("no installed font covers Chinese (no face with a glyph for U+4E2D); install fonts-wqy-microhei");
}

}  // namespace

const FontFile& FontFinder::ChineseFont() {
    // If Discover throws, the static stays uninitialised and the next call searches again.
    static const FontFile font = Discover();
    return font;
}

bool FontFinder::Covers(const FontFile& font, char32_t codePoint) {
    FcBlanks* blanks = nullptr;
    int faces = 0;
    FcPattern* pattern = FcFreeTypeQuery(Text(font.path.c_str()), font.faceIndex, blanks, &faces);
    if (!pattern) return false;
    // The character set read below lives inside the pattern, so this owner must last until the
    // glyph has been looked up.
    Pattern owned(pattern);
    FcCharSet* chars = nullptr;
    if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &chars) != FcResultMatch) return false;
    return FcCharSetHasChar(chars, codePoint);
}

}  // namespace engine
