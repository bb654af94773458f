#include "game/storytools/StoryDocument.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>

#include <sys/stat.h>

#include <pugixml.hpp>

#include "engine/assets/ResourcePath.h"
#include "engine/assets/TextAsset.h"
#include "framework/assets/XmlDocumentError.h"
#include "framework/assets/XmlSerializer.h"

namespace {

// A text the reader refused is parsed again, leniently and with the reader's rules for text,
// only to tell which node a line of it stands in.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_fragment;
constexpr const char* kItemName = "SceneNodeList";

// Lines end at a line feed, a carriage return, or both together, as the document reader counts
// them, so a line here is the line its messages name. Places are asked for in the order they
// stand in the text, so the count goes on from the place before.
class LineCounter {
public:
    explicit LineCounter(std::string_view text)
        : m_text(text), m_carriageReturns(text.find('\r') != std::string_view::npos) {}

    // 0 for npos, a place in no text.
    int LineAt(std::size_t offset) {
        if (offset == std::string_view::npos) return 0;
        offset = std::min(offset, m_text.size());
        if (offset < m_at) m_at = 0, m_line = 1;
        for (std::size_t i = m_at; i < offset; ++i) {
            // Most files end their lines with a line feed alone, which memchr finds fast.
            if (!m_carriageReturns) {
                const void* next = std::memchr(m_text.data() + i, '\n', offset - i);
                if (!next) break;
                i = static_cast<std::size_t>(static_cast<const char*>(next) - m_text.data());
                ++m_line;
            } else if (m_text[i] == '\r' || (m_text[i] == '\n' && (i == 0 || m_text[i - 1] != '\r'))) {
                ++m_line;
            }
        }
        m_at = offset;
        return m_line;
    }

private:
    std::string_view m_text;
    bool m_carriageReturns;
    std::size_t m_at = 0;  // the place asked for last, which stands on line m_line
    int m_line = 1;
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

// The node whose element holds `line`: the last one that starts at or before it. Empty when the
// text does not parse far enough to tell, or the line lies before the first node.
std::string NodeAtLine(std::string_view text, int line) {
    pugi::xml_document doc;
    if (line <= 0 || !doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8)) return "";
    LineCounter lines(text);
    std::string found;
    for (pugi::xml_node item = doc.document_element().first_child(); item; item = item.next_sibling()) {
        if (item.type() != pugi::node_element || std::strcmp(item.name(), kItemName) != 0) continue;
        if (lines.LineAt(static_cast<std::size_t>(item.offset_debug())) > line) break;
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
    LineCounter lines(text);
    // One parse serves the story and the lines of its elements: each node's element is looked
    // at while it is read, the only time it is parsed.
    try {
        XmlReadContext ctx(text, DocumentMap<SceneNodeFile>::Get().name(), source);
        const auto lineOf = [&](engine::XmlNode node) { return lines.LineAt(ctx.OffsetOf(node.name().data())); };
        out.m_rootLine = lineOf(ctx.root());
        out.m_firstChild.push_back(0);
        ctx.OnRootChild([&](engine::XmlNode item) {
            if (item.name() != kItemName) return;
            out.m_itemLines.push_back(lineOf(item));
            for (engine::XmlNode child = item.firstChild(); child; child = child.nextSibling()) {
                const auto known = std::find(out.m_childNames.begin(), out.m_childNames.end(), child.name());
                const auto name = static_cast<std::uint32_t>(known - out.m_childNames.begin());
                if (known == out.m_childNames.end()) out.m_childNames.emplace_back(child.name());
                out.m_children.push_back({name, lineOf(child)});
            }
            out.m_firstChild.push_back(out.m_children.size());
        });
        out.m_story = Vesk::Basic::XmlSerializer::Read<SceneNodeFile>(ctx);
    } catch (const Vesk::Basic::XmlDocumentError& e) {
        throw StoryReadError("the file does not read as a story: " + WithoutPlace(e, source), e.line(), NodeAtLine(text, e.line()));
    }
    if (!out.m_story)
        throw StoryReadError("the root element is marked xsi:nil, so the file holds no story",
                             out.m_rootLine, "");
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
