#pragma once
#include <cstdio>
#include <string>
#include <string_view>

// One fault of a story file: where it is (the line, and the key of the node it belongs to, ""
// for the file as a whole) and what is wrong.
struct StoryProblem {
    int line = 0;
    std::string node;
    std::string message;

    // "FILE:LINE: node (2, 1): message", the way compilers point at a place; without the line
    // when it is 0. Always one line of text, whatever the story's texts hold (OneLine).
    std::string Format(const std::string& file) const {
        std::string out = file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": ";
        if (!node.empty()) out += "node " + node + ": ";
        return OneLine(out + message);
    }

    // `text` with its control characters written as escapes ("\n", "\x1b", "\u0085"), so that
    // a text taken from a story or a file name can neither break the line it is shown on (and
    // forge a line of the tool's own) nor send the terminal a command.
    static std::string OneLine(std::string_view text) {
        std::string out;
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
            char escape[8];
            if (c == '\n') out += "\\n";
            else if (c == '\r') out += "\\r";
            else if (c == '\t') out += "\\t";
            else if (c < 0x20 || c == 0x7f) {
                std::snprintf(escape, sizeof escape, "\\x%02x", c);
                out += escape;
            } else if (c == 0xc2 && next >= 0x80 && next <= 0x9f) {  // U+0080 to U+009F in UTF-8
                std::snprintf(escape, sizeof escape, "\\u%04x", next);
                out += escape;
                ++i;
            } else {
                out += static_cast<char>(c);
            }
        }
        return out;
    }
};
