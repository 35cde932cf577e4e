/*
 * Checks how the desktop turns a machine id into a device id, how a random machine id is kept in a
 * file, and which device object is current. One machine id must give one device id, so tests
 * compare repeated calls and a fixed expected value. The kept id is read back from disk to prove
 * that what was returned is what was stored. The last tests go through a started engine or a
 * scoped object, since both change what DeviceInfo::Current() returns.
 */
#include <cstdlib>
#include <regex>

#include <gmock/gmock.h>

#include "engine/sdk/sdk.h"
#include "support/scratch.h"
#include "support/test_engine.h"

namespace {

using engine::DesktopDeviceInfo;

// regex_match must cover the entire string, so a lower-case digit or anything before or after the
// two groups fails.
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
    // Differs from the machine id above in its last digit only, so even the smallest change must
    // reach the result.
    EXPECT_NE(a, DesktopDeviceInfo::IdentifierFromMachineId("4c4c4544004e3510804bb7c04f4d3133"));
    EXPECT_TRUE(std::regex_match(a, kIdForm));
    // These are the first eight digits of the machine id in upper case, because the id is written
    // in upper case and a lower-case search would never match.
    EXPECT_EQ(a.find("4C4C4544"), std::string::npos);
}

TEST(DeviceInfoTest, TheIdIsTheKeyedBlake2bOfTheMachineId) {
    // Worked out with another BLAKE2b (Python's hashlib, digest size 16, the same key).
    EXPECT_EQ(DesktopDeviceInfo::IdentifierFromMachineId("4c4c4544004e3510804bb7c04f4d3132"),
              "F66BB955-F7FC362B918F9F8A");
}

// A browser has no machine id: a random one kept in its persistent folder stands in.
const std::regex kMachineIdForm("[0-9a-f]{32}");

TEST(KeptMachineIdTest, TheFirstRunMakesOneAndLaterRunsFindIt) {
    sinkhole::test::ScratchDir dir;
    // The "persistent" folder does not exist yet, so the call has to create it as well as the
    // file.
    const auto file = dir / "persistent" / "device-id";
    const std::string made = DesktopDeviceInfo::KeptRandomMachineId(file);
    EXPECT_TRUE(std::regex_match(made, kMachineIdForm)) << made;
    EXPECT_EQ(sinkhole::test::ReadText(file), made + "\n");
    EXPECT_EQ(DesktopDeviceInfo::KeptRandomMachineId(file), made);
    sinkhole::test::ScratchDir other;
    EXPECT_NE(DesktopDeviceInfo::KeptRandomMachineId(other / "device-id"), made) << "one per browser, not one for all";
}

TEST(KeptMachineIdTest, AMalformedFileIsReplacedByANewId) {
    sinkhole::test::ScratchDir dir;
    // In turn: empty, wrong characters, 31 digits instead of 32, and the right length in upper
    // case. Each is replaced rather than repaired.
    for (const char* bad : {"", "not an id", "0123456789abcdef0123456789abcde", "0123456789ABCDEF0123456789ABCDEF"}) {
        const auto file = dir.Write("device-id", bad);
        const std::string made = DesktopDeviceInfo::KeptRandomMachineId(file);
        EXPECT_TRUE(std::regex_match(made, kMachineIdForm)) << bad;
        EXPECT_EQ(sinkhole::test::ReadText(file), made + "\n") << bad;
    }
}

TEST(KeptMachineIdTest, AnUnwritableFolderStillGivesAnIdForThisRunAndSaysSo) {
    sinkhole::test::ScratchDir dir;
    // A plain file takes the folder's name, so nothing can be created beneath it. Unlike removed
    // permissions, this also stops a test run as root.
    const auto blocker = dir.Write("persistent", "a file where the folder should be");
    engine::log::Capture capture;
    const std::string made = DesktopDeviceInfo::KeptRandomMachineId(blocker / "device-id");
    EXPECT_TRUE(std::regex_match(made, kMachineIdForm)) << made;
    EXPECT_TRUE(capture.Contains("cannot keep the device id"));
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
        // Constructing it makes it current, and leaving the block hands that back to the desktop
        // object made before it.
        engine::FixedDeviceInfo fixed;
        fixed.uniqueIdentifier = "11111111-2222222222222222";
        EXPECT_EQ(engine::DeviceInfo::Current().UniqueIdentifier(), "11111111-2222222222222222");
    }
    EXPECT_EQ(&engine::DeviceInfo::Current(), &desktop);
}

}  // namespace
