// Arbitrary bytes, read as the story file the way the game reads it, then checked and drawn as
// `vesk story check` and `vesk story graph` do. Reading may refuse with StoryReadError and
// nothing else; whatever it accepts, the checker and the graph must take without a fault.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "game/storytools/StoryChecker.h"
#include "game/storytools/StoryDocument.h"
#include "game/storytools/StoryGraph.h"

namespace {

// Paths of an odd length name nothing, so both the found and the missing branches run.
class HalfTheAssets : public StoryAssets {
public:
    std::string SpriteFault(const std::string& path) const override { return Fault(path, "sprite"); }
    std::string ClipFault(const std::string& path) const override { return Fault(path, "clip"); }

private:
    static std::string Fault(const std::string& path, const char* kind) {
        return path.size() % 2 == 0 ? std::string() : std::string("names no ") + kind;
    }
};

class Discard : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const StoryDocument document = StoryDocument::FromText(text, "fuzz.xml");
        const StoryChecker checker(document, HalfTheAssets(), 3);
        Discard discard;
        std::ostream out(&discard);
        for (const StoryProblem& problem : checker.problems()) out << problem.Format("fuzz.xml") << "\n";
        StoryGraph::Write(document, out);
    } catch (const StoryReadError&) {
    }
    return 0;
}
