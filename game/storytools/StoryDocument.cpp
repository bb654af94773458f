#include "game/storytools/StoryDocument.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include <pugixml.hpp>

#include "engine/assets/ResourcePath.h"
#include "engine/assets/TextAsset.h"
#include "framework/assets/XmlDocumentError.h"
#include "framework/assets/XmlSerializer.h"

namespace {

// The options the document reader parses with, so that both parses see the same tree.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_fragment;
constexpr const char* kItemName = "SceneNodeList";

// Lines end at a line feed, a carriage return, or both together, as the document reader counts
// them, so a line here is the line its messages name.
class LineCounter {
public:
    explicit LineCounter(std::string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (text[i] == '\n' || text[i] == '\r') m_starts.push_back(i + 1);
        }
    }
    int LineAt(std::ptrdiff_t offset) const {
        if (offset < 0) return 0;
        const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), static_cast<std::size_t>(offset));
        return static_cast<int>(std::distance(m_starts.begin(), after)) + 1;
    }

private:
    std::vector<std::size_t> m_starts;  // where the second and later lines begin
};

std::vector<unsigned char> ReadBytes(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        throw StoryReadError("cannot read the file: it is a folder", 0, "");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw StoryReadError(std::string("cannot open the file: ") + std::strerror(errno), 0, "");
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw StoryReadError(std::string("cannot read the file: ") + std::strerror(errno), 0, "");
    return bytes;
}

// The key of a node element as written; a missing attribute reads as 0.
std::string WrittenKey(pugi::xml_node item) {
    const auto value = [&](const char* name) {
        const pugi::xml_attribute a = item.attribute(name);
        return a ? std::string(a.value()) : std::string("0");
    };
    return "(" + value("Index") + ", " + value("MainCharacterNumber") + ")";
}

std::vector<pugi::xml_node> Items(pugi::xml_node root) {
    std::vector<pugi::xml_node> items;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && std::strcmp(child.name(), kItemName) == 0) items.push_back(child);
    return items;
}

// The node whose element holds `line`: the last one that starts at or before it. Empty when the
// text does not parse far enough to tell, or the line lies before the first node.
std::string NodeAtLine(std::string_view text, int line) {
    pugi::xml_document doc;
    if (line <= 0 || !doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8)) return "";
    const LineCounter lines(text);
    std::string found;
    for (pugi::xml_node item : Items(doc.document_element())) {
        if (lines.LineAt(item.offset_debug()) > line) break;
        found = WrittenKey(item);
    }
    return found;
}

// The reader's message without the document, source and line it leads with, which a problem
// shows in its own way.
std::string WithoutPlace(const Vesk::Basic::XmlDocumentError& e, const std::string& source) {
    std::string place = "XML document " + e.documentClass();
    if (!source.empty()) place += " (" + source + ")";
    if (e.line() > 0) place += ", line " + std::to_string(e.line());
    place += ": ";
    const std::string message = e.what();
    return message.starts_with(place) ? message.substr(place.size()) : message;
}

}  // namespace

StoryDocument StoryDocument::FromFile(const std::filesystem::path& file) {
    // Through the text asset, so a byte-order mark goes as it goes for the game.
    const engine::TextAsset asset(ReadBytes(file));
    return FromText(asset.text(), engine::ResourcePath::FromFileSystem(file));
}

StoryDocument StoryDocument::FromText(std::string_view text, const std::string& source) {
    StoryDocument out;
    try {
        out.m_story = Vesk::Basic::XmlSerializer::Read<SceneNodeFile>(text, source);
    } catch (const Vesk::Basic::XmlDocumentError& e) {
        throw StoryReadError("the file does not read as a story: " + WithoutPlace(e, source), e.line(), NodeAtLine(text, e.line()));
    }

    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8))
        throw std::logic_error("StoryDocument: the document reader took a text that does not parse");
    const LineCounter lines(text);
    const pugi::xml_node root = doc.document_element();
    out.m_rootLine = lines.LineAt(root.offset_debug());
    if (!out.m_story)
        throw StoryReadError("the root element is marked xsi:nil, so the file holds no story",
                             out.m_rootLine, "");

    for (pugi::xml_node item : Items(root)) {
        ItemLines& entry = out.m_items.emplace_back();
        entry.line = lines.LineAt(item.offset_debug());
        for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element)
                entry.children[child.name()].push_back(lines.LineAt(child.offset_debug()));
    }
    if (out.m_items.size() != out.size())
        throw std::logic_error("StoryDocument: the document reader and the line index count the nodes differently");
    return out;
}

int StoryDocument::childLine(std::size_t item, std::string_view name, std::size_t k) const {
    const ItemLines& entry = m_items[item];
    const auto found = entry.children.find(name);
    if (found == entry.children.end() || k >= found->second.size()) return entry.line;
    return found->second[k];
}
