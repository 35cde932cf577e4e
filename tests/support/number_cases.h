// Table rows for tests of numbers written as text: a value and the text it must
// come out as, with or without the format it is written in.
#pragma once

#include <ostream>

namespace sinkhole::test {

template <class Number>
struct NumberText {
    Number value;
    const char* text;
};

template <class Number>
struct FormattedNumber {
    Number value;
    const char* format;
    const char* text;
};

// Failure messages name the row by its value (and format), not its bytes.
template <class Number>
void PrintTo(const NumberText<Number>& c, std::ostream* os) {
    *os << c.value;
}
template <class Number>
void PrintTo(const FormattedNumber<Number>& c, std::ostream* os) {
    *os << c.value << " with \"" << c.format << "\"";
}

}  // namespace sinkhole::test
