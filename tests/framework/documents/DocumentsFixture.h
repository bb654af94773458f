/*
 * Gives document tests their own pair of data folders and helpers to fill, read and list them.
 * SetUp resets the document systems, creates the folders and points the platform paths at them;
 * TearDown resets the systems and the paths before the base fixture ends. The systems keep their
 * state outside the fixture, which is why they are reset on both sides of a test.
 */
#pragma once
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Platform.h"
#include "framework/FrameworkFixture.h"
#include "framework/assets/RecyclePoolSystem.h"
#include "framework/assets/UserSystem.h"

namespace documents_test {

// The framework fixture with the streaming-assets and persistent-data folders in this test's
// temporary folder, and the document systems starting afresh.
class DocumentsTest : public framework_test::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        ResetDocumentSystems();
        std::filesystem::create_directories(Streaming());
        std::filesystem::create_directories(Persistent());
        engine::Platform::SetStreamingAssetsPath(Streaming().string());
        engine::Platform::SetPersistentDataPath(Persistent().string());
    }
    void TearDown() override {
        ResetDocumentSystems();
        engine::Platform::ResetToDefaults();
        FrameworkTest::TearDown();
    }
    static void ResetDocumentSystems() {
        Vesk::Basic::detail::ResetUserSystem();
        Vesk::Basic::detail::ResetRecyclePoolSystem();
    }

    std::filesystem::path Streaming() const { return TempPath() / "StreamingAssets"; }
    std::filesystem::path Persistent() const { return TempPath() / "Persistent"; }

    static void WriteFile(const std::filesystem::path& file, std::string_view content) {
        // An output stream does not create missing folders, so they are made first.
        std::filesystem::create_directories(file.parent_path());
        // Binary mode keeps line endings as given, so contents can be compared byte for byte.
        std::ofstream out(file, std::ios::binary);
        out << content;
    }
    static std::string ReadFile(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return ReadRest(in);
    }
    static std::string ReadRest(std::istream& in) {
        // The last read usually falls short and fails, yet gcount() still tells how many bytes
        // arrived, so the loop keeps them: 5000 bytes come as 4096 and then 904.
        std::string content;
        char chunk[4096];
        while (in.read(chunk, sizeof chunk) || in.gcount() > 0) content.append(chunk, static_cast<std::size_t>(in.gcount()));
        return content;
    }
    // The names in a folder, to see that nothing was left behind.
    static std::vector<std::string> Listing(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        // Directory iteration has no specified order; sorting lets tests compare with a fixed
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace documents_test
