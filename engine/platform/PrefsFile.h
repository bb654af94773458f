#pragma once
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// The text of the player preferences file, "PlayerPrefs.xml":
//
//   <PlayerPrefs>
//     <pref key="HasBeenShowChestPanel" type="int" value="1"/>
//   </PlayerPrefs>
//
// with the types "int", "float" and "string". Reading keeps every good entry: one that is not a
// well-formed <pref>, has a value that does not read as its type, or repeats a key already read
// is dropped and reported on its own, so one bad entry never costs the others.
class PrefsFile {
public:
    using Value = std::variant<int, float, std::string>;
    using Values = std::map<std::string, Value>;

    struct Contents {
        Values values;
        // What was wrong, one line each: the whole file (then `values` is empty) or a dropped entry.
        std::vector<std::string> problems;
    };

    static Contents Read(std::string_view text);
    static std::string Write(const Values& values);
};

}  // namespace engine
