// Strict JSON reading for files that come from outside the program: data files,
// the project file, the preference store. Not included by base.h (it brings in
// nlohmann-json); include it where JSON text is parsed.
//
// Compared with nlohmann's own parse, ParseJsonText also refuses, as one message
// instead of an exception:
//   * a key that appears twice in one object (nlohmann keeps the last silently),
//     naming the key and the JSON pointer of its object;
//   * a number beyond the range of the document's floating-point type (1e400),
//     which nlohmann reports as an out-of-range exception, not a parse error;
//   * lists and objects nested deeper than a limit, so that nothing that walks
//     the document recursively afterwards can run out of stack.
// Syntax errors give their line, column and kind, never the text that was read:
// the text may be something its owner would not want in a log, or bytes that are
// not UTF-8.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/base/result.h"

namespace engine {

// Lists and objects nested deeper than this are refused.
inline constexpr int kMaxJsonDepth = 256;

// A key as one segment of a JSON pointer ("a/b" becomes "a~1b").
inline std::string EscapeJsonPointer(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

namespace json_text_detail {

// Line (from 1) and column of the last byte read when `position` bytes had been
// read, counted as nlohmann counts them (a newline just read gives column 0).
inline std::pair<std::size_t, std::size_t> LineAndColumn(std::string_view text, std::size_t position) {
    std::size_t line = 1, lineStart = 0;
    // The end of the input counts as one byte read.
    for (std::size_t i = 0; i < std::min(position, text.size()); ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return {line, position - lineStart};
}

// nlohmann's message without its id, its position and the text it last read
// ("syntax error while parsing object key - unexpected end of input").
inline std::string KindOfSyntaxError(std::string_view what) {
    if (const auto at = what.find("syntax error"); at != std::string_view::npos) what.remove_prefix(at);
    if (const auto cut = what.find("; last read: "); cut != std::string_view::npos) what = what.substr(0, cut);
    std::string out;
    // The remainder is nlohmann's own fixed wording; keep it printable regardless.
    for (char c : what) out += (c >= ' ' && c < 127) ? c : '?';
    return out;
}

// nlohmann's DOM builder with the checks above.
template <class J>
class StrictBuilder {
public:
    using Int = typename J::number_integer_t;
    using Unsigned = typename J::number_unsigned_t;
    using Float = typename J::number_float_t;
    using String = typename J::string_t;
    using Binary = typename J::binary_t;

    StrictBuilder(J& root, std::string_view text, int maxDepth) : root_(root), text_(text), maxDepth_(maxDepth) {}

    bool null() { return Add(J(nullptr)) != nullptr; }
    bool boolean(bool v) { return Add(J(v)) != nullptr; }
    bool number_integer(Int v) { return Add(J(v)) != nullptr; }
    bool number_unsigned(Unsigned v) { return Add(J(v)) != nullptr; }
    bool number_float(Float v, const String&) { return Add(J(v)) != nullptr; }
    bool string(String& v) { return Add(J(std::move(v))) != nullptr; }
    bool binary(Binary&) { return Refuse("binary values are not JSON"); }
    bool start_object(std::size_t) { return Open(J::object()); }
    bool start_array(std::size_t) { return Open(J::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(String& k) {
        if (open_.back()->contains(k)) {
            const std::string shown = J(k).dump(-1, ' ', false, J::error_handler_t::replace);
            return Refuse(fmt::format("{}: the key {} appears twice", Pointer(false), shown));
        }
        key_ = std::move(k);
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const typename J::exception& e) {
        const auto [line, column] = LineAndColumn(text_, position);
        // 406: a number that overflows the floating-point type.
        if (e.id == 406) {
            return Refuse(fmt::format("{}: a number beyond the range of ±{:g} (line {}, column {})", Pointer(true),
                                      std::numeric_limits<Float>::max(), line, column));
        }
        return Refuse(fmt::format("not valid JSON: line {}, column {}: {}", line, column, KindOfSyntaxError(e.what())));
    }

    const std::string& Error() const { return error_; }

private:
    bool Refuse(std::string message) {
        if (error_.empty()) error_ = std::move(message);
        return false;
    }

    // The JSON pointer of the open container, or of the value about to be added to it.
    std::string Pointer(bool next) const {
        std::string out;
        for (std::size_t i = 1; i < segments_.size(); ++i) out += "/" + EscapeJsonPointer(segments_[i]);
        if (next && !open_.empty()) {
            out += "/" + (open_.back()->is_array() ? std::to_string(open_.back()->size()) : EscapeJsonPointer(key_));
        }
        return out.empty() ? "/" : out;
    }

    J* Add(J value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        J& top = *open_.back();
        if (top.is_array()) {
            top.push_back(std::move(value));
            return &top.back();
        }
        J& slot = top[key_];
        slot = std::move(value);
        return &slot;
    }

    bool Open(J container) {
        if (static_cast<int>(open_.size()) >= maxDepth_) {
            return Refuse(fmt::format("lists and objects nested deeper than {} levels", maxDepth_));
        }
        std::string segment;
        if (!open_.empty()) segment = open_.back()->is_array() ? std::to_string(open_.back()->size()) : key_;
        // Children are filled before the next sibling is added, so this stays valid.
        open_.push_back(Add(std::move(container)));
        segments_.push_back(std::move(segment));
        return true;
    }

    bool Close() {
        open_.pop_back();
        segments_.pop_back();
        return true;
    }

    J& root_;
    std::string_view text_;
    int maxDepth_;
    std::vector<J*> open_;
    std::vector<std::string> segments_;
    String key_;
    std::string error_;
};

}  // namespace json_text_detail

// Parses `text` as one JSON document of type J (nlohmann::json, or a basic_json
// with other number types), with the checks above. Builder may be a class derived
// from json_text_detail::StrictBuilder<J> that reads some values its own way.
template <class J, class Builder = json_text_detail::StrictBuilder<J>>
Result<J> ParseJsonText(std::string_view text, int maxDepth = kMaxJsonDepth) {
    J root;
    Builder builder(root, text, maxDepth);
    const bool ok = J::sax_parse(text, &builder, J::input_format_t::json, true, false);
    if (!ok) {
        if (builder.Error().empty()) return Fail("not valid JSON");
        return Fail(builder.Error());
    }
    return root;
}

}  // namespace engine
