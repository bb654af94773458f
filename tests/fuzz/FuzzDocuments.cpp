// Arbitrary bytes, read as every document class. Reading may refuse with XmlDocumentError and
// nothing else; what it accepts must write, read back and write again to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/assets/RecycleObjDataFile.h"
#include "framework/assets/UserData.h"
#include "framework/assets/XmlSerializer.h"
#include "framework/documents/SampleDocument.h"
#include "framework/documents/StoryShapedDocument.h"

namespace {

template <class T>
void ReadAs(std::string_view text) {
    std::unique_ptr<T> read;
    try {
        read = Vesk::Basic::XmlSerializer::Read<T>(text);
    } catch (const Vesk::Basic::XmlDocumentError&) {
        return;
    }
    if (!read) return;  // a root marked xsi:nil
    const std::string written = Vesk::Basic::XmlSerializer::Write(*read);
    const std::unique_ptr<T> again = Vesk::Basic::XmlSerializer::Read<T>(written);
    if (!again || Vesk::Basic::XmlSerializer::Write(*again) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ReadAs<story_shape::SceneNodeFile>(text);
    ReadAs<Vesk::Basic::RecycleObjDataFile>(text);
    ReadAs<Vesk::Basic::UserData>(text);
    ReadAs<sample::Sample>(text);
    ReadAs<sample::Tree>(text);
    return 0;
}
