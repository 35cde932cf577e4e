// The developer password of the keypad login, kept only as a salted hash in the
// settings asset "EditorLoginSettings" (data/EditorLoginSettings.json), never
// in the code and never in the clear. tools/set_developer_password.py writes
// the hash of a new password.
#pragma once

#include <string>
#include <string_view>

#include "core/settings/base_settings.h"

namespace Game::Scripts::UI::Editors {

// A password's salted hash as libsodium's crypto_pwhash_str writes it: an
// Argon2id string carrying its own salt and costs ("$argon2id$v=19$m=...").
struct PasswordHash {
    std::string encoded;

    // Whether `candidate` is the password, by the library's verification, which
    // compares in constant time. Always false for an empty hash.
    bool Verify(std::string_view candidate) const;
    // A new hash of `password` with a fresh salt: at the library's interactive
    // cost, or its least cost when `cheap` (tests).
    static PasswordHash Of(std::string_view password, bool cheap = false);
    // Whether `text` has the form of such a string.
    static bool IsEncoded(std::string_view text);
};

class EditorLoginSettings : public VantorGame::Settings::BaseSettings<EditorLoginSettings> {
public:
    // Required: without a hash no entry opens the developer pages.
    PasswordHash passwordHash;
};

}  // namespace Game::Scripts::UI::Editors

namespace engine::reflect {
template <>
struct FieldCodec<Game::Scripts::UI::Editors::PasswordHash> : PlainCodec<Game::Scripts::UI::Editors::PasswordHash> {
    static std::string Name() { return "password hash"; }
    static void Read(const Json& j, Game::Scripts::UI::Editors::PasswordHash& v, ReadContext& ctx);
    static Json Write(const Game::Scripts::UI::Editors::PasswordHash& v) { return v.encoded; }
    static bool IsEmpty(const Game::Scripts::UI::Editors::PasswordHash& v) { return v.encoded.empty(); }
};
}  // namespace engine::reflect
