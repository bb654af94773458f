#include "game/storytools/StoryDocument.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <iterator>
#include <optional>

#include <sys/stat.h>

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
        // Most files end their lines with a line feed alone, which memchr finds fast.
        const char ends = text.find('\r') == std::string_view::npos ? '\n' : '\0';
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (ends) {
                const void* next = std::memchr(text.data() + i, ends, text.size() - i);
                if (!next) break;
                i = static_cast<std::size_t>(static_cast<const char*>(next) - text.data());
            }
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

// In one read of the size the file says it has, and on until the end, should it have grown.
std::string ReadText(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        throw StoryReadError("cannot read the file: it is a folder", 0, "");
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) throw StoryReadError(std::string("cannot open the file: ") + std::strerror(errno), 0, "");
    std::string bytes;
    struct stat info {};
    if (fstat(fileno(in), &info) == 0 && info.st_size > 0) bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t size = std::fread(bytes.data(), 1, bytes.size(), in);
    for (char chunk[65536]; size == bytes.size() && !std::ferror(in);) {
        const std::size_t more = std::fread(chunk, 1, sizeof chunk, in);
        if (more == 0) break;
        bytes.append(chunk, more);
        size = bytes.size();
    }
    const bool failed = std::ferror(in) != 0;
    const int error = errno;
    std::fclose(in);
    if (failed) throw StoryReadError(std::string("cannot read the file: ") + std::strerror(error), 0, "");
    bytes.resize(size);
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
    const engine::TextAsset asset(ReadText(file));
    return FromText(asset.text(), engine::ResourcePath::FromFileSystem(file));
}

StoryDocument StoryDocument::FromText(std::string_view text, const std::string& source) {
    using Vesk::Basic::DocumentMap;
    using Vesk::Basic::XmlReadContext;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    StoryDocument out;
    // One parse serves the story and the lines of its elements.
    std::optional<XmlReadContext> ctx;
    try {
        ctx.emplace(text, DocumentMap<SceneNodeFile>::Get().name(), source);
        out.m_story = Vesk::Basic::XmlSerializer::Read<SceneNodeFile>(*ctx);
    } catch (const Vesk::Basic::XmlDocumentError& e) {
        ctx.reset();
        throw StoryReadError("the file does not read as a story: " + WithoutPlace(e, source), e.line(), NodeAtLine(text, e.line()));
    }

    const LineCounter lines(text);
    const auto lineOf = [&](pugi::xml_node node) { return lines.LineAt(static_cast<std::ptrdiff_t>(ctx->OffsetOf(node.name()))); };
    const pugi::xml_node root = ctx->root();
    out.m_rootLine = lineOf(root);
    if (!out.m_story)
        throw StoryReadError("the root element is marked xsi:nil, so the file holds no story",
                             out.m_rootLine, "");

    out.m_firstChild.push_back(0);
    for (pugi::xml_node item = root.first_child(); item; item = item.next_sibling()) {
        if (item.type() != pugi::node_element || std::strcmp(item.name(), kItemName) != 0) continue;
        out.m_itemLines.push_back(lineOf(item));
        for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            const auto known = std::find(out.m_childNames.begin(), out.m_childNames.end(), child.name());
            const auto name = static_cast<std::uint32_t>(known - out.m_childNames.begin());
            if (known == out.m_childNames.end()) out.m_childNames.emplace_back(child.name());
            out.m_children.push_back({name, lineOf(child)});
        }
        out.m_firstChild.push_back(out.m_children.size());
    }
    if (out.m_itemLines.size() != out.size())
        throw std::logic_error("StoryDocument: the document reader and the line index count the nodes differently");
    return out;
}

int StoryDocument::childLine(std::size_t item, std::string_view name, std::size_t k) const {
    const auto known = std::find(m_childNames.begin(), m_childNames.end(), name);
    if (known == m_childNames.end()) return m_itemLines[item];
    const auto wanted = static_cast<std::uint32_t>(known - m_childNames.begin());
    for (std::size_t c = m_firstChild[item]; c < m_firstChild[item + 1]; ++c)
        if (m_children[c].name == wanted && k-- == 0) return m_children[c].line;
    return m_itemLines[item];
}
