/*
 * Turns the text of a play script into numbered command lines. Load reads a whole file and hands
 * it to Parse, which cuts it at line feeds and lets SplitScriptWords split each piece. The
 * splitter knows nothing of files, so it throws std::invalid_argument, and Parse rethrows that as
 * a ScriptError with file and line in front.
 */
#include "engine/player/Script.h"

#include <fstream>
#include <sstream>

namespace engine {

std::vector<std::string> SplitScriptWords(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        // A # opens a comment only where a word would start, so level#2 stays one word.
        if (i >= line.size() || line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c != '\\') {
                    word += c;
                    continue;
                }
                if (i >= line.size()) break;
                const char e = line[i++];
                if (e != '"' && e != '\\') throw std::invalid_argument(std::string("unknown escape \\") + e);
                word += e;
            }
            if (!closed) throw std::invalid_argument("unterminated quote");
            // Without this check "a"b would quietly become two words. A pair of quotes with
            // nothing between them is kept as an empty word.
            if (i < line.size() && !blank(line[i]) && line[i] != '#')
                throw std::invalid_argument("a quoted word must be followed by a blank");
        } else {
            while (i < line.size() && !blank(line[i])) {
                if (line[i] == '"') throw std::invalid_argument("a quote inside a word; quote the whole word");
                word += line[i++];
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

Script Script::Parse(std::string_view text, std::string file) {
    Script script;
    script.file = std::move(file);
    int number = 0;
    std::size_t start = 0;
    // The <= lets an empty text, or the empty piece after a final line feed, go round once more
    // and leave at the break below.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ++number;
        std::vector<std::string> words;
        try {
            words = SplitScriptWords(text.substr(start, end - start));
        } catch (const std::invalid_argument& e) {
            throw ScriptError(script.file + ":" + std::to_string(number) + ": " + e.what());
        }
        // Blank and comment lines are dropped but still counted, so the numbers match the file.
        if (!words.empty()) {
            ScriptLine line;
            line.number = number;
            line.command = std::move(words.front());
            line.args.assign(std::make_move_iterator(words.begin() + 1), std::make_move_iterator(words.end()));
            script.lines.push_back(std::move(line));
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    return script;
}

Script Script::Load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScriptError("cannot read script " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path.string());
}

}  // namespace engine
