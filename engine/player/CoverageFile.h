#pragma once
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

namespace engine {

// A coverage file that cannot be read or written; the message names the file (and the line).
class CoverageFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The facts of every run that wrote to one file (see Coverage): a header line, then one fact a
// line, sorted. Runs merge into it one at a time, under a lock on the file, and the new content
// replaces the old at once, so runs side by side lose nothing and a broken run leaves the file
// as it was.
class CoverageFile {
public:
    static constexpr const char* kHeader = "# vesk coverage 1";

    // A missing file holds nothing. Throws CoverageFileError for a file that is not one.
    static std::set<std::string> Read(const std::filesystem::path& file);
    // The file's facts and `facts` together, written back.
    static void Merge(const std::filesystem::path& file, const std::set<std::string>& facts);
};

}  // namespace engine
