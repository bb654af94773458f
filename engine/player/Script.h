#pragma once
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One command line of a play script: its words, with quoted words unescaped.
struct ScriptLine {
    int number = 0;  // 1-based line in the file
    std::string command;
    std::vector<std::string> args;
};

// A script that cannot be read or parsed; the message names the file and line.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A play script: one command per line, "#" starts a comment (outside quotes), words are
// separated by blanks, and a word with blanks or quotes is written in double quotes with
// \" and \\ escapes.
struct Script {
    std::string file;
    std::vector<ScriptLine> lines;

    static Script Parse(std::string_view text, std::string file);
    static Script Load(const std::filesystem::path& path);
};

// Splits one line into words by the rules above; throws std::invalid_argument saying what
// is wrong (an unterminated quote, an unknown escape).
std::vector<std::string> SplitScriptWords(std::string_view line);

}  // namespace engine
