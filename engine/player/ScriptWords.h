#pragma once
// What the script commands share: reading a line's words, and looking at what a run shows.
// Only the files that implement ScriptRunner include it.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ui/UIDrawList.h"

namespace engine {

class GameObject;
class RecordingHost;
class Text;
class UIInput;

namespace script {

// A script line that cannot be carried out (a bad argument, an object that is not there).
struct LineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Each throws LineError naming the word when it is not what the command wants.
bool YesNo(const std::string& word);
double Seconds(const std::string& word);  // a number of 0 or more
long long Count(const std::string& word);  // a whole number of 0 or more
double Number(const std::string& word);

// As a script writes a word: in quotes, with quotes, backslashes and line breaks escaped.
std::string Quote(const std::string& s);
std::vector<std::string> SplitPath(const std::string& path);

// The recording host, when the run has one.
RecordingHost* Recording();
// The run's pointer input; throws LineError when there is none.
UIInput* Pointer();
// The text a label shows, or the first label below the object when it has none itself.
Text* LabelOf(GameObject& go);
// Drawn with some alpha: the object's own graphic, or any graphic below it.
bool IsVisible(GameObject& go, const std::vector<UIDrawItem>& drawn);
// The first label drawn with some opacity whose text matches.
const Text* ShownLabel(const std::function<bool(const std::string&)>& matches);
// The object's path quoted, or "nothing".
std::string Describe(GameObject* go);

}  // namespace script
}  // namespace engine
