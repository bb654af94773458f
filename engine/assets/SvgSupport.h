#pragma once
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace engine {

// What of an SVG document the engine's vector drawing draws, and what it leaves out. The same
// rules decide what the loader reports, what `vesk assets check` reports and what the drawing
// drops, so a picture is never drawn with a part missing that nobody was told of.
namespace svg {

// One part of a document that is not drawn: `what` is "<feTurbulence>" for an element, or
// "marker-end on <path>" for an attribute (or a style property); `line` counts from 1.
struct Undrawn {
    std::string what;
    int line = 0;
};

// Every element and attribute of the document that is not drawn, in document order, each kind
// once (at its first line). `text` is the document's bytes, for the line numbers.
std::vector<Undrawn> FindUndrawn(const pugi::xml_document& doc, std::string_view text);

// The same read from the file's bytes; a document that is not XML gives nothing here (reading
// its header refuses it first).
std::vector<Undrawn> FindUndrawn(std::string_view text);

// "the picture "FILE" uses <feTurbulence> (line 12), which is not drawn".
std::string Describe(std::string_view shownFile, const Undrawn& item);

// Drawings nest no deeper than this; the walks over one may recurse that far.
constexpr int kMostNesting = 256;

// How deep the elements under `root` nest (1 for a root with no child element), walked by the
// tree's links so that any nesting is measured.
int NestingOf(const pugi::xml_node& root);

// The local name of an element in the SVG namespace, or empty for one in another namespace (an
// editor's own data, which is not drawing). Default and prefixed SVG namespaces both count.
std::string SvgName(const pugi::xml_node& element);

// Of a <switch>, the child that is drawn: the first SVG element whose conditions hold (no
// required extension, a language the game shows); an empty node when none does.
pugi::xml_node SwitchChoice(const pugi::xml_node& switchElement);

// The value of a presentation property on an element: its style="..." declaration when there
// is one, else the attribute; empty when it has neither.
std::string Property(const pugi::xml_node& element, std::string_view name);

// The id a reference names: "url(#id)" or "#id" gives "id"; anything else (another file, a URL)
// gives empty.
std::string LocalReference(std::string_view value);

// The bytes of base64 text (blanks and line breaks skipped; the URL-safe digits read too).
std::vector<unsigned char> Base64(std::string_view text);

// The picture an <image> holds written into the file (a data: address of a PNG or JPEG), its
// bytes; none for anything else.
std::optional<std::vector<unsigned char>> EmbeddedBytes(const pugi::xml_node& image);

// The rules of a <style> sheet that name one class (".name { ... }"), by class, their
// declarations in order; every other selector in `others`.
std::vector<std::pair<std::string, std::string>> ClassRules(std::string_view sheet, std::vector<std::string>* others = nullptr);

}  // namespace svg
}  // namespace engine
