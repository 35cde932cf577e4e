// What the desktop can tell about itself.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>

#ifndef __EMSCRIPTEN__
#include <EGL/egl.h>
#endif
#include <GL/glcorearb.h>
#include <SDL.h>
#include <sodium.h>

#include "engine/base/platform.h"
#include "engine/sdk/device.h"
#include "engine/sdk/settings.h"

namespace engine {

// Answers what the machine is by trying sources in turn and falling back when one comes back
// empty. Files are read through FirstLine and Trim, so a missing file and a blank one look the
// same to the callers. The unique id and the model are worked out once and kept in id_ and model_;
// the host name and graphics memory are asked for afresh on each call. Graphics memory depends on
// the calling thread, because the GL query needs a context current there.
const char* DeviceTypeName(DeviceType type) {
    switch (type) {
        case DeviceType::Unknown:
            return "Unknown";
        case DeviceType::Handheld:
            return "Handheld";
        case DeviceType::Console:
            return "Console";
        case DeviceType::Desktop:
            return "Desktop";
    }
    return "Unknown";
}

namespace {

// Cuts every byte up to and including the space from both ends, so tabs, line ends and NULs go
// too. Taking the byte as unsigned keeps UTF-8 bytes above 127, which a signed char would make
// negative.
std::string Trim(std::string s) {
    const auto notSpace = [](unsigned char c) { return c > ' '; };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    // base() of the reverse match points just past the last kept character, so "ab \n" is cut from
    // index 2. A blank string is already empty here and stays so.
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    // Device-tree strings end in a NUL.
    s.erase(std::remove(s.begin(), s.end(), '\0'), s.end());
    return s;
}

std::string FirstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    if (in) std::getline(in, line);
    return Trim(line);
}

std::string HostName() {
    char buffer[HOST_NAME_MAX + 1] = {};
    // The last byte is never handed over and stays zero, so a name cut to fit still ends in a NUL.
    if (gethostname(buffer, sizeof buffer - 1) != 0) return {};
    return buffer;
}

// Dedicated video memory through GL_NVX_gpu_memory_info, asked of the context
// render made current on this thread; 0 when there is none or it does not say.
int MemoryFromGl() {
    using GetProc = void* (*)(const char*);
    GetProc getProc = nullptr;
#ifndef __EMSCRIPTEN__  // a browser has no offscreen context: only SDL's, on the page's canvas
    // EGL is asked first because a context made directly through EGL is not one SDL knows about.
    if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
        getProc = [](const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); };
    } else
#endif
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GL_GetCurrentContext()) {
        getProc = [](const char* name) { return SDL_GL_GetProcAddress(name); };
    }
    if (!getProc) return 0;
    auto getIntegerv = reinterpret_cast<PFNGLGETINTEGERVPROC>(getProc("glGetIntegerv"));
    auto getStringi = reinterpret_cast<PFNGLGETSTRINGIPROC>(getProc("glGetStringi"));
    auto getError = reinterpret_cast<PFNGLGETERRORPROC>(getProc("glGetError"));
    if (!getIntegerv || !getStringi || !getError) return 0;
    GLint extensions = 0;
    // If the query fails, the count stays 0, the loop is skipped and the extension counts as
    // absent.
    getIntegerv(GL_NUM_EXTENSIONS, &extensions);
    bool nvx = false;
    for (GLint i = 0; i < extensions && !nvx; ++i) {
        const auto* name = reinterpret_cast<const char*>(getStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        nvx = name && std::string_view(name) == "GL_NVX_gpu_memory_info";
    }
    // GL keeps errors until they are read. Draining older ones makes the check after the memory
    // query speak for that query alone.
    while (getError() != GL_NO_ERROR) {
    }
    if (!nvx) return 0;
    constexpr GLenum kDedicatedKb = 0x9047;  // GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX
    GLint kb = 0;
    getIntegerv(kDedicatedKb, &kb);
    // The driver answers in KB: 8388608 becomes 8192 MB.
    return getError() == GL_NO_ERROR ? kb / 1024 : 0;
}

// The largest video memory the kernel's DRM drivers report (amdgpu and others).
int MemoryFromDrm() {
    std::error_code ec;
    long long best = 0;
    // With the error code passed, a missing directory gives an empty range instead of an
    // exception, and the result is 0.
    for (const auto& card : std::filesystem::directory_iterator("/sys/class/drm", ec)) {
        const std::string total = FirstLine(card.path() / "device" / "mem_info_vram_total");
        if (total.empty()) continue;
        try {
            // stoll throws on text that is no number or is out of range; such a card is skipped
            // and the others still count.
            best = std::max(best, std::stoll(total));
        } catch (const std::exception&) {
        }
    }
    return static_cast<int>(best / (1024 * 1024));
}

}  // namespace

std::string DesktopDeviceInfo::IdentifierFromMachineId(std::string_view machineId) {
    // Keyed (salted) BLAKE2b, so the id tells nothing about the machine id that
    // other programs see. Hashing needs no random source, so a failed start-up
    // of the library (it only seeds one) does not stop it.
    static const bool started = sodium_init() >= 0;
    (void)started;
    static constexpr std::string_view kKey = "sinkhole device identifier";
    // The key is 26 characters long. Changing its text changes the id of every machine.
    static_assert(kKey.size() >= crypto_generichash_KEYBYTES_MIN && kKey.size() <= crypto_generichash_KEYBYTES_MAX);
    unsigned char digest[crypto_generichash_BYTES_MIN];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(machineId.data()),
                       machineId.size(), reinterpret_cast<const unsigned char*>(kKey.data()), kKey.size());
    // 4 bytes, '-', 8 bytes: the identifier's 8 + 16 upper-case hexadecimal digits.
    std::string id;
    // Only the first 12 digest bytes are used. The dash goes in before the fifth, giving 8 digits,
    // the dash and 16 digits: 25 characters.
    for (size_t i = 0; i < 12; ++i) {
        if (i == 4) id += '-';
        id += fmt::format("{:02X}", digest[i]);
    }
    return id;
}

std::string DesktopDeviceInfo::KeptRandomMachineId(const std::filesystem::path& file) {
    const std::string kept = FirstLine(file);
    // Only the exact form written below is accepted. An empty, shortened or upper-case line counts
    // as no id and is replaced.
    const bool wellFormed = kept.size() == 32 && std::all_of(kept.begin(), kept.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
    if (wellFormed) return kept;
    if (sodium_init() < 0) log::Warning("sdk", "device: libsodium could not start; the random id may repeat");
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    std::string id;
    for (const unsigned char b : bytes) id += fmt::format("{:02x}", b);
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::trunc);
    out << id << '\n';
    // Closing flushes the buffered text, so a failed write shows in the stream state tested next.
    // A folder that could not be created ends up there too, as the file then fails to open.
    out.close();
    if (!out) {
        log::Warning("sdk", "device: cannot keep the device id in {}: it holds for this run only", file.string());
    }
    return id;
}

std::string DesktopDeviceInfo::UniqueIdentifier() const {
    if (id_) return *id_;
    std::string fromSettings = PlatformSettings::Current().deviceUniqueId;
    // An id from the settings is returned as it stands, without hashing. Once id_ is filled, later
    // changes to the settings have no effect on this object.
    if (!fromSettings.empty()) return *(id_ = std::move(fromSettings));
    if constexpr (platform::kWeb) {
        const std::filesystem::path file = platform::PersistentFolder() / "device-id";
        // Read before the id is fetched, to tell a kept id from a new one: only a new one, or one
        // replacing a malformed line, needs the flush.
        const std::string before = FirstLine(file);
        std::string source = KeptRandomMachineId(file);
        if (source != before) platform::FlushPersistentFiles();  // made at this visit
        return *(id_ = IdentifierFromMachineId(source));
    }
    std::string source = FirstLine("/etc/machine-id");
    if (source.empty()) source = FirstLine("/var/lib/dbus/machine-id");
    if (source.empty()) {
        source = HostName();
        log::Warning("sdk", "device: no machine id on this system; the device id comes from the host name");
    }
    return *(id_ = IdentifierFromMachineId(source));
}

std::string DesktopDeviceInfo::Model() const {
    if (model_) return *model_;
    std::string vendor = FirstLine("/sys/class/dmi/id/sys_vendor");
    std::string product = FirstLine("/sys/class/dmi/id/product_name");
    std::string model;
    if (!product.empty()) {
        // The vendor is left out when the product already begins with it: "Acme" and "Acme Book"
        // give "Acme Book", and so do "Acme" and "Book".
        model = vendor.empty() || product.rfind(vendor, 0) == 0 ? product : vendor + " " + product;
    } else {
        model = FirstLine("/proc/device-tree/model");
    }
    if (model.empty()) model = "Desktop computer";
    return *(model_ = model);
}

std::string DesktopDeviceInfo::Name() const {
    const std::string host = HostName();
    return host.empty() ? "desktop" : host;
}

int DesktopDeviceInfo::GraphicsMemoryMB() const {
    if (const int gl = MemoryFromGl(); gl > 0) return gl;
    return MemoryFromDrm();
}

}  // namespace engine
