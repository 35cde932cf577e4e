// ShowIf: inspector metadata on a stored field. An inspector shows the field
// read-only, or not at all, unless the field named ComparedPropertyName holds
// ComparedValue (compared in stored form). It changes nothing at run time.
//
//   engine::reflect::Register<Gun>("Game::Gun")
//       .Field("automatic", &Gun::automatic)
//       .Field("fireRate", &Gun::fireRate, {ShowIf("automatic", true,
//       ShowIfAttribute::DisablingTypes::DontDraw)});
#pragma once

#include <memory>
#include <string>

#include "engine/reflect/reflect.h"

namespace VantorGame::Utilities::Attributes::ShowIf {

class ShowIfAttribute : public engine::reflect::FieldAttribute {
public:
    // What an inspector does while the comparison fails.
    enum class DisablingTypes { ReadOnly = 2, DontDraw = 3 };

    ShowIfAttribute(std::string comparedPropertyName, engine::reflect::Json comparedValue,
                    DisablingTypes disablingType)
        : comparedPropertyName_(std::move(comparedPropertyName)),
          comparedValue_(std::move(comparedValue)),
          disablingType_(disablingType) {}

    const std::string& ComparedPropertyName() const { return comparedPropertyName_; }
    // Any value, as it would be written in a data file.
    const engine::reflect::Json& ComparedValue() const { return comparedValue_; }
    DisablingTypes DisablingType() const { return disablingType_; }

private:
    std::string comparedPropertyName_;
    engine::reflect::Json comparedValue_;
    DisablingTypes disablingType_;
};

// The attribute ready to hand to TypeBuilder::Field.
inline std::shared_ptr<const engine::reflect::FieldAttribute> ShowIf(
    std::string comparedPropertyName, engine::reflect::Json comparedValue,
    ShowIfAttribute::DisablingTypes disablingType) {
    return std::make_shared<const ShowIfAttribute>(std::move(comparedPropertyName), std::move(comparedValue),
                                                   disablingType);
}

}  // namespace VantorGame::Utilities::Attributes::ShowIf
