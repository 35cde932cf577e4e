#include <cstdlib>
#include <regex>

#include <gmock/gmock.h>

#include "engine/sdk/sdk.h"
#include "support/test_engine.h"

namespace {

using engine::DesktopDeviceInfo;

const std::regex kIdForm("[0-9A-F]{8}-[0-9A-F]{16}");

TEST(DeviceInfoTest, TheIdIsStableAndHasTheDeveloperListsForm) {
    DesktopDeviceInfo device;
    const std::string id = device.UniqueIdentifier();
    EXPECT_TRUE(std::regex_match(id, kIdForm)) << id;
    EXPECT_EQ(id, DesktopDeviceInfo().UniqueIdentifier());
}

TEST(DeviceInfoTest, TheIdDependsOnTheMachineIdWithoutShowingIt) {
    const std::string machine = "4c4c4544004e3510804bb7c04f4d3132";
    const std::string a = DesktopDeviceInfo::IdentifierFromMachineId(machine);
    EXPECT_EQ(a, DesktopDeviceInfo::IdentifierFromMachineId(machine));
    EXPECT_NE(a, DesktopDeviceInfo::IdentifierFromMachineId("4c4c4544004e3510804bb7c04f4d3133"));
    EXPECT_TRUE(std::regex_match(a, kIdForm));
    EXPECT_EQ(a.find("4C4C4544"), std::string::npos);
}

TEST(DeviceInfoTest, TheIdIsTheKeyedBlake2bOfTheMachineId) {
    // Worked out with another BLAKE2b (Python's hashlib, digest size 16, the same key).
    EXPECT_EQ(DesktopDeviceInfo::IdentifierFromMachineId("4c4c4544004e3510804bb7c04f4d3132"),
              "F66BB955-F7FC362B918F9F8A");
}

TEST(DeviceInfoTest, ASettingGivesTheId) {
    sinkhole::test::TestEngine env("DeviceId");
    env.Write("PlatformSettings",
              R"({"type": "PlatformSettings", "deviceUniqueId": "0A1B2C3D-0123456789ABCDEF"})");
    auto& e = env.Start();
    EXPECT_EQ(e.GetPlatform().Device().UniqueIdentifier(), "0A1B2C3D-0123456789ABCDEF");
    EXPECT_EQ(&engine::DeviceInfo::Current(), &e.GetPlatform().Device());
}

TEST(DeviceInfoTest, TheDesktopDescribesItself) {
    DesktopDeviceInfo device;
    EXPECT_EQ(device.Type(), engine::DeviceType::Desktop);
    EXPECT_STREQ(engine::DeviceTypeName(device.Type()), "Desktop");
    EXPECT_FALSE(device.Model().empty());
    EXPECT_FALSE(device.Name().empty());
    EXPECT_GE(device.GraphicsMemoryMB(), 0) << "0 when the driver does not say";
}

TEST(DeviceInfoTest, AFixedDeviceStandsInForTests) {
    DesktopDeviceInfo desktop;
    {
        engine::FixedDeviceInfo fixed;
        fixed.uniqueIdentifier = "11111111-2222222222222222";
        EXPECT_EQ(engine::DeviceInfo::Current().UniqueIdentifier(), "11111111-2222222222222222");
    }
    EXPECT_EQ(&engine::DeviceInfo::Current(), &desktop);
}

}  // namespace
