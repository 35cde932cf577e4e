// Images, PNG files and textures loaded from the data folder.
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

#include "engine/render/render.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace engine {

Rect Rect::Intersect(const Rect& other) const {
    const Vector2 lo = glm::max(min, other.min);
    const Vector2 hi = glm::min(Max(), other.Max());
    return {lo, glm::max(hi - lo, Vector2(0, 0))};
}

Colour Bitmap::Pixel(int x, int y) const {
    ENGINE_ASSERT(x >= 0 && y >= 0 && x < width && y < height, "pixel outside the image");
    const std::uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return Colour(p[0], p[1], p[2], p[3]) / 255.0f;
}

Result<void> Bitmap::WritePng(const std::filesystem::path& file) const {
    if (width <= 0 || height <= 0) return Fail(fmt::format("cannot write {}: the image is empty", file.string()));
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4))
        return Fail(fmt::format("cannot write {}: the file cannot be created", file.string()));
    return {};
}

Result<Bitmap> Bitmap::ReadPng(const std::filesystem::path& file) {
    Bitmap out;
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!pixels) return Fail(fmt::format("cannot read {}: {}", file.string(), stbi_failure_reason()));
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return out;
}

namespace {
std::uint64_t g_textureVersions = 0;
}

Texture::Texture(Bitmap image) : image_(std::move(image)), version_(++g_textureVersions) {}

void Texture::SetPixels(Bitmap image) {
    image_ = std::move(image);
    version_ = ++g_textureVersions;
}

const Texture* Texture::Load(std::string_view path) {
    // Textures are few and small; they live as long as the process.
    static std::map<std::filesystem::path, std::unique_ptr<Texture>> cache;
    const auto file = Font::DataDir() / std::filesystem::path(path);
    if (auto it = cache.find(file); it != cache.end()) return it->second.get();
    Result<Bitmap> image = Bitmap::ReadPng(file);
    if (!image) {
        log::Error("render", "{}", image.Error());
        return nullptr;
    }
    auto& slot = cache[file];
    slot = std::make_unique<Texture>(std::move(image).Value());
    return slot.get();
}

}  // namespace engine
