#pragma once
#include <string>
#include <vector>

// Small story files for the story tools' tests, one node per line: the header takes lines 1 and
// 2, so the n-th node of Story({...}) is on line n + 2.
namespace storytools_test {

inline std::string Story(const std::vector<std::string>& nodes) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
        "<SceneNodeFile xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n";
    for (const std::string& node : nodes) text += "  " + node + "\n";
    return text + "</SceneNodeFile>\n";
}

inline std::string Key(int index, int line) {
    return "Index=\"" + std::to_string(index) + "\" MainCharacterNumber=\"" + std::to_string(line) + "\"";
}

// The opening node (0, -1): its paid entry 0 leads to (paid, paidLine), its free entry 1 to
// (free, freeLine).
inline std::string Start(int paid, int free, int paidLine = 0, int freeLine = 1) {
    std::string text = "<SceneNodeList xsi:type=\"SceneStartNode\" " + Key(0, -1) + " MusicPath=\"Music/m\">";
    for (const char* image : {"Images/a", "Images/b"})
        text += std::string("<SelectCharacterImagePaths>") + image + "</SelectCharacterImagePaths>";
    text += "<SelectCharacterDialogs>甲</SelectCharacterDialogs><SelectCharacterDialogs>乙</SelectCharacterDialogs>";
    text += "<SelectCharacterNames>多尔万</SelectCharacterNames><SelectCharacterNames>老板</SelectCharacterNames>";
    text += "<SelectToIndexs>" + std::to_string(paid) + "</SelectToIndexs><SelectToIndexs>" + std::to_string(free) +
            "</SelectToIndexs>";
    text += "<SelectToMainCharacterNumbers>" + std::to_string(paidLine) + "</SelectToMainCharacterNumbers>";
    text += "<SelectToMainCharacterNumbers>" + std::to_string(freeLine) + "</SelectToMainCharacterNumbers>";
    return text + "</SceneNodeList>";
}

inline std::string Card(int index, int line, int next) {
    return "<SceneNodeList xsi:type=\"SceneTimeNode\" " + Key(index, line) +
           " BackgroundMusicPath=\"Music/m\" DialogText=\"夜\" ToNextIndex=\"" + std::to_string(next) + "\" />";
}

inline std::string End(int index, int line) {
    return "<SceneNodeList xsi:type=\"SceneEndNode\" " + Key(index, line) +
           " CharacterImagePath=\"Images/a\" BackgroundImagePath=\"Images/b\" MusicPath=\"Music/m\" EndDialog=\"完\" />";
}

// A choice to ToIndex1 `to`, with further attributes as written ("ExistPreIndex=\"true\" ...").
inline std::string Choice(const std::string& text, int to, const std::string& more = "",
                          const std::string& music = "Music/m") {
    return "<ButtonNodes BtnText=\"" + text + "\" BtnMusicPath=\"" + music + "\" ToIndex1=\"" + std::to_string(to) +
           "\"" + (more.empty() ? "" : " " + more) + " />";
}

// A character node with one line of dialogue and these choices.
inline std::string Dialogue(int index, int line, const std::vector<std::string>& choices) {
    std::string text = "<SceneNodeList xsi:type=\"SceneCharacterNode\" " + Key(index, line) +
                       " BackgroundImagePath=\"Images/b\"><CharacterNodes CharacterDialog=\"喵\" "
                       "CharacterBQPath=\"Images/a\" />";
    for (const std::string& c : choices) text += c;
    return text + "</SceneNodeList>";
}

}  // namespace storytools_test
