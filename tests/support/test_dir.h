// A temporary-folder name for a TestEngine that no other test shares: ctest
// runs the cases of one program in parallel processes, and two of them in one
// folder would remove it under each other.
#pragma once

#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace sdk_test {

inline std::string TestDir(const std::string& prefix) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix;
    if (info) name += std::string("-") + info->test_suite_name() + "-" + info->name();
    return name + "-" + std::to_string(getpid());
}

}  // namespace sdk_test
