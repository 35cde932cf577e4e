// sdk device: what the device tells about itself (unique id, model, type, name,
// graphics memory), reachable as DeviceInfo::Current(); DesktopDeviceInfo reads
// this machine, FixedDeviceInfo answers what a test sets.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/base.h"

namespace engine {

enum class DeviceType { Unknown, Handheld, Console, Desktop };
const char* DeviceTypeName(DeviceType type);  // "Unknown", "Handheld", "Console", "Desktop"

class DeviceInfo : public Installed<DeviceInfo> {
public:
    virtual ~DeviceInfo() = default;
    // Stable for this machine: 8 upper-case hex digits, '-', 16 more.
    virtual std::string UniqueIdentifier() const = 0;
    virtual std::string Model() const = 0;
    virtual DeviceType Type() const = 0;
    virtual std::string Name() const = 0;
    // Graphics memory in MB; 0 when it cannot be told.
    virtual int GraphicsMemoryMB() const = 0;

protected:
    DeviceInfo() = default;
};

// This machine. The unique id is PlatformSettings.deviceUniqueId when set,
// else a keyed BLAKE2b hash (libsodium's generic hash) of /etc/machine-id (or
// /var/lib/dbus/machine-id, else the host name), so the raw machine id never
// leaves the process. A browser has none of those (and one host name for all):
// there the hashed id is a random one kept in the persistent folder. The model comes
// from the firmware tables (/sys/class/dmi/id) or the device tree, the name is
// the host name, and graphics memory from the GL context that render opened
// (GL_NVX_gpu_memory_info) or the kernel's DRM driver; 0 on drivers that tell
// neither (Mesa's software renderer, for one).
class DesktopDeviceInfo : public DeviceInfo {
public:
    std::string UniqueIdentifier() const override;
    std::string Model() const override;
    DeviceType Type() const override { return DeviceType::Desktop; }
    std::string Name() const override;
    int GraphicsMemoryMB() const override;

    // The id derived from a machine id (exposed for tests of its form).
    static std::string IdentifierFromMachineId(std::string_view machineId);
    // A machine id for a machine without one (a browser): 32 random hex digits
    // kept in `file`, made (and written, with the folder) when the file holds
    // none; a file that cannot be written leaves the id good for this process only.
    static std::string KeptRandomMachineId(const std::filesystem::path& file);

private:
    mutable std::optional<std::string> id_, model_;
};

class FixedDeviceInfo : public DeviceInfo {
public:
    std::string uniqueIdentifier = "00000000-0000000000000000";
    std::string model = "Test Device";
    DeviceType type = DeviceType::Handheld;
    std::string name = "test";
    int graphicsMemoryMB = 1024;

    std::string UniqueIdentifier() const override { return uniqueIdentifier; }
    std::string Model() const override { return model; }
    DeviceType Type() const override { return type; }
    std::string Name() const override { return name; }
    int GraphicsMemoryMB() const override { return graphicsMemoryMB; }
};

}  // namespace engine
