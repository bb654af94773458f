/*
 * Defines the records of a story document and their mapping to DocumentMap, with a generator and a
 * comparison to go with them. SceneNodeFile owns nodes through base pointers, and SceneNode lists
 * the four derived classes that may stand in that list. MakeStory builds the same story for the
 * same size each time, and SameNodes compares two stories node by node, so one that was written
 * and read back can be checked against its source.
 */
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "framework/assets/DocumentMap.h"

// Document classes shaped like the story file (a list of polymorphic nodes carrying attributes,
// repeated scalar elements and lists of nested records), for the tests, the fuzzer and the
// benchmark of the serializer. The element and attribute names are the story file's own.
namespace story_shape {

using Vesk::Basic::DocumentMap;

// MakeStory fills this and ButtonNode by position, so the order of the members matters: swapping
// two of the same type would still compile but exchange their values.
struct CharacterNode {
    std::optional<std::string> CharacterDialog;
    std::optional<std::string> CharacterBQPath;
    static void Describe(DocumentMap<CharacterNode>& m) {
        m.Name("CharacterNode");
        m.Attribute("CharacterDialog", &CharacterNode::CharacterDialog);
        m.Attribute("CharacterBQPath", &CharacterNode::CharacterBQPath);
    }
    // Needed by the defaulted comparison of SceneCharacterNode, which compares its vectors element
    // by element.
    bool operator==(const CharacterNode&) const = default;
};

struct ButtonNode {
    // Without a value the attribute is missing, which is not the same as an empty text.
    std::optional<std::string> BtnText;
    std::optional<std::string> BtnMusicPath;
    bool ExistPreIndex = false;
    int PreIndex = 0;
    int ToIndex1 = 0;
    bool ExistIndex2Random = false;
    int ToIndex2Random = 0;
    int ToIndex3 = 0;
    static void Describe(DocumentMap<ButtonNode>& m) {
        m.Name("ButtonNode");
        m.Attribute("BtnText", &ButtonNode::BtnText);
        m.Attribute("BtnMusicPath", &ButtonNode::BtnMusicPath);
        m.Attribute("ExistPreIndex", &ButtonNode::ExistPreIndex);
        m.Attribute("PreIndex", &ButtonNode::PreIndex);
        m.Attribute("ToIndex1", &ButtonNode::ToIndex1);
        m.Attribute("ExistIndex2Random", &ButtonNode::ExistIndex2Random);
        // The string is what stands in the document and differs from the member's name; changing
        // it to match would change the format.
        m.Attribute("ToIndex1Random", &ButtonNode::ToIndex2Random);
        m.Attribute("ToIndex3", &ButtonNode::ToIndex3);
    }
    bool operator==(const ButtonNode&) const = default;
};

struct SceneNode {
    // Makes the class polymorphic, which deletion through the base pointer and the typeid checks
    // in SameNodes both rely on.
    virtual ~SceneNode() = default;
    int Index = 0;
    int MainCharacterNumber = 0;
    // Defined below the derived classes, which have to be complete before they are listed.
    static void Describe(DocumentMap<SceneNode>& m);
    // Not virtual: called on two base references it compares only Index and MainCharacterNumber.
    bool operator==(const SceneNode&) const = default;
};

struct SceneStartNode : SceneNode {
    std::optional<std::string> MusicPath;
    // MakeStory gives the five lists the same length, but nothing in the type enforces that.
    std::vector<std::string> SelectCharacterImagePaths;
    std::vector<std::string> SelectCharacterDialogs;
    std::vector<std::string> SelectCharacterNames;
    std::vector<int> SelectToIndexs;
    std::vector<int> SelectToMainCharacterNumbers;
    static void Describe(DocumentMap<SceneStartNode>& m) {
        m.Name("SceneStartNode");
        m.Base<SceneNode>();
        m.Attribute("MusicPath", &SceneStartNode::MusicPath);
        m.ElementList("SelectCharacterImagePaths", &SceneStartNode::SelectCharacterImagePaths);
        m.ElementList("SelectCharacterDialogs", &SceneStartNode::SelectCharacterDialogs);
        m.ElementList("SelectCharacterNames", &SceneStartNode::SelectCharacterNames);
        m.ElementList("SelectToIndexs", &SceneStartNode::SelectToIndexs);
        m.ElementList("SelectToMainCharacterNumbers", &SceneStartNode::SelectToMainCharacterNumbers);
    }
    // The defaulted comparison covers the SceneNode part as well as the members declared here.
    bool operator==(const SceneStartNode&) const = default;
};

struct SceneTimeNode : SceneNode {
    std::optional<std::string> BackgroundMusicPath;
    std::optional<std::string> DialogText;
    int ToNextIndex = 0;
    static void Describe(DocumentMap<SceneTimeNode>& m) {
        m.Name("SceneTimeNode");
        m.Base<SceneNode>();
        m.Attribute("BackgroundMusicPath", &SceneTimeNode::BackgroundMusicPath);
        m.Attribute("DialogText", &SceneTimeNode::DialogText);
        m.Attribute("ToNextIndex", &SceneTimeNode::ToNextIndex);
    }
    bool operator==(const SceneTimeNode&) const = default;
};

struct SceneCharacterNode : SceneNode {
    std::optional<std::string> BackgroundImagePath;
    // Two separate lists: the order is kept within each, but not between characters and buttons.
    std::vector<CharacterNode> CharacterNodes;
    std::vector<ButtonNode> ButtonNodes;
    static void Describe(DocumentMap<SceneCharacterNode>& m) {
        m.Name("SceneCharacterNode");
        m.Base<SceneNode>();
        m.Attribute("BackgroundImagePath", &SceneCharacterNode::BackgroundImagePath);
        m.ElementList("CharacterNodes", &SceneCharacterNode::CharacterNodes);
        m.ElementList("ButtonNodes", &SceneCharacterNode::ButtonNodes);
    }
    bool operator==(const SceneCharacterNode&) const = default;
};

struct SceneEndNode : SceneNode {
    std::optional<std::string> CharacterImagePath;
    std::optional<std::string> BackgroundImagePath;
    std::optional<std::string> MusicPath;
    std::optional<std::string> EndDialog;
    static void Describe(DocumentMap<SceneEndNode>& m) {
        m.Name("SceneEndNode");
        m.Base<SceneNode>();
        m.Attribute("CharacterImagePath", &SceneEndNode::CharacterImagePath);
        m.Attribute("BackgroundImagePath", &SceneEndNode::BackgroundImagePath);
        m.Attribute("MusicPath", &SceneEndNode::MusicPath);
        m.Attribute("EndDialog", &SceneEndNode::EndDialog);
    }
    bool operator==(const SceneEndNode&) const = default;
};

// A new kind of node needs a line here to be mapped and a branch in SameNodes to be compared in
// full.
inline void SceneNode::Describe(DocumentMap<SceneNode>& m) {
    m.Name("SceneNode");
    m.Attribute("Index", &SceneNode::Index);
    m.Attribute("MainCharacterNumber", &SceneNode::MainCharacterNumber);
    m.Derived<SceneStartNode>();
    m.Derived<SceneTimeNode>();
    m.Derived<SceneCharacterNode>();
    m.Derived<SceneEndNode>();
}

struct SceneNodeFile {
    // Owning pointers keep the derived parts of the nodes and make the file movable but not
    // copyable.
    std::vector<std::unique_ptr<SceneNode>> SceneNodeList;
    static void Describe(DocumentMap<SceneNodeFile>& m) {
        m.Name("SceneNodeFile");
        m.ElementList("SceneNodeList", &SceneNodeFile::SceneNodeList);
    }
};

// The casts are unchecked, so the caller must already know that both nodes are of class N;
// SameNodes makes sure of it with typeid.
template <class N>
bool SameAs(const SceneNode& a, const SceneNode& b) {
    return static_cast<const N&>(a) == static_cast<const N&>(b);
}

// Equal when every node is of the same class with equal members.
inline bool SameNodes(const SceneNodeFile& a, const SceneNodeFile& b) {
    // With equal sizes settled first, one index serves both lists.
    if (a.SceneNodeList.size() != b.SceneNodeList.size()) return false;
    for (std::size_t i = 0; i < a.SceneNodeList.size(); ++i) {
        const SceneNode* x = a.SceneNodeList[i].get();
        const SceneNode* y = b.SceneNodeList[i].get();
        if (!x || !y) {
            // At least one pointer is null here, so they are equal only when both are; a null
            // entry matches nothing but another null.
            if (x != y) return false;
            continue;
        }
        // Compares the dynamic classes exactly, so a node never equals one of a derived class that
        // happens to share its base values.
        if (typeid(*x) != typeid(*y)) return false;
        // Picks the comparison for the actual class, since operator== on base references would
        // ignore the derived members. The last branch serves a plain SceneNode; a class not named
        // above would also land there and have only its base members compared.
        const bool same = typeid(*x) == typeid(SceneStartNode)       ? SameAs<SceneStartNode>(*x, *y)
                          : typeid(*x) == typeid(SceneTimeNode)      ? SameAs<SceneTimeNode>(*x, *y)
                          : typeid(*x) == typeid(SceneCharacterNode) ? SameAs<SceneCharacterNode>(*x, *y)
                          : typeid(*x) == typeid(SceneEndNode)       ? SameAs<SceneEndNode>(*x, *y)
                                                                     : *x == *y;
        if (!same) return false;
    }
    return true;
}

// A story of `nodes` nodes of the four kinds in turn, with texts of typical length (Chinese
// dialogue, resource paths).
inline SceneNodeFile MakeStory(int nodes) {
    SceneNodeFile story;
    // The count must not be negative: the cast would turn it into a huge size and reserve would
    // throw.
    story.SceneNodeList.reserve(static_cast<std::size_t>(nodes));
    for (int i = 0; i < nodes; ++i) {
        const std::string n = std::to_string(i);
        std::unique_ptr<SceneNode> node;
        // The kinds repeat in the order start, time, character, end; ten nodes give three, three,
        // two and two of them.
        switch (i % 4) {
            case 0: {
                auto start = std::make_unique<SceneStartNode>();
                start->MusicPath = "Music/开场-" + n;
                start->SelectCharacterImagePaths = {"Sprites/Characters/猫-" + n, "Sprites/Characters/狗-" + n};
                start->SelectCharacterDialogs = {"我是一只好奇的小猫。", "我是一只勇敢的小狗。"};
                start->SelectCharacterNames = {"小猫", "小狗"};
                // Targets are not kept within the story: a story of one node points to 1 and 2.
                // That is enough for comparing documents, but not for following the links.
                start->SelectToIndexs = {i + 1, i + 2};
                start->SelectToMainCharacterNumbers = {0, 1};
                node = std::move(start);
                break;
            }
            case 1: {
                auto time = std::make_unique<SceneTimeNode>();
                time->BackgroundMusicPath = "Music/旁白-" + n;
                time->DialogText = "夜色渐深，森林里传来一阵低语。第" + n + "夜。";
                time->ToNextIndex = i + 1;
                node = std::move(time);
                break;
            }
            case 2: {
                auto character = std::make_unique<SceneCharacterNode>();
                character->BackgroundImagePath = "Sprites/Backgrounds/森林-" + n;
                // One dialogue holds an ampersand, which has to be escaped in XML, so the round
                // trip covers escaping as well as multi-byte text.
                character->CharacterNodes = {{"你听见了吗？", "Sprites/Expressions/惊讶"},
                                             {"那是风的声音 & 别怕。", "Sprites/Expressions/微笑"}};
                // The first button sets every member and the second leaves the music path absent
                // and its flags false. For i = 2 the first has PreIndex 1, ToIndex1 3,
                // ToIndex2Random -1 and ToIndex3 5.
                character->ButtonNodes = {{"走进森林", "Music/点击", true, i - 1, i + 1, true, -1, i + 3},
                                          {"回家", std::nullopt, false, 0, i + 2, false, 0, 0}};
                node = std::move(character);
                break;
            }
            // Reached only for a remainder of 3; as the default branch it guarantees that node is
            // set before it is used below.
            default: {
                auto end = std::make_unique<SceneEndNode>();
                end->CharacterImagePath = "Sprites/Characters/结局-" + n;
                end->BackgroundImagePath = "Sprites/Backgrounds/黎明";
                end->MusicPath = "Music/结局";
                end->EndDialog = "故事结束了，但冒险才刚刚开始。";
                node = std::move(end);
                break;
            }
        }
        // The members shared by all kinds are set once here, through the base pointer.
        node->Index = i;
        // Runs through -1, 0, 1 and starts again, so negative values occur too; against four kinds
        // of node, the pairing repeats only after twelve nodes.
        node->MainCharacterNumber = i % 3 - 1;
        story.SceneNodeList.push_back(std::move(node));
    }
    return story;
}

}  // namespace story_shape
