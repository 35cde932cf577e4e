// Text helpers: shortening, named-placeholder formatting over an object's
// published members, cutting between two anchors, and emptying text between tags.
//
// Text is UTF-8. Truncate counts characters (code points), so it never cuts one in
// half; the other helpers work on bytes, which keeps their positions consistent.
//
// These helpers throw:
//   Truncate    std::out_of_range "Length cannot be less than zero." (negative
//               length on a non-empty text)
//   Substring   std::invalid_argument "from: Failed to find an instance of the first anchor"
//               std::invalid_argument "until: Failed to find an instance of the last anchor"
//   ToString    std::invalid_argument when a placeholder names a member whose value
//               cannot be written (below), and whatever NumberFormat throws for a
//               bad number format
#pragma once

#include <string>
#include <string_view>

#include "core/utilities/number_format.h"
#include "engine/base/base.h"

namespace VantorGame::Utilities::Extensions {

// How anchors are compared: byte for byte, or with ASCII letters folded.
enum class StringComparison { Ordinal, OrdinalIgnoreCase };

class StringExtensions {
public:
    // `value` when it has at most maxLength characters, else its first maxLength.
    static std::string Truncate(std::string_view value, int maxLength);

    // `aFormat` with each {Name} or {Name:format} replaced by the text of the
    // member Name of anObject's registered type: first a published const or
    // parameterless method that returns a value (a property), then a stored field.
    // A placeholder naming no member stays as written. The text of a value:
    //   int, float, double     NumberFormat with the placeholder's format and formatProvider
    //   bool                   "True" or "False"
    //   string                 itself
    //   enumeration            its name, or its number when no member has it; the
    //                          formats G and F give the same, D the number, X the
    //                          number in hexadecimal (two digits a byte)
    //   vector2/3/4            "(x, y, z)", each component with the format ("F2" without one)
    // A format on a bool or string, another format on an enumeration, a member
    // without a text form (a reference, a list, ...), or a property that returns
    // nothing readable throws std::invalid_argument naming the member.
    static std::string ToString(const engine::Object& anObject, std::string_view aFormat,
                                const NumberFormatInfo& formatProvider);

    // The text between the first `from` and the next `until` after it. An empty
    // `from` starts at the beginning, an empty `until` runs to the end.
    static std::string Substring(std::string_view text, std::string_view from, std::string_view until,
                                 StringComparison comparison);

    // Empties the text between each startTag..endTag pair, keeping the tags. Pairs
    // are matched from the right, so an end tag pairs with the nearest start tag
    // before it; a pair with a line break between its tags is left alone.
    static std::string RemoveBetween(std::string_view sourceString, std::string_view startTag,
                                     std::string_view endTag);
};

}  // namespace VantorGame::Utilities::Extensions
