// The drawing code behind Graphics: shaders, GPU copies of meshes, textures and
// font atlases, the frame buffer objects, and the passes of one frame. It needs
// only a current context and the table of its entry points.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/gl.h"
#include "engine/render/render.h"

namespace engine::detail {

class Gpu {
public:
    // Compiles the shaders (GLSL 330 core, or GLSL ES 300 when `gles`). Fails when
    // an entry point is missing or a shader does not build.
    static Result<std::unique_ptr<Gpu>> Create(GlProcLoader getProc, bool gles);
    ~Gpu();
    Gpu(const Gpu&) = delete;
    Gpu& operator=(const Gpu&) = delete;

    // Draws the world's cameras, then the canvas, then `glOverlays` (with the
    // state Graphics::AddGlOverlay documents) into the frame buffer object of
    // `width` x `height` pixels, and resolves it for reading and showing; with
    // `intoWindow`, straight into the window's framebuffer 0 instead (which
    // must have a depth buffer), leaving the frame buffer object as it was.
    void DrawFrame(World& world, const Canvas2D& canvas, int width, int height, FrameStats& stats,
                   const std::function<void(const GlPass&)>& glOverlays, bool intoWindow);
    // Copies the last frame drawn into the frame buffer object to the bound
    // window's framebuffer 0 of `width` x `height` pixels.
    void Present(int width, int height);
    // True when frames are drawn multisampled, which a window's own framebuffer is not.
    bool Multisampled() const { return samples_ > 1; }
    Bitmap Read();
    void Finish() { gl_.Finish(); }
    const GlFunctions& Gl() const { return gl_; }
    std::string Description() const;

private:
    Gpu() = default;
    struct MeshBuffers;
    struct Program {
        GLuint id = 0;
        std::unordered_map<std::string, GLint> uniforms;
        std::uint64_t camera = 0;  // the camera pass whose uniforms it holds
        GLint operator[](const char* name);
    };
    struct SpriteVertex {
        Vector3 position;
        Vector2 uv;
        Colour colour;
        Vector2 local;  // from the quad's centre, in its own units
        Vector4 shape;  // half width, half height, corner radius, kind
        Vector4 fill;   // method, amount, flags (1 from end, 2 clockwise), start angle
    };
    struct Instance {
        Matrix4 model;
        Colour colour;
    };
    struct Batch;

    Result<void> Build();
    // A linked program's name. `defines` ("#define NAME\n" lines) go between the
    // version line and the source.
    Result<GLuint> Compile(const char* vertex, const char* fragment, const char* defines = "");
    void EnsureTargets(int width, int height);
    void FreeTargets();
    MeshBuffers& Upload(const Mesh& mesh, FrameStats& stats);
    GLuint TextureFor(const Texture& texture);
    GLuint AtlasFor(const Font& font);
    // The 3D pass (gpu.cpp explains its parts).
    void Gather(World& world);
    void DrawCamera(Camera& camera, int width, int height, FrameStats& stats);
    void DrawOpaque(const Camera& camera, FrameStats& stats);
    void DrawTransparent(const Camera& camera, const Matrix4& viewProjection, FrameStats& stats);
    // The mesh program of a look, bound, with this camera's uniforms.
    Program& UseMeshProgram(bool lit, bool textured);
    // `count` instances of `mesh` from instance `first` of the bound instance buffer.
    void DrawInstances(const Mesh& mesh, size_t first, size_t count, FrameStats& stats);
    // The text's glyph quads; for an outlined text, the rim's colour and edge
    // ride in each vertex's `fill` and `shape.z`.
    void PushText(const WorldText& text, std::vector<SpriteVertex>& out);
    // What a batch of sprites holds, which picks its program; shapes with a
    // texture (not 0) take the textured program of their look.
    enum class SpriteLook { Shapes, FilledShapes, Glyphs, OutlinedGlyphs, TexturedShapes, TexturedFilledShapes };
    void DrawSprites(const std::vector<SpriteVertex>& vertices, const Matrix4& transform, GLuint texture,
                     SpriteLook look, FrameStats& stats);
    void DrawCanvas(const Canvas2D& canvas, int width, int height, FrameStats& stats);
    // Whether the gathered scene, seen by `cameras` at this size, draws exactly
    // as in the last frame that asked (and remembers this one for the next).
    bool SceneAsBefore(const std::vector<Camera*>& cameras, int width, int height);
    // Copies the scene just drawn into `frame` aside; false if it cannot be kept.
    bool KeepScene(GLuint frame, int width, int height);
    // Colour of one framebuffer's whole `width` x `height` into another's.
    void CopyFrame(GLuint from, GLuint to, int width, int height);
    void DrawGlOverlays(GLuint frame, int width, int height,
                        const std::function<void(const GlPass&)>& glOverlays);
    void Prune();

    // A float vertex attribute of the bound buffer, `stride` bytes a vertex.
    void FloatAttribute(GLuint index, GLint size, size_t stride, size_t offset);

    GlFunctions gl_;
    bool gles_ = false;
    Program meshPrograms_[4];  // by look: 1 lit, 2 textured
    Program spritePrograms_[6];  // by SpriteLook
    // The camera being drawn: a pass number and what the mesh programs take from it.
    std::uint64_t cameraPass_ = 0;
    Matrix4 viewProjection_{1};
    GLuint instanceBuffer_ = 0;
    GLuint spriteVao_ = 0;
    GLuint spriteBuffer_ = 0;
    GLuint whiteTexture_ = 0;
    // Multisampled target, and the single-sampled one it resolves into.
    GLuint msFbo_ = 0, msColour_ = 0, msDepth_ = 0;
    GLuint fbo_ = 0, colour_ = 0, depth_ = 0;
    int samples_ = 0;
    int width_ = 0, height_ = 0;
    std::uint64_t frame_ = 0;
    std::unordered_map<const Mesh*, std::unique_ptr<MeshBuffers>> meshes_;
    struct TextureEntry {
        GLuint id = 0;
        std::uint64_t version = 0;
    };
    std::unordered_map<const Texture*, TextureEntry> textures_;
    std::unordered_map<const Font*, GLuint> atlases_;

    // What the frame's cameras draw, gathered once a frame (kept to reuse the memory).
    struct Light {
        Vector3 direction{0, -1, 0};
        Vector3 colour{0, 0, 0};
        Vector3 ambient{1, 1, 1};
    };
    struct GroupKey {
        const Mesh* mesh;
        bool lit;
        const Texture* texture;
        bool operator==(const GroupKey&) const = default;
    };
    struct Group {
        GroupKey key;
        size_t first, count;  // in instances_
        float extent;         // the largest size of one of its instances, in world units
    };
    struct Transparent {
        enum Kind { MeshItem, TextItem, ParticleItem } kind;
        Vector3 position;
        float depth;  // along the forward of the camera drawing
        Component* component;
    };
    // Round an instance, in world units: what the view volume test looks at.
    struct Sphere {
        Vector3 centre;
        float radius;
    };
    struct Opaque {
        size_t group;
        Instance instance;
        Sphere bounds;
    };
    Light light_;
    std::vector<Group> groups_;
    std::vector<size_t> groupOrder_;  // the order groups are drawn in: smallest extent first
    std::vector<Opaque> opaque_;       // in renderer order
    std::vector<Instance> instances_;  // by group (Group::first, count), each with its bounds_
    std::vector<Sphere> bounds_;
    // The camera being drawn: the instances in its view (indices into instances_,
    // by group, near to far), their copies as uploaded, and each group's range.
    // The scene's picture while it stays the same (SceneAsBefore): what it was
    // drawn from, the meshes that covered (a destroyed one is a change), and
    // the buffer it was copied into.
    std::uint64_t sceneKey_ = 0;
    bool sceneKeyValid_ = false;
    bool sceneKept_ = false;
    std::vector<Ref<const Mesh>> sceneMeshes_, sceneMeshesNow_;
    GLuint sceneFbo_ = 0, sceneColour_ = 0;
    int sceneWidth_ = 0, sceneHeight_ = 0;
    std::vector<size_t> visible_;
    std::vector<Instance> drawn_;
    std::vector<std::pair<size_t, size_t>> drawnRanges_;
    std::vector<Transparent> transparent_;
    std::vector<SpriteVertex> sprites_;
};

}  // namespace engine::detail
