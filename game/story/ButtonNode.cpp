/*
 * Fills a dialogue choice, either from constructor arguments or from document attributes mapped by
 * Describe.
 */
#include "game/story/ButtonNode.h"

#include <utility>

using Vesk::Basic::DocumentMap;

// Mind the order: toIndex3 comes right after toIndex1, ahead of the random pair, and swapped ints
// still compile. With (text, music, true, 4, 10, 20), PreIndex is 4, ToIndex1 is 10, ToIndex3 is
// 20 and ToIndex2Random stays -1.
ButtonNode::ButtonNode(std::optional<std::string> text, std::optional<std::string> music, bool existPreIndex,
                       int preIndex, int toIndex1, int toIndex3, bool existRandom, int toIndex2Random)
    : BtnText(std::move(text)),
      BtnMusicPath(std::move(music)),
      ExistPreIndex(existPreIndex),
      PreIndex(preIndex),
      ToIndex1(toIndex1),
      ExistIndex2Random(existRandom),
      ToIndex2Random(toIndex2Random),
      ToIndex3(toIndex3) {}

void ButtonNode::Describe(DocumentMap<ButtonNode>& m) {
    m.Name("ButtonNode");
    m.Attribute("BtnText", &ButtonNode::BtnText);
    m.Attribute("BtnMusicPath", &ButtonNode::BtnMusicPath);
    m.Attribute("ExistPreIndex", &ButtonNode::ExistPreIndex);
    m.Attribute("PreIndex", &ButtonNode::PreIndex);
    m.Attribute("ToIndex1", &ButtonNode::ToIndex1);
    m.Attribute("ExistIndex2Random", &ButtonNode::ExistIndex2Random);
    // Stored story files name the random target "ToIndex1Random"; the member's own name is
    // never read.
    m.Attribute("ToIndex1Random", &ButtonNode::ToIndex2Random);
    m.Attribute("ToIndex3", &ButtonNode::ToIndex3);
}
