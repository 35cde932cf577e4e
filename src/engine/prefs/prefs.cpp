#include "engine/prefs/prefs.h"

#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/base.h"
#include "engine/base/json_text.h"
#include "engine/base/number_text.h"
#include "engine/base/platform.h"
#include "engine/prefs/file_io.h"

namespace engine {

namespace {

// The document's numbers are doubles, so that a float beyond a float's range
// (1e39, a hand edit) is one entry to ignore rather than a file that cannot be
// read. A float is still written as a float (FloatJson: the fewest digits that
// read back as the same float, 0.1, not 0.100000001490116) and read from its
// text straight to float (FloatReader), so every value round-trips exactly:
// some floats' shortest text does not read back through a double.
using Json = nlohmann::json;
using FloatJson =
    nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

// Magnitudes below this round to a finite float: FLT_MAX and half its last place
// (which itself rounds to infinity).
constexpr double kFloatRangeEnd = 0x1.ffffffp127;

// A section's entry whose number is beyond even a double's range (1e400).
struct HugeNumber {
    std::size_t start = 0;  // where its text begins
    std::string text, section, key;
};

class FloatReader : public json_text_detail::StrictBuilder<Json> {
  public:
    using StrictBuilder::StrictBuilder;
    bool number_float(double value, const std::string& text) {
        const std::optional<float> exact = ParseFloat(text);
        return StrictBuilder::number_float(exact && std::isfinite(*exact) ? *exact : value, text);
    }
    // The keys of the open objects, outermost first, for where a huge number stands.
    bool start_object(std::size_t n) {
        keys_.emplace_back();
        return StrictBuilder::start_object(n);
    }
    bool start_array(std::size_t n) {
        keys_.emplace_back();
        return StrictBuilder::start_array(n);
    }
    bool end_object() {
        keys_.pop_back();
        return StrictBuilder::end_object();
    }
    bool end_array() {
        keys_.pop_back();
        return StrictBuilder::end_array();
    }
    bool key(std::string& k) {
        keys_.back() = k;
        return StrictBuilder::key(k);
    }
    bool parse_error(std::size_t position, const std::string& token, const Json::exception& e) {
        // 406: a number that overflows a double; the parser stops there.
        if (e.id == 406 && keys_.size() == 2 && position >= token.size()) {
            huge_ = HugeNumber{position - token.size(), token, keys_[0], keys_[1]};
        }
        return StrictBuilder::parse_error(position, token, e);
    }
    // Set when the parse stopped at a huge number that is a section's entry.
    const std::optional<HugeNumber>& Huge() const { return huge_; }

  private:
    std::vector<std::string> keys_;
    std::optional<HugeNumber> huge_;
};

// A number beyond a double's range stops the parser; a file may hold this many
// of them as entries (each read again past) before it counts as unreadable.
constexpr int kMaxHugeNumbers = 16;

constexpr std::int64_t kFormatVersion = 1;
constexpr const char* kInts = "ints";
constexpr const char* kFloats = "floats";
constexpr const char* kStrings = "strings";

// What a value is, for error messages. Numbers are shown; strings are not, since a
// store may hold something its owner would not want in a log.
std::string Describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return value.dump();
        case Json::value_t::number_float: {
            // As written: a number read as a float is shown as that float's text.
            const double v = value.get<double>();
            if (std::fabs(v) < kFloatRangeEnd && static_cast<double>(static_cast<float>(v)) == v) {
                return FloatJson(static_cast<float>(v)).dump();
            }
            return value.dump();
        }
        case Json::value_t::boolean:
            return fmt::format("the boolean {}", value.dump());
        case Json::value_t::null:
            return "null";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        default:
            return value.type_name();
    }
}

// Key as JSON text, so that empty, odd or non-printing keys are visible in a message.
std::string Quoted(const std::string& key) {
    return Json(key).dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool IsValidUtf8(std::string_view text) {
    try {
        (void)Json(std::string(text)).dump();
        return true;
    } catch (const Json::exception&) {
        return false;
    }
}

std::optional<std::int32_t> ReadInt(const Json& value) {
    if (value.is_number_unsigned()) {
        auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
        return static_cast<std::int32_t>(v);
    }
    auto v = value.get<std::int64_t>();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(v);
}

using Values = std::map<std::string, std::variant<std::int32_t, float, std::string>, std::less<>>;

// Fills `out` from a parsed document. Returns what makes the whole document
// unreadable, or nothing; an entry that cannot be read (a value of the wrong
// type or out of range, a key another section holds, a member or section of the
// wrong shape) is left out, and what was wrong with it is added to `ignored`.
using Entries = std::set<std::pair<std::string, std::string>>;

std::optional<std::string> Decode(const Json& doc, const Entries& huge, Values& out,
                                  std::vector<std::string>& ignored) {
    if (!doc.is_object()) return fmt::format("the top level is {}, expected an object", Describe(doc));

    auto version = doc.find("version");
    if (version == doc.end()) return std::string("\"version\" is missing, expected 1");
    if (!version->is_number_integer() || version->get<std::int64_t>() != kFormatVersion) {
        return fmt::format("\"version\" is {}, expected 1", Describe(*version));
    }

    for (const auto& [name, section] : doc.items()) {
        if (name == "version") continue;
        if (name != kInts && name != kFloats && name != kStrings) {
            ignored.push_back(fmt::format(
                "unknown member {} at the top level, expected version, ints, floats or strings", Quoted(name)));
            continue;
        }
        if (!section.is_object()) {
            ignored.push_back(fmt::format("\"{}\" is {}, expected an object", name, Describe(section)));
            continue;
        }

        for (const auto& [key, value] : section.items()) {
            const std::string where = fmt::format("{}[{}]", name, Quoted(key));
            if (out.find(key) != out.end()) {
                ignored.push_back(fmt::format("{} names a key that another section also holds", where));
                continue;
            }
            if (value.is_null() && huge.contains({name, key})) {
                ignored.push_back(fmt::format("{} is a number beyond the range of ±{:g}", where,
                                              std::numeric_limits<double>::max()));
                continue;
            }
            if (name == kInts) {
                if (!value.is_number_integer()) {
                    ignored.push_back(fmt::format("{} is {}, expected a whole number", where, Describe(value)));
                    continue;
                }
                auto v = ReadInt(value);
                if (!v) {
                    ignored.push_back(
                        fmt::format("{} is {}, outside the 32-bit integer range", where, Describe(value)));
                    continue;
                }
                out.emplace(key, *v);
            } else if (name == kFloats) {
                if (!value.is_number()) {
                    ignored.push_back(fmt::format("{} is {}, expected a number", where, Describe(value)));
                    continue;
                }
                // Whole numbers are allowed for hand-edited files ("volume": 1).
                const double v = value.get<double>();
                if (!(std::fabs(v) < kFloatRangeEnd)) {
                    ignored.push_back(fmt::format("{} is {}, beyond the range of a float (±{:g})", where,
                                                  Describe(value), std::numeric_limits<float>::max()));
                    continue;
                }
                out.emplace(key, static_cast<float>(v));
            } else {
                if (!value.is_string()) {
                    ignored.push_back(fmt::format("{} is {}, expected a string", where, Describe(value)));
                    continue;
                }
                out.emplace(key, value.get<std::string>());
            }
        }
    }
    return std::nullopt;
}

FloatJson Encode(const Values& values) {
    FloatJson doc = {{"version", kFormatVersion},
                     {kInts, FloatJson::object()},
                     {kFloats, FloatJson::object()},
                     {kStrings, FloatJson::object()}};
    for (const auto& entry : values) {
        const std::string& key = entry.first;
        std::visit(
            [&doc, &key](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                const char* section = std::is_same_v<T, std::int32_t> ? kInts
                                      : std::is_same_v<T, float>      ? kFloats
                                                                      : kStrings;
                doc[section][key] = v;
            },
            entry.second);
    }
    return doc;
}

}  // namespace

Prefs Prefs::Open(std::filesystem::path path) {
    ENGINE_ASSERT(!path.empty(), "Prefs::Open needs a file path");
    Prefs prefs(std::move(path));
    prefs.Load();
    return prefs;
}

void Prefs::Load() {
    for (const auto& stale : detail::RemoveStaleTemporaryFiles(path_)) {
        log::Info("prefs", "removed {}, left by a save that did not finish", stale.string());
    }
    auto text = ReadRegularFile(path_, kMaxFileBytes);
    if (!text) {
        SetAside(text.Error());
        return;
    }
    if (!*text) return;
    // The strict parser reports where and what kind of fault, never the text it
    // read: that may be a value the owner would not want in a log. A section's
    // entry too large for a double is blanked (null, which no section takes) and
    // the text read again, so that it is one entry ignored.
    std::string content = std::move(**text);
    Entries huge;
    Json doc;
    for (;;) {
        doc = Json();
        FloatReader reader(doc, content, kMaxJsonDepth);
        if (Json::sax_parse(content, &reader, Json::input_format_t::json, true, false)) break;
        const auto& at = reader.Huge();
        if (!at || static_cast<int>(huge.size()) >= kMaxHugeNumbers || at->text.size() < 4 ||
            content.compare(at->start, at->text.size(), at->text) != 0) {
            SetAside(reader.Error().empty() ? std::string("not valid JSON") : reader.Error());
            return;
        }
        // Spaces keep every later position, which other messages give, where it was.
        content.replace(at->start, at->text.size(), "null" + std::string(at->text.size() - 4, ' '));
        huge.insert({at->section, at->key});
    }
    Values loaded;
    std::vector<std::string> ignored;
    if (auto problem = Decode(doc, huge, loaded, ignored)) {
        SetAside(*problem);
        return;
    }
    values_ = std::move(loaded);
    if (ignored.empty()) return;
    for (const std::string& what : ignored) log::Warning("prefs", "{}: ignored {}", path_.string(), what);
    // The next save leaves out what was ignored: the file as it was stays beside it.
    auto kept = detail::KeepAside(path_);
    if (kept) {
        setAside_ = *kept;
        log::Warning("prefs", "{}: read the rest; the file as it was is kept as {}", path_.string(),
                     setAside_.string());
    } else {
        mustSetAside_ = true;
        log::Warning("prefs", "{}: read the rest; could not keep the file as it was ({}), so saving will not replace it",
                     path_.string(), kept.Error());
    }
}

void Prefs::SetAside(std::string_view reason) {
    auto moved = detail::MoveAside(path_);
    if (moved) {
        setAside_ = *moved;
        log::Error("prefs", "cannot read {}: {}; moved it to {} and starting from defaults", path_.string(),
                   reason, setAside_.string());
        return;
    }
    mustSetAside_ = true;
    log::Error("prefs",
               "cannot read {}: {}; could not move it aside ({}), so starting from defaults and saving will "
               "not replace it",
               path_.string(), reason, moved.Error());
}

template <class T>
const T* Prefs::Find(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return nullptr;
    if (const T* v = std::get_if<T>(&it->second)) return v;
    // Asked for every frame, perhaps: said once per key.
    if (!misread_.contains(key)) {
        misread_.emplace(key);
        constexpr const char* kKinds[] = {"a whole number", "a number", "a string"};
        log::Warning("prefs", "{}: ignored {}: it holds {}, read as {}, so the default is used", path_.string(),
                     Quoted(std::string(key)), kKinds[it->second.index()], kKinds[Value(T{}).index()]);
    }
    return nullptr;
}

std::int32_t Prefs::GetInt(std::string_view key, std::int32_t fallback) const {
    const auto* v = Find<std::int32_t>(key);
    return v ? *v : fallback;
}

float Prefs::GetFloat(std::string_view key, float fallback) const {
    const auto* v = Find<float>(key);
    return v ? *v : fallback;
}

std::string Prefs::GetString(std::string_view key, std::string_view fallback) const {
    const auto* v = Find<std::string>(key);
    return v ? *v : std::string(fallback);
}

Result<void> Prefs::Refuse(std::string message) const {
    log::Error("prefs", "{}", message);
    return Fail(std::move(message));
}

Result<void> Prefs::Accepts(std::string_view key, const std::string* text) const {
    if (!IsValidUtf8(key)) {
        return Refuse(fmt::format("refused key {} for {}: keys must be valid UTF-8", Quoted(std::string(key)),
                                  path_.string()));
    }
    if (text && !IsValidUtf8(*text)) {
        return Refuse(fmt::format("refused the string for key {} in {}: values must be valid UTF-8",
                                  Quoted(std::string(key)), path_.string()));
    }
    return {};
}

Result<void> Prefs::SetInt(std::string_view key, std::int32_t value) {
    if (auto accepted = Accepts(key, nullptr); !accepted) return accepted;
    values_.insert_or_assign(std::string(key), value);
    return {};
}

Result<void> Prefs::SetFloat(std::string_view key, float value) {
    if (auto accepted = Accepts(key, nullptr); !accepted) return accepted;
    if (!std::isfinite(value)) {
        return Refuse(fmt::format("refused {} for key {} in {}: only finite floats can be stored", value,
                                  Quoted(std::string(key)), path_.string()));
    }
    values_.insert_or_assign(std::string(key), value);
    return {};
}

Result<void> Prefs::SetString(std::string_view key, std::string_view value) {
    std::string text(value);
    if (auto accepted = Accepts(key, &text); !accepted) return accepted;
    values_.insert_or_assign(std::string(key), std::move(text));
    return {};
}

bool Prefs::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void Prefs::DeleteKey(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
}

void Prefs::DeleteAll() {
    values_.clear();
}

Result<void> Prefs::Save() {
    ENGINE_ASSERT(!path_.empty(), "Save on a Prefs that was moved from");
    auto fail = [&](std::string reason) -> Result<void> {
        const std::string message = fmt::format("cannot save {}: {}", path_.string(), reason);
        log::Error("prefs", "{}", message);
        return Fail(message);
    };
    if (mustSetAside_) {
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(path_, ec))) {
            auto moved = detail::MoveAside(path_);
            if (!moved) {
                return fail(
                    fmt::format("it holds an unreadable store that cannot be moved aside ({})", moved.Error()));
            }
            setAside_ = *moved;
            log::Warning("prefs", "moved the unreadable {} to {} before saving", path_.string(),
                         setAside_.string());
        }
        mustSetAside_ = false;
    }

    std::string content;
    try {
        content = Encode(values_).dump(2) + "\n";
    } catch (const std::exception& e) {
        // Every key and string was checked on the way in; this is memory running out.
        return fail(e.what());
    }
    // A store Open would refuse is never written: the old file stays readable.
    if (content.size() > kMaxFileBytes) {
        return fail(fmt::format("the store would take {} bytes, more than the {} a store file may have",
                                content.size(), DescribeBytes(kMaxFileBytes)));
    }
    if (auto written = detail::WriteFileAtomically(path_, content); !written) return fail(written.Error());
    if (log::GetLevel() <= log::Level::Debug) {
        // What is now on disk, for whoever checks that nothing saved gets lost
        // (the numbers only: a string may be something its owner keeps to themselves).
        FloatJson numbers = Encode(values_);
        const std::size_t strings = numbers[kStrings].size();
        numbers.erase(kStrings);
        numbers.erase("version");
        log::Debug("prefs", "saved {} and {} strings: {}", path_.string(), strings, numbers.dump());
    }
    // In a browser the file is in memory until handed on: without this a reload
    // would lose the progress just saved.
    platform::FlushPersistentFiles();
    return {};
}

}  // namespace engine
