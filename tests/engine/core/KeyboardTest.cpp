#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "support/EngineFixture.h"

namespace {

using engine::Input;

class KeyboardTest : public testing_support::EngineTest {};

struct Post {
    const char* key;
    bool down;
};

// What a reader sees of one key in the frame after the given events were posted, the frame
// after that with nothing posted, and so on.
struct KeyFrames {
    std::vector<std::vector<Post>> posted;  // per frame
    std::string seen;                       // per frame: H held, D down, U up, - none
};

std::string Seen(const char* key) {
    std::string s;
    if (Input::GetKey(key)) s += 'H';
    if (Input::GetKeyDown(key)) s += 'D';
    if (Input::GetKeyUp(key)) s += 'U';
    return s.empty() ? "-" : s;
}

TEST_F(KeyboardTest, APressCountsFromTheFrameItIsAppliedAndItsEdgesLastOneFrame) {
    const KeyFrames cases[] = {
        // press, hold, release
        {{{{"W", true}}, {}, {{"W", false}}, {}}, "HD H U -"},
        // auto-repeat of a held key is no new press
        {{{{"W", true}}, {{"W", true}}, {{"W", false}}}, "HD H U"},
        // press and release in one frame: both edges, never held
        {{{{"W", true}, {"W", false}}, {}}, "DU -"},
        // a release with no press before it is nothing
        {{{{"W", false}}}, "-"},
        // letter case does not matter
        {{{{"w", true}}, {{"W", false}}}, "HD U"},
    };
    for (const KeyFrames& c : cases) {
        m_engine.reset();  // a fresh keyboard
        m_engine = std::make_unique<engine::Engine>();
        std::string seen;
        for (const auto& frame : c.posted) {
            for (const Post& p : frame) Input::PostKey(p.key, p.down);
            Frame();
            seen += (seen.empty() ? "" : " ") + Seen("W");
        }
        EXPECT_EQ(seen, c.seen) << c.seen;
    }
}

TEST_F(KeyboardTest, EscapeAndTheSystemBackKeyAreOneBackInput) {
    struct Case {
        const char* key;
        bool back;
    } cases[] = {{"Escape", true}, {"AC Back", true}, {"escape", true}, {"Backspace", false}, {"B", false}};
    for (const Case& c : cases) {
        Input::PostKey(c.key, true);
        Frame();
        EXPECT_EQ(Input::GetBackDown(), c.back) << c.key;
        // Held on, it is no second back.
        Frame();
        EXPECT_FALSE(Input::GetBackDown()) << c.key;
        Input::PostKey(c.key, false);
        Frame();
    }
}

TEST_F(KeyboardTest, AKeyPostedDuringAFrameWaitsForTheNext) {
    Frame();
    Input::PostKey("Left", true);
    EXPECT_FALSE(Input::GetKey("Left"));
    Frame();
    EXPECT_TRUE(Input::GetKeyDown("Left"));
}

}  // namespace
