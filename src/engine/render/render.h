// render: what the player sees, and the surface it is drawn on.
//
// - 2D drawing (the UI's drawing API): Canvas2D is a list of screen-space quads
//   (plain, textured, rounded, circular, with horizontal / vertical / radial
//   fill) and text runs, recorded on the CPU and drawn over the 3D scene by
//   Graphics. Fonts measure text without any GPU, so layout works headless.
// - 3D components, registered with the reflection registry so data files can
//   author them: Camera, MeshRenderer (over a Mesh, with a Material),
//   DirectionalLight, WorldText and ParticleSystem. Mesh and Material are
//   assets; primitive meshes (cube, plane grid, cylinder, sphere) are built in.
// - Graphics: the service that owns the GL context (an SDL window, or an
//   offscreen EGL context when there is no display), draws each frame into a
//   framebuffer object, shows it in the window, and writes PNG screenshots.
//   The drawing code takes only a current context and a table of GL entry
//   points, so the window and the offscreen target share all of it. Overlays
//   record 2D drawing after the scene; raw-GL overlays (Graphics::AddGlOverlay,
//   with the table of render/gl.h) draw over that for libraries with a GL
//   renderer of their own.
//
// Ownership: meshes and materials loaded from data belong to Assets; a
// renderer's own copies (MeshRenderer::OwnMesh, MeshRenderer::MaterialInstance)
// belong to the renderer. GPU copies of meshes, textures and fonts live in
// Graphics and follow the CPU objects (a destroyed mesh's buffers are freed
// within a second). Components never touch GL, so they can be created,
// destroyed and simulated with no context at all.
//
// Conventions: world space as in base.h (left-handed, +x right, +y up, +z
// forward; a camera with identity rotation looks along +z). Screen and canvas
// space: pixels of the render target, origin at the BOTTOM-LEFT corner, +y up.
// Colours are straight (not premultiplied) r, g, b, a in 0..1.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/base/base.h"
#include "engine/reflect/reflect.h"
#include "engine/scene/scene.h"

union SDL_Event;

namespace engine {

using Colour = Vector4;

// An axis-aligned rectangle: `min` is its bottom-left corner.
struct Rect {
    Vector2 min{0, 0};
    Vector2 size{0, 0};

    Vector2 Max() const { return min + size; }
    Vector2 Centre() const { return min + size * 0.5f; }
    bool Contains(Vector2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y;
    }
    // The overlap of two rectangles (size 0 when they do not overlap).
    Rect Intersect(const Rect& other) const;
};

// ===========================================================================
// Images and fonts (CPU side; Graphics uploads them on first use)

// An RGBA image, 8 bits a channel, straight alpha, rows from the top down.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    // The pixel at column x, row y counted from the TOP.
    Colour Pixel(int x, int y) const;
    // Fails when the image is empty or the file cannot be written.
    Result<void> WritePng(const std::filesystem::path& file) const;
    // Fails when the file is missing, not a regular file, larger than
    // Texture::kMaxFileBytes, not a PNG, or wider or taller than
    // Texture::kMaxSide pixels.
    static Result<Bitmap> ReadPng(const std::filesystem::path& file);
};

// An image for textured quads. Loaded once per path and kept for the process.
class Texture {
public:
    explicit Texture(Bitmap image);
    const Bitmap& Pixels() const { return image_; }
    int Width() const { return image_.width; }
    int Height() const { return image_.height; }
    // Changes when the pixels change, so the GPU copy follows. Unique in the
    // process, so a texture made where a destroyed one lived is not mistaken for it.
    std::uint64_t Version() const { return version_; }
    void SetPixels(Bitmap image);

    // `path` is under the data folder ("Textures/Icon.png"); loaded once, and a
    // failure is remembered too. Fails as Bitmap::ReadPng does, or when the path
    // leads out of the data folder.
    static Result<const Texture*> Load(std::string_view path);

    // Limits on image files: bytes of the file, and pixels along either side
    // (what a GL 3.3 / GLES 3.0 texture is sure to take).
    static constexpr std::size_t kMaxFileBytes = 32 * 1024 * 1024;
    static constexpr int kMaxSide = 4096;

private:
    Bitmap image_;
    std::uint64_t version_;
};

enum class HAlign { Left, Centre, Right };
enum class VAlign { Top, Middle, Bottom };

// One glyph of laid-out text, in pixels relative to the text's origin (the left
// end of the first line's baseline), +y up.
struct GlyphQuad {
    Rect rect;
    Rect uv;  // in the font's atlas; uv.min is the bottom-left corner
};

// A TrueType or OpenType font with a signed-distance glyph atlas, so one atlas
// serves every size. Measuring needs no GPU. Files are read by FreeType, which
// checks every table and glyph it reads against the file's length: a font cut
// short or full of garbage is refused at load, never read out of bounds.
class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // `path` is under the data folder ("fonts/DejaVuSans.ttf"); loaded once, and
    // a failure is remembered too. Fails, naming the file and what is wrong, when
    // the path leads out of the data folder, the file is missing, not a regular
    // file or larger than kMaxFileBytes, or FreeType cannot read it as a font with
    // outlines, or any glyph of the atlas (or one is more than 4 em across).
    static Result<const Font*> Load(std::string_view path);
    // The shipped font, kDefaultPath under the data folder. Every text without a
    // font of its own uses it, so the Engine refuses to start without it.
    static constexpr std::string_view kDefaultPath = "fonts/DejaVuSans.ttf";
    static Result<const Font*> LoadDefault() { return Load(kDefaultPath); }
    // The shipped font, or where it cannot be loaded (its error logged once), a
    // blank stand-in whose characters are half an em wide and draw nothing.
    static const Font& Default();
    static constexpr std::size_t kMaxFileBytes = 32 * 1024 * 1024;
    // A font from the bytes of a font file, checked as Load checks a file (no
    // size limit, nothing cached). `name` is what messages and Path() call it.
    static Result<std::unique_ptr<Font>> FromBytes(std::string bytes, std::string_view name);
    // The data folder fonts and textures are read from: the current Assets', or
    // $SINKHOLE_DATA when no Assets exists.
    static std::filesystem::path DataDir();

    // `size` is the em size in pixels (a 32-pixel font has capitals ~23 px tall).
    float Ascent(float size) const;   // above the baseline, > 0
    float Descent(float size) const;  // below the baseline, > 0
    // Distance between the baselines of two lines.
    float LineHeight(float size) const;
    // Width of one line of UTF-8 text (newlines are not special here).
    float Measure(std::string_view utf8, float size) const;
    // Splits text into lines at newlines and, when wrapWidth > 0, at spaces so
    // that each line fits in wrapWidth (a word longer than that gets a line of
    // its own and overflows).
    std::vector<std::string> BreakLines(std::string_view utf8, float size, float wrapWidth = 0) const;
    // Glyph quads of one line, starting at x = 0 on the baseline. The first call
    // (or Atlas()) bakes the atlas, once per font and process: about 0.6 s of
    // CPU, shared out among up to four threads.
    std::vector<GlyphQuad> Layout(std::string_view utf8, float size) const;

    // The atlas: a single-channel distance field, 128 on the glyph outline,
    // rising inwards. Its `rgba` holds ONE byte per texel.
    const Bitmap& Atlas() const;
    // How far outside a glyph's outline the atlas's field reaches (to 0), in ems.
    static float FieldReachEms();
    // Where baked distance fields are kept between runs, a file per font (empty,
    // the default: nowhere, every process bakes its own). A file there that does
    // not match the font, the baking or this FreeType, or is damaged, is baked
    // anew and replaced. Set before the first text is laid out.
    static void SetCacheFolder(std::filesystem::path folder);
    const std::string& Path() const { return path_; }
    // The font file as read (empty for the stand-in), for libraries that draw
    // text from it themselves; it lives as long as the font.
    std::span<const std::uint8_t> FileData() const;

private:
    Font();
    static Result<std::unique_ptr<Font>> LoadFile(const std::filesystem::path& file, std::string_view path);
    struct Data;
    std::unique_ptr<Data> data_;
    std::string path_;
};

// A font named in data by its path under the data folder ("fonts/X.ttf"), loaded
// and checked when the data is read, so a bad font is a data error at load.
struct FontRef {
    std::string path;  // empty: the default font
    const Font* font = nullptr;
    const Font& Get() const { return font ? *font : Font::Default(); }
};
// A PNG named in data by its path under the data folder, checked at load.
struct TextureRef {
    std::string path;  // empty: none
    const Texture* texture = nullptr;
};

// ===========================================================================
// 2D drawing — THE UI'S DRAWING API.
//
// A Canvas2D records what to draw this frame, in the order it is told (later
// items cover earlier ones). Graphics hands one to every overlay after the 3D
// scene is drawn (see Graphics::AddOverlay); tests may make their own and read
// the recorded items back. Coordinates are canvas pixels, bottom-left origin.

enum class QuadShape {
    Rectangle,
    Rounded,  // corners rounded by cornerRadius
    Circle,   // the ellipse inscribed in the rectangle
};

// Which part of a quad is drawn, by fillAmount (0..1).
enum class FillMethod {
    None,        // all of it
    Horizontal,  // a slice from the left (or the right, with fillFromEnd)
    Vertical,    // a slice from the bottom (or the top, with fillFromEnd)
    Radial,      // a pie slice around the centre, starting at fillStartAngle
};

struct Quad {
    Rect rect;
    Colour colour{1, 1, 1, 1};
    // Multiplied with colour; nullptr draws plain colour.
    const Texture* texture = nullptr;
    Rect uv{{0, 0}, {1, 1}};  // part of the texture, bottom-left origin
    QuadShape shape = QuadShape::Rectangle;
    float cornerRadius = 0;  // pixels; clamped to half the shorter side
    FillMethod fill = FillMethod::None;
    float fillAmount = 1;
    bool fillFromEnd = false;   // Horizontal: from the right; Vertical: from the top
    float fillStartAngle = 90;  // Radial: degrees counter-clockwise from +x (90 = top)
    bool fillClockwise = true;  // Radial
};

struct TextStyle {
    const Font* font = nullptr;  // nullptr: Font::Default()
    float size = 32;             // em size in pixels
    Colour colour{0, 0, 0, 1};
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
    bool wrap = false;  // break lines at spaces to fit the box's width
};

class Canvas2D {
public:
    // One recorded item. A text run is recorded as glyph quads of its font's atlas.
    struct Item {
        Quad quad;
        Rect clip;                   // scissor rectangle in canvas pixels
        const Font* font = nullptr;  // set for glyphs (quad.texture is then unused)
    };

    explicit Canvas2D(Vector2 size = {720, 1280});
    Vector2 Size() const { return size_; }
    // Forgets every item and clip; the next frame starts empty.
    void Reset(Vector2 size);

    void DrawQuad(const Quad& quad);
    void DrawRect(const Rect& rect, const Colour& colour);
    // Lays the text out inside `box` by the style's alignment (lines broken at
    // newlines, and at spaces when style.wrap). Text outside the box is still
    // drawn unless a clip hides it.
    void DrawText(std::string_view utf8, const Rect& box, const TextStyle& style);

    // Clips everything drawn until the matching PopClip to `rect` (intersected
    // with the clip already in force).
    void PushClip(const Rect& rect);
    void PopClip();
    Rect CurrentClip() const;

    // Covers the whole screen with `colour` (drawn opaque): the 3D scene and
    // everything drawn on the canvas before are hidden under it, so none of it is
    // drawn at all, and the frame starts from this colour behind what is drawn
    // after. For full-screen layers that hide the game (an advertisement).
    void Cover(const Colour& colour);
    // The colour of the last Cover this frame (alpha 1), none if nothing covers.
    const std::optional<Colour>& CoverColour() const { return cover_; }

    const std::vector<Item>& Items() const { return items_; }

private:
    Vector2 size_;
    std::vector<Rect> clips_;
    std::vector<Item> items_;
    std::optional<Colour> cover_;
};

// ===========================================================================
// Meshes and materials

struct Vertex {
    Vector3 position{0, 0, 0};
    Vector3 normal{0, 1, 0};
    Vector2 uv{0, 0};
    Colour colour{1, 1, 1, 1};
};

enum class Primitive { None, Cube, Plane, Cylinder, Sphere, Quad };

// Triangles (three indices each), wound clockwise as seen from their front.
// The GPU copy follows: after EditVertices only the touched range is uploaded,
// so a mesh can be deformed every frame cheaply.
class Mesh : public Asset {
public:
    Mesh() = default;

    std::span<const Vertex> Vertices() const { return vertices_; }
    std::span<const std::uint32_t> Indices() const { return indices_; }
    size_t VertexCount() const { return vertices_.size(); }
    // Replaces all of the geometry (everything is uploaded again).
    void Set(std::vector<Vertex> geometry, std::vector<std::uint32_t> indices);
    // Writable view of vertices [first, first + count); they are uploaded before
    // the next draw. The view lasts until the next Set.
    std::span<Vertex> EditVertices(size_t first, size_t count);
    // Recomputes smooth normals from the triangles (for the whole mesh).
    void RecalculateNormals();
    // Recomputes the normals that moving `moved` changed: those of every vertex
    // sharing a triangle with one of them, exactly as the whole-mesh call would.
    // The cost grows with the triangles around them, not with the mesh; the first
    // call after a Set links each vertex to its triangles.
    void RecalculateNormals(std::span<const std::uint32_t> moved);
    // Corners of the box around every vertex (both zero for an empty mesh).
    Vector3 BoundsMin() const;
    Vector3 BoundsMax() const;

    // -- For the GPU copy
    std::uint64_t Version() const { return version_; }          // grows on Set
    std::uint64_t EditVersion() const { return editVersion_; }  // grows on EditVertices
    // The vertex range edited since the last TakeDirtyRange (count 0: none).
    std::pair<size_t, size_t> TakeDirtyRange();

    // A unit primitive centred on the origin: cube and sphere of size 1 (radius
    // 0.5), cylinder of height 2 and radius 0.5 along y, plane of 10 x 10 in x-z
    // facing +y split into `segments` x `segments` squares, quad of 1 x 1 in x-y
    // facing -z (towards a camera looking along +z). `segments` also sets the
    // sides of cylinders and sphere rings (sensible minimums apply).
    static std::unique_ptr<Mesh> Make(Primitive primitive, int segments = 0);
    // Shared, built once: what MeshRenderer uses for its `primitive` field.
    static Mesh& Builtin(Primitive primitive);
    // A plane grid of `size` in x-z, facing +y, with (cellsX + 1) * (cellsZ + 1)
    // vertices in rows along +x; vertex (i, j) is at index j * (cellsX + 1) + i.
    static std::unique_ptr<Mesh> Grid(Vector2 size, int cellsX, int cellsZ);

    // Data fields: a mesh asset file names a primitive ({"type": "Mesh",
    // "primitive": "Sphere", "segments": 24}), or gives its own geometry as
    // "vertices" (list of [x, y, z]) and "triangles" (three indices each, wound as
    // above); the geometry is built at load, with smooth normals. Bad indices, or
    // both a primitive and vertices, fail the load. The two lists are emptied once
    // the geometry is built.
    Primitive primitive = Primitive::None;
    int segments = 0;
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    void OnLoaded() override;

private:
    void UpdateBounds() const;
    std::vector<Vertex> vertices_;
    std::vector<std::uint32_t> indices_;
    // Worked out when asked for: edits write the vertices after EditVertices returns.
    mutable Vector3 boundsMin_{0, 0, 0};
    mutable Vector3 boundsMax_{0, 0, 0};
    mutable bool boundsDirty_ = false;
    std::uint64_t version_ = 1;
    std::uint64_t editVersion_ = 0;
    size_t dirtyFirst_ = 0;
    size_t dirtyEnd_ = 0;
    void MarkDirty(size_t first, size_t end);
    // For normals around moved vertices, built when first needed: each vertex's
    // triangles as compressed rows, and a per-vertex stamp to visit each once.
    std::vector<std::uint32_t> triangleStart_;
    std::vector<std::uint32_t> triangles_;
    std::vector<std::uint32_t> visited_;
    std::vector<std::uint32_t> around_;
    std::uint32_t visit_ = 0;
};

enum class BlendMode {
    Opaque,       // depth-written, drawn first, batched
    Transparent,  // alpha-blended, drawn after opaque ones, far to near
};

// How a surface looks: a colour with alpha, lit or unlit, opaque or transparent.
class Material : public Asset {
public:
    Colour colour{1, 1, 1, 1};
    BlendMode mode = BlendMode::Opaque;
    bool lit = true;
    // Multiplied with colour; none when its path is empty.
    TextureRef texture;

    // A copy with the same fields and no path.
    std::unique_ptr<Material> Clone() const;
    // The white, lit, opaque material used when a renderer names none.
    static Material& Default();
};

// ===========================================================================
// Components

// Something drawn with a material. Fading code works on MaterialInstance(),
// which copies the shared material the first time it is asked for, so the
// template (and every other renderer sharing it) keeps its look.
class Renderer : public Component {
public:
    // The material this renderer draws with: its own copy when one was made,
    // the shared one otherwise.
    const Material& DrawnMaterial() const;
    // The shared material (nullptr: Material::Default()).
    Material* SharedMaterial() const { return material.Get(); }
    void SetSharedMaterial(Material* shared);
    // This renderer's own copy of its material, made on first use.
    Material& MaterialInstance();
    bool HasMaterialInstance() const { return instance_ != nullptr; }

    // Data fields
    Ref<Material> material;
    // Multiplied with the material colour; lets many renderers share one
    // material (and one batch) in different colours.
    Colour colour{1, 1, 1, 1};

protected:
    Renderer() = default;

private:
    std::unique_ptr<Material> instance_;
};

// Draws a mesh: the renderer's own mesh if it has one, else `mesh`, else the
// built-in `primitive`.
class MeshRenderer : public Renderer {
public:
    const Mesh* DrawnMesh() const;
    // A mesh this renderer owns (replacing any earlier one); returns it.
    Mesh& SetOwnMesh(std::unique_ptr<Mesh> mesh);
    // This renderer's own copy of the mesh it draws, made on first use (for
    // deforming one object's geometry).
    Mesh& OwnMesh();

    // Data fields
    Ref<Mesh> mesh;
    Primitive primitive = Primitive::Cube;

private:
    std::unique_ptr<Mesh> own_;
};

enum class ClearMode { Colour, DepthOnly, Nothing };

// A perspective camera looking along its transform's +z. The main camera is the
// enabled one tagged "MainCamera" with the lowest `depth`, or, when none is
// tagged, the enabled one with the lowest `depth`. Cameras draw in `depth` order.
class Camera : public Component {
public:
    static Camera* Main();

    Matrix4 View() const;
    Matrix4 Projection(float aspect) const;
    // World point to screen pixels (bottom-left origin) for a screen of `size`;
    // z is the distance along the camera's forward (negative: behind it).
    Vector3 WorldToScreen(const Vector3& world, Vector2 size) const;
    // The ray through a screen pixel: origin on the near plane, unit direction.
    std::pair<Vector3, Vector3> ScreenRay(Vector2 pixel, Vector2 size) const;

    // Data fields
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    float depth = 0;
    ClearMode clear = ClearMode::Colour;
    Colour background{0.19f, 0.3f, 0.47f, 1};
};

// Light travelling along its transform's +z. The first enabled one lights the scene.
class DirectionalLight : public Component {
public:
    Colour colour{1, 0.96f, 0.9f, 1};
    float intensity = 1;
    // Light that reaches every surface whatever its facing.
    Colour ambient{0.35f, 0.37f, 0.42f, 1};
};

// Text in the x-y plane of its object, read from -z (so an object turned like
// the camera shows it upright to the camera). `size` is the em size in world
// units at scale 1.
class WorldText : public Component {
public:
    std::string text;
    Colour colour{1, 1, 1, 1};
    float size = 1;
    HAlign align = HAlign::Centre;
    VAlign valign = VAlign::Middle;
    FontRef font;  // empty: the default font
    // Copies the main camera's world rotation every frame; when false the text
    // keeps whatever rotation it was given.
    bool faceCamera = false;
    // A rim round the glyphs, drawn with them from the font's distance field
    // (one draw, however wide): its colour, faded with `colour`'s alpha (alpha
    // 0: no rim), and its width in ems, up to kMaxOutlineEms.
    Colour outlineColour{0, 0, 0, 0};
    float outlineWidth = 0;
    static constexpr float kMaxOutlineEms = 0.1f;

    const Font& GetFont() const { return font.Get(); }
};

enum class EmitterShape { Sphere, Cone };

// Camera-facing round particles, simulated in world space in scaled time.
class ParticleSystem : public Component {
public:
    struct Particle {
        Vector3 position;
        Vector3 velocity;
        float age;
        float lifetime;
    };

    void Play();   // starts (or restarts) emission; a burst fires at once
    void Stop();   // stops emitting; live particles finish their lives
    void Clear();  // removes every live particle
    bool IsPlaying() const { return playing_; }
    // Playing, or particles still alive.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    std::span<const Particle> Particles() const { return particles_; }
    // Advances by `dt` scaled seconds. Called from the Render stage.
    void Simulate(float dt);
    // Colour and size of a particle at `t` = age / lifetime.
    Colour ColourAt(float t) const { return startColour + (endColour - startColour) * t; }
    float SizeAt(float t) const { return startSize + (endSize - startSize) * t; }

    // Data fields
    bool playOnEnable = true;
    bool loop = false;
    float duration = 1;  // seconds of emission per play (one loop)
    int burst = 0;       // particles emitted at once when a play (or loop) starts
    float rate = 10;     // particles per second while emitting
    float lifetime = 1;  // seconds
    float speed = 3;     // world units per second
    float startSize = 0.3f;
    float endSize = 0.1f;  // world units
    Colour startColour{1, 1, 1, 1};
    Colour endColour{1, 1, 1, 0};
    float gravity = 0;  // world units per second², along -y
    EmitterShape shape = EmitterShape::Cone;
    float spread = 25;  // cone half-angle around the object's +y, degrees
    int maxParticles = 500;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Emit(int count);
    std::vector<Particle> particles_;
    bool playing_ = false;
    float elapsed_ = 0;
    float emitDebt_ = 0;
};

// ===========================================================================
// The graphics service

enum class TargetKind { None, Window, Offscreen };

struct WindowOptions {
    std::string title = "Sinkhole";
    int width = 720;
    int height = 1280;
    bool resizable = true;
    // Waits for the display's refresh on swap (the loop still paces itself).
    bool vsync = false;
};

// Counters of the last drawn frame.
struct FrameStats {
    int drawCalls = 0;
    int triangles = 0;
    int meshesUploaded = 0;  // whole meshes sent to the GPU this frame
    int rangesUploaded = 0;  // edited vertex ranges sent this frame
    // The 3D scene was the same as in the frame before and was copied from the
    // picture kept then, not drawn (its draw calls and triangles are not counted).
    bool sceneKept = false;
};

struct GlFunctions;  // render/gl.h: the table of GL entry points

// What a raw-GL overlay draws with (see Graphics::AddGlOverlay).
struct GlPass {
    const GlFunctions& gl;  // the current context's entry points
    bool embedded;          // GLES 3 (shaders in GLSL ES 300), else GL 3.3 core (GLSL 330)
    int width;              // pixels of the frame being drawn
    int height;
};

// Raw OpenGL drawn over the frame (see Graphics::AddGlOverlay). The GL objects
// it makes belong to the context it drew in: `release` is called with that
// context current when the context closes or the overlay is removed, to free
// them; a later draw (in a new context) makes new ones.
struct GlOverlay {
    std::function<void(const GlPass&)> draw;
    std::function<void(const GlFunctions&)> release;  // may be empty

    void operator()(const GlPass& pass) const { draw(pass); }
};

namespace detail {
class Gpu;  // the drawing code behind Graphics (render/gpu.h)

// Overlays by draw order. One pass is one call of HandlerList's rule: it visits
// the overlays present when it starts, lower order first (in the order added
// within one order); one removed during the pass is not drawn later in it, one
// added during it is first drawn by the next pass.
template <class Draw>
class OverlayList {
public:
    struct Entry {
        int order;
        std::uint64_t stamp;
        std::uint64_t id;  // the list's id for it
        Draw draw;
    };
    using Id = typename HandlerList<Entry>::Id;

    Id Add(int order, Draw draw) {
        const std::uint64_t stamp = nextStamp_++;
        const Id id = list_.Add(Entry{order, stamp, 0, std::move(draw)});
        list_.ForEach([&](Entry& e) {
            if (e.stamp == stamp) e.id = id;
        });
        return id;
    }
    // Calls before(draw) for the overlay `id`, if it is still there, then removes it.
    template <class Before>
    void Remove(Id id, Before&& before) {
        list_.ForEach([&](Entry& e) {
            if (e.id == id) before(e.draw);
        });
        list_.Remove(id);
    }
    void Remove(Id id) { list_.Remove(id); }
    bool Empty() const { return list_.Empty(); }
    // visit(draw) for every overlay, in the order added.
    template <class Visit>
    void ForEach(Visit&& visit) {
        list_.ForEach([&](Entry& e) { visit(e.draw); });
    }

    template <class... Args>
    void DrawAll(Args&&... args) {
        const std::uint64_t present = nextStamp_;
        std::vector<int> orders;
        list_.ForEach([&](Entry& e) { orders.push_back(e.order); });
        std::sort(orders.begin(), orders.end());
        orders.erase(std::unique(orders.begin(), orders.end()), orders.end());
        for (const int order : orders) {
            list_.ForEach([&](Entry& e) {
                if (e.order == order && e.stamp < present) e.draw(args...);
            });
        }
    }

private:
    HandlerList<Entry> list_;
    std::uint64_t nextStamp_ = 0;
};
}  // namespace detail

// Owns the GL context and draws the world each frame. With nothing open it
// still runs the per-frame work of the components (particles, texts facing the
// camera), so headless runs behave the same with or without pictures.
class Graphics : public Installed<Graphics> {
public:
    using EventHandler = std::function<void(const SDL_Event&)>;
    using Overlay = std::function<void(Canvas2D&)>;
    // Names one added handler or overlay for its Remove call.
    using HandlerId = HandlerList<EventHandler>::Id;

    Graphics();
    ~Graphics();

    // An SDL window with an OpenGL 3.3 core context (GLES 3.0 where that is all
    // there is). Fails when no display or context exists.
    Result<void> OpenWindow(const WindowOptions& options);
    // A framebuffer of width x height with no window: EGL without a surface
    // (desktop GL 3.3, else GLES 3.0; only GLES 3.0 with `embeddedOnly`, as a
    // phone has). Fails when no context can be made, and always in a browser,
    // where a page draws only to its canvas (the window).
    Result<void> OpenOffscreen(int width, int height, bool embeddedOnly = false);
    // True when the context is GLES (shaders in GLSL ES 300).
    bool IsEmbedded() const;
    void Close();
    TargetKind Target() const { return target_; }
    bool IsOpen() const { return target_ != TargetKind::None; }
    // "OpenGL 3.3 (Mesa ...)" or similar, for logs; empty when closed.
    std::string Description() const;

    // Pixels being drawn to: the window's drawable size, the offscreen size, or
    // 720 x 1280 when nothing is open. Read by the UI for its layout.
    Vector2 ScreenSize() const;

    // Hands each of the window's pending events (keys, touches, mouse) to every
    // handler, in the order added (HandlerList's rule, one call per event). False
    // once the window has been asked to close. With no window it does nothing
    // and returns true.
    bool PollEvents();
    HandlerId AddEventHandler(EventHandler handler);
    void RemoveEventHandler(HandlerId id);

    // Records screen-space drawing after the 3D scene each drawn frame, lower
    // `order` first (detail::OverlayList says what changes during a pass do).
    HandlerId AddOverlay(int order, Overlay draw);
    void RemoveOverlay(HandlerId id);

    // Raw OpenGL over the frame, for libraries that bring their own GL renderer.
    // These run after the canvas of every overlay above is drawn (so they cover
    // it whatever the orders), lower `order` first, into the frame's framebuffer
    // before it is resolved for showing and reading. On entry:
    //   - the frame's framebuffer is bound (GL_FRAMEBUFFER: a framebuffer object,
    //     or 0 when the frame goes straight into a window, see KeepFrames) and
    //     must be bound again on return; colour writes are on, depth writes off;
    //   - viewport (0, 0, width, height); scissor, depth test, culling, stencil
    //     test off;
    //   - blending on: colour by source alpha over (GL_SRC_ALPHA,
    //     GL_ONE_MINUS_SRC_ALPHA), alpha as GL_ONE, GL_ONE_MINUS_SRC_ALPHA, the
    //     same as the canvas, so the frame keeps premultiplied colour;
    //   - texture unit 0 active; no program, vertex array or sampler bound;
    //     GL_UNPACK_ALIGNMENT 1.
    // An overlay may leave any other state as it likes: render sets what its own
    // passes need again. The frame's origin is its bottom-left corner.
    HandlerId AddGlOverlay(int order, GlOverlay overlay);
    void RemoveGlOverlay(HandlerId id);

    // Which frames Frame() draws: every one while `wanted` is empty (the
    // default), else only those for which it returns true. It is asked in the
    // Render stage, after the frame's scene work, so a headless run can draw the
    // one frame it reads. Nothing the world does depends on drawing: a frame
    // drawn alone is the same picture as in a run that drew every frame.
    void DrawOnlyWhen(std::function<bool()> wanted);

    // The Render stage: updates cameras' followers (texts facing the camera),
    // simulates particles by `dt` scaled seconds, then draws when open (and
    // wanted, see DrawOnlyWhen).
    void Frame(World& world, float dt);
    // Draws the world and overlays into the frame buffer now (no simulation).
    // Shows it in the window when there is one. Nothing when closed.
    void Draw(World& world);

    // A window's frames go straight into the window's own framebuffer where they
    // can (a software renderer, which does not multisample, and a window with a
    // depth buffer): that saves drawing each one offscreen and copying it over,
    // about a third of the frame there, but leaves nothing to read back. Kept
    // (`keep`), every frame drawn after it is drawn offscreen and copied in, so
    // ReadFrame and SaveScreenshot have it. Offscreen targets always keep theirs.
    void KeepFrames(bool keep);

    // Waits until the GPU has finished everything asked of it (for measurements).
    void Finish();

    // The last drawn frame, read back from the framebuffer object (straight
    // alpha, rows top down). Empty when nothing was drawn, or when the last frame
    // went straight into a window (see KeepFrames).
    Bitmap ReadFrame();
    // ReadFrame written as a PNG. Fails when nothing was drawn yet, when the last
    // frame was not kept (see KeepFrames), or when the file cannot be written.
    Result<void> SaveScreenshot(const std::filesystem::path& file);

    const FrameStats& Stats() const { return stats_; }

private:
    struct Context;
    Result<void> StartGpu();
    void UpdateScene(World& world, float dt);

    TargetKind target_ = TargetKind::None;
    std::unique_ptr<Context> context_;
    std::unique_ptr<detail::Gpu> gpu_;
    Vector2 offscreenSize_{720, 1280};
    detail::OverlayList<Overlay> overlays_;
    detail::OverlayList<GlOverlay> glOverlays_;
    HandlerList<EventHandler> eventHandlers_;
    std::function<bool()> drawWanted_;
    Canvas2D canvas_;
    FrameStats stats_;
    bool drawn_ = false;
    bool readable_ = false;  // the last frame drawn is in the framebuffer object
    bool keepFrames_ = false;
};

}  // namespace engine

namespace engine::reflect {
template <>
struct FieldCodec<FontRef> {
    static std::string Name() { return "font"; }
    static void Read(const Json& j, FontRef& v, ReadContext& ctx);
    static Json Write(const FontRef& v) { return v.path; }
    static void RemapValue(FontRef&, const Remap&) {}
};
template <>
struct FieldCodec<TextureRef> {
    static std::string Name() { return "texture"; }
    static void Read(const Json& j, TextureRef& v, ReadContext& ctx);
    static Json Write(const TextureRef& v) { return v.path; }
    static void RemapValue(TextureRef&, const Remap&) {}
};
}  // namespace engine::reflect
