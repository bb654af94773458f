#pragma once
#include <string>

// One fault of a story file: where it is (the line, and the key of the node it belongs to, ""
// for the file as a whole) and what is wrong.
struct StoryProblem {
    int line = 0;
    std::string node;
    std::string message;

    // "FILE:LINE: node (2, 1): message", the way compilers point at a place; without the line
    // when it is 0.
    std::string Format(const std::string& file) const {
        std::string out = file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": ";
        if (!node.empty()) out += "node " + node + ": ";
        return out + message;
    }
};
