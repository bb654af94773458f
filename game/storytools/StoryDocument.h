#pragma once
#include <cstddef>
#include <filesystem>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/story/SceneNode.h"
#include "game/story/SceneNodeFile.h"

// A story file that cannot be read at all, or does not read as a story: the game would refuse it
// as a whole. `line` is 0 when the fault is not at a place in the text; `node` is the key of the
// node whose element holds the fault, as written there ("(2, 1)"), or "" when none does.
class StoryReadError : public std::runtime_error {
public:
    StoryReadError(const std::string& message, int line, std::string node)
        : std::runtime_error(message), m_line(line), m_node(std::move(node)) {}

    int line() const { return m_line; }
    const std::string& node() const { return m_node; }

private:
    int m_line;
    std::string m_node;
};

// A story file read exactly as the game reads it (the story file's document mapping, through
// the one XML reader), with the line of every node's element and of the elements inside it,
// which the game's objects do not keep. The n-th SceneNodeList element is the n-th item of the
// list, and the k-th child element of a name the k-th entry of the array of that name.
class StoryDocument {
public:
    // Throws StoryReadError when the file cannot be read or is no story file.
    static StoryDocument FromFile(const std::filesystem::path& file);
    // `source` names the text in messages.
    static StoryDocument FromText(std::string_view text, const std::string& source);

    const SceneNodeFile& story() const { return *m_story; }
    std::size_t size() const { return m_story->SceneNodeList.size(); }
    // None for an item marked xsi:nil.
    const SceneNode* node(std::size_t item) const { return m_story->SceneNodeList[item].get(); }

    // The line of the root element.
    int rootLine() const { return m_rootLine; }
    // The line of the item's element.
    int line(std::size_t item) const { return m_itemLines[item]; }
    // The line of the k-th child element named `name` of the item's element; the item's own line
    // when it has no such child.
    int childLine(std::size_t item, std::string_view name, std::size_t k) const;

private:
    // A child element of an item: which name (an index into m_childNames) and its line.
    struct ChildLine {
        std::uint32_t name;
        int line;
    };

    StoryDocument() = default;

    std::unique_ptr<SceneNodeFile> m_story;
    int m_rootLine = 0;
    std::vector<int> m_itemLines;
    // The child elements of item i are m_children[m_firstChild[i], m_firstChild[i + 1]).
    std::vector<std::size_t> m_firstChild;
    std::vector<ChildLine> m_children;
    std::vector<std::string> m_childNames;
};
