// A name for the running test that no other test shares, for its temporary data
// folder: ctest runs tests in parallel processes, so fixed folder names collide.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace core_tests {

inline std::string CurrentTestName() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("core-") + info->test_suite_name() + "-" + info->name();
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
}

}  // namespace core_tests
