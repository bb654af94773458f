/*
 * Turns the build list of an assets folder into the entries that SceneManager installs, and reads
 * single scene documents from disk. InstallBuildList parses and checks every entry before it hands
 * over the finished list, so a failure on the way throws before SetBuildList is reached. Each
 * entry's build function shares ownership of a SceneSource, which holds only a path until its
 * scene is first built; then ReadScene parses the file and the source instantiates the document.
 */
#include "engine/assets/SceneDocuments.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "engine/assets/DocumentError.h"
#include "engine/assets/DocumentReader.h"
#include "engine/assets/ResourcePath.h"
#include "engine/assets/XmlDocument.h"
#include "engine/core/Scene.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

std::string ReadFile(const fs::path& file, const std::string& shownAs) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) throw ResourceError(file, "cannot read " + shownAs + ": " + std::strerror(errno));
    std::string text;
    char chunk[65536];
    std::size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
    // fread gives 0 both at the end of the file and on an error, so the stream has to be asked
    // which it was, and asked before fclose ends it.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) throw ResourceError(file, "cannot read " + shownAs);
    return text;
}

// How messages name a file of the assets folder: "assets/Scenes/Cat.scene".
std::string Shown(const fs::path& assetsFolder, const std::string& inside) {
    // A path that ends in a separator has an empty file name, and messages then start at "Scenes/"
    // instead of the folder.
    const std::string folder = ResourcePath::FromFileSystem(assetsFolder.lexically_normal().filename());
    return folder.empty() ? inside : folder + "/" + inside;
}

// A scene read on its first load and kept for the loads after it; a faulty document is not
// kept, so each load reports it.
class SceneSource {
public:
    SceneSource(fs::path file, std::string shownAs) : m_file(std::move(file)), m_shownAs(std::move(shownAs)) {}

    // m_document is assigned only after ReadScene has returned, so a throw leaves it null and the
    // next call reads the file again.
    void Build() {
        if (!m_document) m_document = std::make_unique<Document>(SceneDocuments::ReadScene(m_file, m_shownAs));
        // The engine builds a loading scene as the active one, so its root is where tops go.
        m_document->Instantiate(nullptr);
    }

private:
    fs::path m_file;
    std::string m_shownAs;
    std::unique_ptr<Document> m_document;
};

int ReadFrames(pugi::xml_attribute a, const XmlDocument& xml, pugi::xml_node node) {
    const std::string_view v = a.value();
    int frames = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), frames);
    // from_chars takes no leading blank or plus sign and reports overflow through ec. The end
    // check turns away "3x", which parses as 3 but stops early, and the last check turns away 0
    // and negatives.
    if (ec != std::errc() || end != v.data() + v.size() || frames < 1)
        xml.Fail(xml.LineOf(a, node), "readFrames: \"" + std::string(v) + "\" is not a whole number of at least 1");
    return frames;
}

SceneEntry ReadEntry(pugi::xml_node node, const XmlDocument& xml, const fs::path& assetsFolder) {
    if (std::string_view(node.name()) != "Scene")
        xml.Fail(node, "unknown element <" + std::string(node.name()) + "> in <BuildList>");
    SceneEntry entry;
    bool named = false;
    for (pugi::xml_attribute a : node.attributes()) {
        const std::string_view name = a.name();
        if (name == "name") {
            entry.name = a.value();
            named = true;
        } else if (name == "readFrames") {
            entry.readFrames = ReadFrames(a, xml, node);
        } else {
            xml.Fail(xml.LineOf(a, node), "unknown attribute \"" + std::string(name) + "\" of <Scene>");
        }
    }
    // The flag tells an absent name from an empty one, which goes on to the segment check.
    if (!named) xml.Fail(node, "<Scene> needs a \"name\"");
    // This has to precede the join below: the name becomes part of a path, and a folder separator
    // in it could lead out of "Scenes".
    if (!ResourcePath::IsValidSegment(entry.name))
        xml.Fail(node, "\"" + entry.name + "\" is not a scene name (one file name, without folders)");
    const std::string inside = "Scenes/" + entry.name + ".scene";
    const fs::path file = assetsFolder / ResourcePath::ToFileSystem(inside);
    std::error_code ec;
    // With an error code the query gives false instead of throwing, so an unreachable file is
    // reported at its entry too. The content is not looked at until the scene loads.
    if (!fs::is_regular_file(file, ec)) xml.Fail(node, "no scene file " + Shown(assetsFolder, inside));
    auto source = std::make_shared<SceneSource>(file, Shown(assetsFolder, inside));
    // Copies of the lambda share one SceneSource, so the document is parsed once however often the
    // entry is copied.
    entry.build = [source](Scene&) { source->Build(); };
    return entry;
}

}  // namespace

void SceneDocuments::InstallBuildList(const fs::path& assetsFolder) {
    const fs::path file = assetsFolder / "Scenes" / "BuildList.xml";
    const std::string shownAs = Shown(assetsFolder, "Scenes/BuildList.xml");
    const std::string text = ReadFile(file, shownAs);
    const XmlDocument xml(text, {file, shownAs}, "BuildList");
    const pugi::xml_node root = xml.root();
    if (pugi::xml_attribute a = root.first_attribute())
        xml.Fail(xml.LineOf(a, root), "unknown attribute \"" + std::string(a.name()) + "\" of <BuildList>");
    xml.RejectText(root);

    std::vector<SceneEntry> entries;
    std::set<std::string, std::less<>> names;
    for (pugi::xml_node n : root.children()) {
        if (n.type() != pugi::node_element) continue;
        SceneEntry entry = ReadEntry(n, xml, assetsFolder);
        // The set takes its own copy of the name, so the entry can be moved from afterwards.
        if (!names.insert(entry.name).second) xml.Fail(n, "scene \"" + entry.name + "\" is listed twice");
        entries.push_back(std::move(entry));
    }
    SceneManager::SetBuildList(std::move(entries));
}

Document SceneDocuments::ReadScene(const fs::path& file, const std::string& shownAs) {
    return DocumentReader::Read(ReadFile(file, shownAs), {file, shownAs}, DocumentReader::Form::Scene);
}

}  // namespace engine
