/*
 * Makes and checks salted password hashes through libsodium and reads the stored one from the
 * settings asset. IsEncoded is the shared gate: the codec's Read tests loaded text with it, and
 * Verify tests again because `encoded` is a public field that may be empty or set elsewhere.
 * Verify and Of both go through Started first, since the library has to be initialised before use.
 */
#include "devtools/editors/editor_login_settings.h"

#include <cstring>

#include <sodium.h>

namespace Game::Scripts::UI::Editors {

namespace {
// The static runs sodium_init once, on the first call, and keeps the answer for the rest of the
// process. A result of 1 means the library was already initialised, so it counts as started just
// as 0 does; only -1 is a failure.
bool Started() {
    // The library seeds its random source here; hashing a new password needs it.
    static const bool started = sodium_init() >= 0;
    return started;
}
}  // namespace

bool PasswordHash::IsEncoded(std::string_view text) {
    constexpr std::string_view prefix = crypto_pwhash_STRPREFIX;  // "$argon2id$"
    // The length must stay below the buffer size to leave room for the closing zero: with a size
    // of 128, 127 characters pass and 128 do not. An embedded zero is refused because the library
    // would take the string to end there.
    return text.size() < crypto_pwhash_STRBYTES && text.substr(0, prefix.size()) == prefix &&
           text.find('\0') == std::string_view::npos;
}

bool PasswordHash::Verify(std::string_view candidate) const {
    // A malformed hash and a library that did not start both read as a mismatch, so neither can
    // let an entry through.
    if (!IsEncoded(encoded) || !Started()) return false;
    // The library reads the string from a buffer of its full size.
    char stored[crypto_pwhash_STRBYTES] = {};
    // The length test in IsEncoded keeps this copy inside the array, and the zero fill supplies
    // the terminator that string_view data does not promise.
    std::memcpy(stored, encoded.data(), encoded.size());
    // Zero means a match. The costs are read from the string itself, so cheap and interactive
    // hashes both verify here.
    return crypto_pwhash_str_verify(stored, candidate.data(), candidate.size()) == 0;
}

PasswordHash PasswordHash::Of(std::string_view password, bool cheap) {
    ENGINE_ASSERT(Started(), "libsodium could not start");
    char out[crypto_pwhash_STRBYTES] = {};
    const int made = crypto_pwhash_str(out, password.data(), password.size(),
                                       cheap ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                       cheap ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE);
    ENGINE_ASSERT(made == 0, "crypto_pwhash_str ran out of memory");
    // Built from a zero-terminated array, the string takes just the encoded characters and none of
    // the padding.
    return PasswordHash{out};
}

namespace {
const bool g_registered = engine::reflect::Register<EditorLoginSettings>(
                              "Game::Scripts::UI::Editors::EditorLoginSettings")
                              .Base<engine::Asset>()
                              .Field("passwordHash", &EditorLoginSettings::passwordHash)
                              .Required();
}

}  // namespace Game::Scripts::UI::Editors

namespace engine::reflect {
void FieldCodec<Game::Scripts::UI::Editors::PasswordHash>::Read(const Json& j,
                                                                 Game::Scripts::UI::Editors::PasswordHash& v,
                                                                 ReadContext& ctx) {
    // The message never repeats the value: it may be a password typed in by mistake.
    if (!j.is_string() || !Game::Scripts::UI::Editors::PasswordHash::IsEncoded(j.get<std::string>())) {
        ctx.Fail("expected a password hash as tools/set_developer_password.py writes it (\"$argon2id$...\")");
    }
    v.encoded = j.get<std::string>();
}
}  // namespace engine::reflect
