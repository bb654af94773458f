#include "engine/platform/PlayerPrefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <variant>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Value = std::variant<int, float, std::string>;
using Values = std::map<std::string, Value>;

constexpr const char* kFileName = "PlayerPrefs.xml";
constexpr const char* kRootName = "PlayerPrefs";
constexpr const char* kEntryName = "pref";

struct PrefsState {
    bool loaded = false;
    fs::path file;
    Values values;
    // Set when the file on disk could not be read: it is copied aside before the first write.
    bool keepCorruptCopy = false;
};

PrefsState& State() {
    static PrefsState state;
    return state;
}

std::string OsError(int err) { return std::generic_category().message(err); }

std::string Quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

// ---- reading ----

std::optional<std::string> ReadWholeFile(const fs::path& file, std::string& problem) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        problem = OsError(errno);
        return std::nullopt;
    }
    std::string content;
    char buffer[8192];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) content.append(buffer, n);
    const bool failed = std::ferror(f) != 0;
    const int err = errno;
    std::fclose(f);
    if (failed) {
        problem = OsError(err);
        return std::nullopt;
    }
    return content;
}

std::optional<Value> ParseValue(std::string_view type, std::string_view text) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // Built in place: GCC 12 wrongly warns of an uninitialised string when a temporary
    // variant is moved into the optional under optimisation with sanitizers.
    if (type == "string") return std::optional<Value>(std::in_place, std::in_place_type<std::string>, text);
    if (type == "int") {
        int v = 0;
        auto [end, ec] = std::from_chars(first, last, v);
        if (ec != std::errc() || end != last) return std::nullopt;
        return std::optional<Value>(std::in_place, std::in_place_type<int>, v);
    }
    if (type == "float") {
        float v = 0.0f;
        auto [end, ec] = std::from_chars(first, last, v);
        if (ec != std::errc() || end != last) return std::nullopt;
        return std::optional<Value>(std::in_place, std::in_place_type<float>, v);
    }
    return std::nullopt;
}

std::optional<Values> ParseDocument(const std::string& content, std::string& problem) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(content.data(), content.size(), pugi::parse_default,
                                                          pugi::encoding_utf8);
    if (!parsed) {
        problem = std::string(parsed.description()) + " at byte " + std::to_string(parsed.offset);
        return std::nullopt;
    }
    const pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != kRootName) {
        problem = "the root element is not <" + std::string(kRootName) + ">";
        return std::nullopt;
    }
    Values values;
    for (const pugi::xml_node entry : root.children()) {
        if (entry.type() == pugi::node_comment) continue;
        const pugi::xml_attribute key = entry.attribute("key");
        const pugi::xml_attribute type = entry.attribute("type");
        const pugi::xml_attribute value = entry.attribute("value");
        if (entry.type() != pugi::node_element || std::string_view(entry.name()) != kEntryName || !key || !type ||
            !value) {
            problem = "an entry is not <pref key=\"...\" type=\"...\" value=\"...\"/>";
            return std::nullopt;
        }
        std::optional<Value> parsedValue = ParseValue(type.value(), value.value());
        if (!parsedValue) {
            problem = "key \"" + std::string(key.value()) + "\" has a bad " + type.value() + " value \"" +
                      value.value() + "\"";
            return std::nullopt;
        }
        if (!values.emplace(key.value(), std::move(*parsedValue)).second) {
            problem = "key \"" + std::string(key.value()) + "\" appears twice";
            return std::nullopt;
        }
    }
    return values;
}

void Load(PrefsState& s) {
    s.file = fs::path(Platform::persistentDataPath()) / kFileName;
    s.values.clear();
    s.keepCorruptCopy = false;
    s.loaded = true;
    std::error_code ec;
    if (!fs::exists(s.file, ec) && !ec) return;  // a first run: nothing saved yet
    std::string problem;
    std::optional<std::string> content = ReadWholeFile(s.file, problem);
    std::optional<Values> values = content ? ParseDocument(*content, problem) : std::nullopt;
    if (!values) {
        Log::Error("player preferences file " + Quoted(s.file) + " cannot be read (" + problem +
                   "); starting with empty preferences");
        s.keepCorruptCopy = true;
        return;
    }
    s.values = std::move(*values);
}

PrefsState& Loaded() {
    PrefsState& s = State();
    if (!s.loaded) Load(s);
    return s;
}

// ---- writing ----

std::string FormatValue(const Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    char buffer[64];
    char* const last = buffer + sizeof buffer;
    // Shortest text that reads back to the very same number, and no locale's decimal comma.
    const std::to_chars_result result = value.index() == 0 ? std::to_chars(buffer, last, std::get<int>(value))
                                                           : std::to_chars(buffer, last, std::get<float>(value));
    return std::string(buffer, result.ptr);
}

const char* TypeName(const Value& value) {
    switch (value.index()) {
        case 0: return "int";
        case 1: return "float";
        default: return "string";
    }
}

std::string Serialize(const Values& values) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(kRootName);
    for (const auto& [key, value] : values) {
        pugi::xml_node entry = root.append_child(kEntryName);
        entry.append_attribute("key").set_value(key.c_str());
        entry.append_attribute("type").set_value(TypeName(value));
        entry.append_attribute("value").set_value(FormatValue(value).c_str());
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

[[noreturn]] void WriteFailed(const fs::path& file, const std::string& step, const std::string& why) {
    throw std::runtime_error("cannot save player preferences to " + Quoted(file) + ": " + step + ": " + why);
}

void WriteAll(int fd, const std::string& content, const fs::path& file, const fs::path& temp) {
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            WriteFailed(file, "writing " + Quoted(temp), OsError(err));
        }
        written += static_cast<std::size_t>(n);
    }
}

// Best effort: the rename has happened and the file's data is on disk; if the folder's entry
// cannot be flushed, a crash at worst brings back the previous complete file.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The old file stays untouched until a complete, flushed new one replaces it in one rename.
void WriteAtomically(const fs::path& file, const std::string& content, bool keepCorruptCopy) {
    fs::path temp = file;
    temp += ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) WriteFailed(file, "creating " + Quoted(temp), OsError(errno));
    WriteAll(fd, content, file, temp);
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        WriteFailed(file, "flushing " + Quoted(temp), OsError(err));
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        WriteFailed(file, "closing " + Quoted(temp), OsError(err));
    }
    std::error_code ec;
    if (keepCorruptCopy && fs::exists(file, ec)) {
        fs::path copy = file;
        copy += ".corrupt";
        fs::copy_file(file, copy, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            ::unlink(temp.c_str());
            WriteFailed(file, "keeping the unreadable file as " + Quoted(copy), ec.message());
        }
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        WriteFailed(file, "renaming " + Quoted(temp) + " over it", OsError(err));
    }
    SyncFolder(file.parent_path());
}

void Write(PrefsState& s) {
    WriteAtomically(s.file, Serialize(s.values), s.keepCorruptCopy);
    s.keepCorruptCopy = false;
}

// Applies a change and writes it; if the write fails the change is undone.
template <class F>
void Change(F&& change) {
    PrefsState& s = Loaded();
    Values before = s.values;
    std::forward<F>(change)(s.values);
    try {
        Write(s);
    } catch (...) {
        s.values = std::move(before);
        throw;
    }
}

void CheckText(const std::string& text, const char* what, const std::string& key) {
    if (text.find('\0') == std::string::npos) return;
    throw std::invalid_argument(std::string("player preference ") + what + " for key \"" + key.c_str() +
                                "\" contains a NUL byte, which cannot be saved");
}

template <class T>
T Read(const std::string& key, T defaultValue) {
    const Values& values = Loaded().values;
    const auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return defaultValue;
}

void Store(const std::string& key, Value value) {
    CheckText(key, "key", key);
    Change([&](Values& values) { values.insert_or_assign(key, std::move(value)); });
}

}  // namespace

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) { return Read<int>(key, defaultValue); }
void PlayerPrefs::SetInt(const std::string& key, int value) { Store(key, Value(value)); }

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) { return Read<float>(key, defaultValue); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { Store(key, Value(value)); }

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Read<std::string>(key, defaultValue);
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    CheckText(value, "value", key);
    Store(key, Value(value));
}

bool PlayerPrefs::HasKey(const std::string& key) { return Loaded().values.count(key) > 0; }

void PlayerPrefs::DeleteKey(const std::string& key) {
    Change([&](Values& values) { values.erase(key); });
}

void PlayerPrefs::DeleteAll() {
    Change([](Values& values) { values.clear(); });
}

void PlayerPrefs::Save() {
    Change([](Values&) {});
}

void PlayerPrefs::Reload() { State() = PrefsState{}; }

}  // namespace engine
