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

// Rectangles that do not meet give a size of zero, not a negative one. Along one axis, 0 to 10
// against 20 to 25 gives lo 20 and hi 10; the difference of -10 is raised to 0.
Rect Rect::Intersect(const Rect& other) const {
    const Vector2 lo = glm::max(min, other.min);
    const Vector2 hi = glm::min(Max(), other.Max());
    return {lo, glm::max(hi - lo, Vector2(0, 0))};
}

Colour Bitmap::Pixel(int x, int y) const {
    ENGINE_ASSERT(x >= 0 && y >= 0 && x < width && y < height, "pixel outside the image");
    // Rows follow each other without padding, four bytes a pixel: in an image 10 wide, pixel (3,
    // 2) starts at byte (2 * 10 + 3) * 4 = 92. The cast comes first so that the product is not
    // computed in int.
    const std::uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return Colour(p[0], p[1], p[2], p[3]) / 255.0f;
}

Result<void> Bitmap::WritePng(const std::filesystem::path& file) const {
    if (width <= 0 || height <= 0) return Fail(fmt::format("cannot write {}: the image is empty", file.string()));
    std::error_code ec;
    // An error here is not reported by itself; if the folder is really missing, the write below
    // fails and reports it.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4))
        return Fail(fmt::format("cannot write {}: the file cannot be created", file.string()));
    return {};
}

// Each failure comes back as a message naming the file. The read has three outcomes: an error, no
// file, or the bytes.
Result<Bitmap> Bitmap::ReadPng(const std::filesystem::path& file) {
    const auto refuse = [&](const std::string& why) { return Fail(fmt::format("cannot read {}: {}", file.string(), why)); };
    auto read = ReadRegularFile(file, Texture::kMaxFileBytes);
    if (!read) return refuse(read.Error());
    if (!*read) return refuse("no such file");
    const std::string& bytes = **read;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    // stb_image's own reasons can be as terse as one letter.
    const auto undecodable = [&] { return refuse(fmt::format("not a PNG image that can be decoded ({})", stbi_failure_reason())); };
    Bitmap out;
    int w = 0, h = 0, channels = 0;
    // The size first: a small file can promise an image too large to hold.
    if (!stbi_info_from_memory(data, size, &w, &h, &channels)) return undecodable();
    if (w > Texture::kMaxSide || h > Texture::kMaxSide)
        return refuse(fmt::format("{}x{} pixels, more than {} along a side", w, h, Texture::kMaxSide));
    // The last argument asks for four channels whatever the file holds, so a grey or RGB image
    // also arrives as RGBA, as the size of the copy below assumes.
    stbi_uc* pixels = stbi_load_from_memory(data, size, &w, &h, &channels, 4);
    if (!pixels) return undecodable();
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return out;
}

namespace {
// One counter for all textures, so no two versions are equal. A copy cached by a texture's address
// can then tell a new texture at a reused address from the old one. The first version is 1, so an
// entry still at 0 matches none.
std::uint64_t g_textureVersions = 0;
}

Texture::Texture(Bitmap image) : image_(std::move(image)), version_(++g_textureVersions) {}

// The new version marks copies made from the old pixels as out of date.
void Texture::SetPixels(Bitmap image) {
    image_ = std::move(image);
    version_ = ++g_textureVersions;
}

// The path is checked before the cache or the disk is touched. The pointer returned stays valid
// because entries are never erased and each texture is held by its own unique_ptr.
Result<const Texture*> Texture::Load(std::string_view path) {
    if (auto checked = Assets::CheckDataPath(path); !checked) return Fail(checked.Error());
    // Textures are few and small; they live as long as the process, and so does
    // a failure, so that it is reported once.
    static std::map<std::filesystem::path, Result<std::unique_ptr<Texture>>> cache;
    // The key includes the data folder, so the same relative path under another folder is a
    // separate entry.
    const auto file = Font::DataDir() / std::filesystem::path(path);
    auto it = cache.find(file);
    if (it == cache.end()) {
        Result<Bitmap> image = Bitmap::ReadPng(file);
        if (image) {
            it = cache.emplace(file, std::make_unique<Texture>(std::move(image).Value())).first;
        } else {
            it = cache.emplace(file, Fail(image.Error())).first;
        }
    }
    if (!it->second) return Fail(it->second.Error());
    return static_cast<const Texture*>(it->second->get());
}

}  // namespace engine

namespace engine::reflect {

// An empty path is valid and means no texture. The result is built in a local and assigned last,
// so `v` never holds a new path beside an old texture.
void FieldCodec<TextureRef>::Read(const Json& j, TextureRef& v, ReadContext& ctx) {
    if (!j.is_string()) ctx.Expected("the path of a PNG under the data folder", j);
    TextureRef out;
    out.path = j.get<std::string>();
    if (!out.path.empty()) {
        auto texture = Texture::Load(out.path);
        if (!texture) ctx.Fail(texture.Error());
        out.texture = *texture;
    }
    v = out;
}

}  // namespace engine::reflect
