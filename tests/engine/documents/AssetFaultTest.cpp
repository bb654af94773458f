// An asset a document names that cannot be read costs that field only: it gets none, as a
// missing asset would, the fault is reported with the document, the line, the field and the
// file, and everything else of the template or scene is built.
#include <gtest/gtest.h>

#include "DocumentFixture.h"
#include "engine/assets/SceneDocuments.h"
#include "engine/core/ErrorBoundary.h"
#include "engine/core/Scene.h"

using namespace engine;
using namespace documents_test;
using assets_test::Bytes;
using assets_test::FromText;

namespace {

struct BadAsset {
    std::string file;   // in the store
    Bytes bytes;
    std::string field;  // of DocProbe that names it
    std::string kind;   // as the store names it; a sprite's picture is its texture
    std::string fault;  // what the store says is wrong
};

std::vector<BadAsset> BadAssets() {
    return {
        {"Bad/empty.svg", Bytes{}, "sprite", "Texture", "not an SVG image"},
        {"Bad/words.svg", FromText("not XML at all"), "sprite", "Texture", "not an SVG image"},
        {"Bad/nan.svg", assets_test::Svg(R"(width="NaN" height="NaN")"), "sprite", "Texture", "no usable width"},
        {"Bad/flat.svg", assets_test::Svg(R"(viewBox="0 0 0 0")"), "sprite", "Texture", "nor a viewBox"},
        {"Bad/inside-out.svg", assets_test::Svg(R"(width="-3" height="5")"), "sprite", "Texture", "zero width"},
        {"Bad/text.png", FromText("not a picture"), "sprite", "Texture", "not a PNG image"},
        {"Bad/huge.png", assets_test::Png(20000, 20000), "sprite", "Texture", "larger than the 8192 x 8192"},
        {"Bad/mono.wav", assets_test::Wav(8000, 0, 16, 4), "clip", "AudioClip", "zero channels"},
        {"Bad/words.wav", FromText("RIFF but no WAVE"), "clip", "AudioClip", "not a WAV file"},
        // A faulty template says where it is faulty itself.
        {"Bad/Faulty.prefab", FromText("<Template>\n<Object><Imag/></Object>\n</Template>"), "prefab", "",
         "Bad/Faulty.prefab:2: unknown component kind \"Imag\""},
    };
}

std::string PathOf(const std::string& file) { return file.substr(0, file.rfind('.')); }

class AssetFaultTest : public DocumentTest {
protected:
    // Checks the one error recorded since `mark`: "<document>:<line>: field "<field>" of kind
    // DocProbe: cannot load <kind> "<path>" from <file>: ...<fault>...".
    void ExpectReported(std::size_t mark, const std::string& document, int line, const BadAsset& bad) const {
        const auto errors = CaughtErrors::Since(mark);
        ASSERT_EQ(errors.size(), 1u);
        const std::string& message = errors[0].message;
        const std::string field = document + ":" + std::to_string(line) + ": field \"" + bad.field + "\" of kind DocProbe: ";
        const std::string start = bad.kind.empty() ? field + bad.fault
                                                   : field + "cannot load " + bad.kind + " \"" + PathOf(bad.file) +
                                                         "\" from " + Temp().Resolve("Resources/" + bad.file).string();
        EXPECT_EQ(message.rfind(start, 0), 0u) << message;
        EXPECT_NE(message.find(bad.fault), std::string::npos) << message;
    }
};

TEST_F(AssetFaultTest, AnAssetThatCannotBeReadCostsATemplateThatFieldOnly) {
    PutBytes("Good/picture.png", assets_test::Png(4, 4));
    for (const BadAsset& bad : BadAssets()) {
        SCOPED_TRACE(bad.file);
        PutBytes(bad.file, bad.bytes);
        const std::string name = "Holder" + std::to_string(CaughtErrors::Count());
        Put("Good/" + name + ".prefab", "<Template>\n<Object name=\"Root\">\n<DocProbe count=\"7\"\n  " + bad.field +
                                            "=\"" + PathOf(bad.file) +
                                            "\" label=\"after\"/>\n<Object name=\"Child\"><DocProbe "
                                            "sprite=\"Good/picture\"/></Object>\n</Object>\n</Template>");
        const std::size_t mark = CaughtErrors::Count();

        const auto holder = Store().Load<Template>("Good/" + name);
        ASSERT_TRUE(holder);
        ExpectReported(mark, "Good/" + name + ".prefab", 4, bad);
        GameObject* root = holder->Instantiate();
        const auto* probe = root->GetComponent<DocProbe>();
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->count, 7);
        EXPECT_EQ(probe->label, "after");
        EXPECT_FALSE(probe->sprite || probe->clip || probe->prefab);
        ASSERT_EQ(root->transform().childCount(), 1u);
        const auto* child = root->transform().GetChild(0).gameObject().GetComponent<DocProbe>();
        ASSERT_TRUE(child);
        EXPECT_TRUE(child->sprite);
    }
}

TEST_F(AssetFaultTest, AListKeepsItsReadableItemsAndTheBadOneIsNone) {
    PutBytes("Good/a.png", assets_test::Png(2, 2));
    PutBytes("Good/b.svg", assets_test::Svg(R"(width="3" height="3")"));
    PutBytes("Bad/empty.svg", Bytes{});
    Put("Good/List.prefab", R"(<Template>
<Object><DocProbe><pictures>
  <Item value="Good/a"/>
  <Item value="Bad/empty"/>
  <Item value="Good/b"/>
</pictures></DocProbe></Object>
</Template>)");
    const std::size_t mark = CaughtErrors::Count();

    GameObject* root = Store().Load<Template>("Good/List")->Instantiate();

    const auto& pictures = root->GetComponent<DocProbe>()->pictures;
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_EQ(pictures[0]->path(), "Good/a");
    EXPECT_FALSE(pictures[1]);
    EXPECT_EQ(pictures[2]->path(), "Good/b");
    ExpectReported(mark, "Good/List.prefab", 4, {"Bad/empty.svg", {}, "pictures", "Texture", "not an SVG image"});
}

// The same faults named by one scene: every object is there, every other field is set.
TEST_F(AssetFaultTest, ASceneWithBadAssetsIsBuiltWholeAndNamesEachOne) {
    const std::vector<BadAsset> bad = BadAssets();
    std::string scene = "<Scene>\n";
    for (std::size_t i = 0; i < bad.size(); ++i) {
        PutBytes(bad[i].file, bad[i].bytes);
        scene += "<Object name=\"Holder" + std::to_string(i) + "\"><DocProbe count=\"" + std::to_string(i) + "\" " +
                 bad[i].field + "=\"" + PathOf(bad[i].file) + "\"/></Object>\n";
    }
    scene += "<Object name=\"Last\"><DocPartner/></Object>\n</Scene>";
    Temp().Write("assets/Scenes/BuildList.xml", FromText(R"(<BuildList><Scene name="Broken"/></BuildList>)"));
    Temp().Write("assets/Scenes/Broken.scene", FromText(scene));
    SceneDocuments::InstallBuildList(Temp().Resolve("assets"));
    Log::SetEnabled(false);

    SceneManager::LoadScene("Broken");
    Frame();

    const auto roots = SceneManager::GetActiveScene().GetRootGameObjects();
    ASSERT_EQ(roots.size(), bad.size() + 1);
    EXPECT_EQ(roots.back()->name(), "Last");
    for (std::size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(bad[i].file);
        const auto* probe = roots[i]->GetComponent<DocProbe>();
        ASSERT_TRUE(probe);
        EXPECT_EQ(probe->count, static_cast<int>(i));
        EXPECT_TRUE(probe->seen.awoken);
        EXPECT_FALSE(probe->sprite || probe->clip || probe->prefab);
    }
    const auto errors = CaughtErrors::Since(0);
    ASSERT_EQ(errors.size(), bad.size());
    for (std::size_t i = 0; i < bad.size(); ++i) {
        const std::string& message = errors[i].message;
        const std::string field =
            "assets/Scenes/Broken.scene:" + std::to_string(i + 2) + ": field \"" + bad[i].field + "\" of kind DocProbe: ";
        EXPECT_EQ(message.rfind(field + (bad[i].kind.empty() ? "" : "cannot load " + bad[i].kind), 0), 0u) << message;
        EXPECT_NE(message.find(bad[i].fault), std::string::npos) << message;
    }
}

}  // namespace
