#pragma once
#include <string>
#include <utility>

namespace Munsa::AdModule {

// The label a setting shows in the editor's settings view instead of its field name. Settings
// carry it in their field metadata (engine::FieldMeta::label), which is what that view reads.
class LabelAttribute {
public:
    explicit LabelAttribute(std::string label) : name(std::move(label)) {}

    const std::string& Name() const { return name; }

private:
    std::string name;
};

}  // namespace Munsa::AdModule
