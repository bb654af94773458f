/*
 * Checks an assets folder by loading its files through the engine's own loaders and collecting
 * what they throw or report. RunAssetsTool settles the arguments and the folder, registers the
 * component kinds, points the shared ResourcesStore at the folder and silences the log. It then
 * hands sorted files to one Checker, first those under Resources, then the scenes. The Checker
 * keeps the problem lines in the order found, and the exit status follows from whether there are
 * any.
 */
#include "engine/player/AssetsTool.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "engine/assets/AudioClip.h"
#include "engine/assets/DocumentError.h"
#include "engine/assets/DocumentReader.h"
#include "engine/assets/ResourcePath.h"
#include "engine/assets/ResourcesStore.h"
#include "engine/assets/Template.h"
#include "engine/assets/Texture.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/player/AssetsLocation.h"
#include "engine/player/EngineKinds.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int kClean = 0;
constexpr int kProblems = 1;
constexpr int kCannotRun = 2;

constexpr const char* kUsage =
    "usage: vesk assets check [FOLDER]\n"
    "\n"
    "Reads every picture, sound, template and scene of the assets folder FOLDER as the game\n"
    "reads them and reports each problem on a line of its own:\n"
    "  - parts of an SVG picture that are not drawn (an element or attribute, with its line);\n"
    "  - pictures and sounds the engine refuses: larger than it draws, cut short or damaged,\n"
    "    past what the sound device plays (rate, channels, sample size, encoding);\n"
    "  - templates (Resources/**/*.prefab) and scenes (Scenes/*.scene) that do not read;\n"
    "  - fields of templates and scenes that name a file which is not there, as\n"
    "    FILE:LINE: <Kind> field names \"PATH\", which no file gives.\n"
    "\n"
    "  FOLDER   the assets folder, holding Resources (default: $VESK_ASSETS, else the\n"
    "           program's own)\n"
    "  --help   this text\n"
    "\n"
    "Exit status: 0 when there is no problem, 1 when there are problems, 2 when the command\n"
    "line or the folder cannot be used.\n";

// Relative to the assets folder, so a report reads the same wherever that folder lies.
std::string Shown(const fs::path& file, const fs::path& folder) {
    return ResourcePath::FromFileSystem(file.lexically_relative(folder));
}

// The lambda takes unsigned char because std::tolower is undefined for the negative values a plain
// char may hold.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Gathers the problems of one folder. File and Scene load one file each, then add what was thrown,
// what was caught along the way and, for documents, the asset names that lead nowhere.
class Checker {
public:
    explicit Checker(fs::path folder) : m_folder(std::move(folder)) {}

    void File(const fs::path& file, const fs::path& resources) {
        const std::string ending = Lower(ResourcePath::FromFileSystem(file.extension()));
        const AssetKind* kind = nullptr;
        if (ending == ".svg" || ending == ".png" || ending == ".jpg") kind = &Texture::Kind();
        else if (ending == ".wav" || ending == ".ogg") kind = &AudioClip::Kind();
        else if (ending == ".prefab") kind = &Template::Kind();
        // Files with other endings are skipped before the count, so files() tells only how many
        // were tried.
        if (!kind) return;
        ++m_files;
        const std::vector<unsigned char> bytes = Read(file);
        const std::string shown = Shown(file, m_folder);
        // The loader gets the path under Resources without its ending: Resources/ui/Icon.PNG gives
        // ui/Icon. Lower keeps the length, so the lower-cased ending can measure the cut.
        std::string resourcePath = ResourcePath::FromFileSystem(file.lexically_relative(resources));
        resourcePath.resize(resourcePath.size() - ending.size());
        // Marks where this file's own entries begin among the caught errors; Caught reads from
        // here on.
        const std::size_t before = CaughtErrors::Count();
        try {
            kind->load(file, bytes, resourcePath);
        } catch (const std::exception& e) {
            Problem(shown + ": " + e.what());
        }
        Caught(before);
        // Runs even when the load threw, so one bad part does not hide missing assets named
        // elsewhere in the document.
        if (ending == ".prefab") References(bytes, shown);
    }

    void Scene(const fs::path& file) {
        ++m_files;
        const std::vector<unsigned char> bytes = Read(file);
        const std::string shown = Shown(file, m_folder);
        const std::size_t before = CaughtErrors::Count();
        try {
            DocumentReader::Read(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), {file, shown},
                                 DocumentReader::Form::Scene);
        } catch (const std::exception& e) {
            // Unlike in File, the message stands alone: the reader was itself given the shown
            // name.
            Problem(e.what());
        }
        Caught(before);
        References(bytes, shown);
    }

    const std::vector<std::string>& problems() const { return m_problems; }
    int files() const { return m_files; }

private:
    static std::vector<unsigned char> Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    void Problem(const std::string& line) {
        // The set drops a line already reported, while the vector keeps the order of finding.
        if (m_seen.insert(line).second) m_problems.push_back(line);
    }

    // What loading reported without failing (a part of a picture that is not drawn, an asset
    // a document names that cannot be read).
    void Caught(std::size_t before) {
        for (const CaughtErrors::Entry& e : CaughtErrors::Since(before)) Problem(e.message);
    }

    // Each field of a document that names an asset: the store must give one for it.
    void References(const std::vector<unsigned char>& bytes, const std::string& shown) {
        pugi::xml_document doc;
        if (!doc.load_buffer(bytes.data(), bytes.size())) return;  // reported as the document was read
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        const auto line = [&](const pugi::xml_node& n) {
            const std::ptrdiff_t at = n.offset_debug();
            return at < 0 ? 0 : 1 + static_cast<int>(std::count(text.begin(), text.begin() + std::min<std::ptrdiff_t>(at, static_cast<std::ptrdiff_t>(text.size())), '\n'));
        };
        const auto check = [&](const ComponentKind& kind, const FieldInfo& info, const pugi::xml_node& at, const char* path) {
            // An empty path names nothing, and a field without a loader cannot be tried, so
            // neither is reported.
            if (!*path || !info.loadAsset) return;
            bool found = false;
            try {
                found = info.loadAsset(path) != nullptr;
            } catch (const std::exception&) {
                found = true;  // there but unreadable: reported where the file itself is read
            }
            if (!found)
                Problem(shown + ":" + std::to_string(line(at)) + ": <" + kind.name + "> " + info.name + " names \"" + path +
                        "\", which no file gives");
        };
        const std::function<void(const pugi::xml_node&)> walk = [&](const pugi::xml_node& node) {
            for (const pugi::xml_node& child : node.children()) {
                if (child.type() != pugi::node_element) continue;
                if (const ComponentKind* kind = TypeRegistry::Instance().Find(std::string_view(child.name()))) {
                    // A component can name an asset in three ways: in an attribute of its own, in
                    // a child element's value attribute, or in the Item children of a list. Each
                    // is reported at the element that holds it, so every list item gets its own
                    // line number.
                    for (const pugi::xml_attribute& a : child.attributes())
                        if (const FieldInfo* info = kind->FindField(a.name()); info && info->type == FieldType::AssetRef)
                            check(*kind, *info, child, a.value());
                    for (const pugi::xml_node& field : child.children()) {
                        const FieldInfo* info = field.type() == pugi::node_element ? kind->FindField(field.name()) : nullptr;
                        if (!info) continue;
                        if (info->type == FieldType::AssetRef) check(*kind, *info, field, field.attribute("value").value());
                        if (info->type == FieldType::List && info->elementType == FieldType::AssetRef)
                            for (const pugi::xml_node& item : field.children("Item")) check(*kind, *info, item, item.attribute("value").value());
                    }
                }
                // Goes down into every element, whether or not its name is a registered kind, so
                // nested components are reached at any depth.
                walk(child);
            }
        };
        walk(doc);
    }

    fs::path m_folder;
    std::vector<std::string> m_problems;
    std::set<std::string> m_seen;
    int m_files = 0;
};

// A missing folder gives an empty list, so an assets folder without Scenes still passes. Directory
// iteration has no fixed order; the sort keeps reports comparable between runs. `ending` counts
// only without recursion and must be lower case, as it is compared with a lower-cased one.
std::vector<fs::path> Sorted(const fs::path& folder, bool recursive, std::string_view ending) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return files;
    if (recursive) {
        for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
            if (entry.is_regular_file()) files.push_back(entry.path());
    } else {
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (entry.is_regular_file() && Lower(ResourcePath::FromFileSystem(entry.path().extension())) == ending)
                files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

const char* AssetsToolUsage() { return "       vesk assets check [FOLDER]\n"; }

int RunAssetsTool(const std::vector<std::string>& args, const std::function<void()>& registerModule) {
    return RunAssetsTool(args, registerModule, std::cout, std::cerr);
}

int RunAssetsTool(const std::vector<std::string>& args, const std::function<void()>& registerModule, std::ostream& out,
                  std::ostream& err) {
    // Help wins over whatever else is on the line, even a wrong command, and returns 0.
    if (std::find(args.begin(), args.end(), "--help") != args.end() || std::find(args.begin(), args.end(), "-h") != args.end()) {
        out << kUsage;
        return kClean;
    }
    // Takes `check` and at most one folder, which may not start with a dash. The message quotes
    // the last argument: `check a b` complains of "b".
    if (args.empty() || args[0] != "check" || args.size() > 2 || (args.size() == 2 && args[1].starts_with("-"))) {
        err << (args.empty() ? std::string("vesk assets: no command named") : "vesk assets: cannot use \"" + args.back() + "\"")
            << "\n" << kUsage;
        return kCannotRun;
    }
    fs::path folder;
    // The argument goes before VESK_ASSETS, and an empty variable counts as unset.
    if (args.size() == 2) folder = ResourcePath::ToFileSystem(args[1]);
    else if (const char* env = std::getenv("VESK_ASSETS"); env && *env) folder = ResourcePath::ToFileSystem(env);
    else folder = DefaultAssetsFolder("vesk");
    std::error_code ec;
    // With the error_code overload, a path that cannot be examined gives false instead of
    // throwing, and so ends in this message too.
    if (!fs::is_directory(folder / "Resources", ec)) {
        err << "vesk assets check: the assets folder " << ResourcePath::FromFileSystem(folder) << " has no Resources folder\n";
        return kCannotRun;
    }
    // The component kinds the player registers, then the game's.
    RegisterEngineKinds();
    // Must come before the checks: References looks kinds up in the registry, and the fields of an
    // unregistered one would go unexamined.
    registerModule();
    // What loading reports is counted here, not written to the log as it goes.
    const bool logging = Log::Enabled();
    Log::SetEnabled(false);
    ResourcesStore& store = ResourcesStore::Instance();
    store.Reset();
    // The root must be set before the first file is checked, since the assets that documents name
    // are looked up through this store.
    store.SetRoot(folder / "Resources");
    Checker checker(folder);
    for (const fs::path& file : Sorted(folder / "Resources", true, "")) checker.File(file, folder / "Resources");
    for (const fs::path& file : Sorted(folder / "Scenes", false, ".scene")) checker.Scene(file);
    store.Reset();
    Log::SetEnabled(logging);

    // Findings and the summary go to out; err is used only when the check could not start.
    for (const std::string& p : checker.problems()) out << p << "\n";
    const std::string shown = ResourcePath::FromFileSystem(folder);
    const std::size_t count = checker.problems().size();
    if (count == 0) {
        out << shown << ": no problems in " << checker.files() << " files\n";
        return kClean;
    }
    out << shown << ": " << count << (count == 1 ? " problem" : " problems") << " in " << checker.files() << " files\n";
    return kProblems;
}

}  // namespace engine
