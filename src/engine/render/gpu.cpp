/*
 * Draws a frame with OpenGL: the world's meshes, texts and particles through each camera, then the
 * flat canvas, then the raw-GL overlays. DrawFrame runs the passes in that order. Gather first
 * collects the scene into lists that the camera passes share, and Upload, TextureFor and AtlasFor
 * bring the GPU copies up to date just before a draw uses them. Offscreen frames end in fbo_, from
 * which Present shows them and Read copies them out. When the scene repeats, a kept picture can
 * replace the camera passes. The GL context must be current throughout.
 */
#include "engine/render/gpu.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/base/hash.h"
#include "engine/render/shaders.h"

namespace engine::detail {

// The offset goes in as a pointer because GL reads it as a byte position in the buffer bound to
// GL_ARRAY_BUFFER. GL records that buffer and the layout in the bound vertex array, so both must
// be bound before the call.
void Gpu::FloatAttribute(GLuint index, GLint size, size_t stride, size_t offset) {
    gl_.EnableVertexAttribArray(index);
    gl_.VertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                            reinterpret_cast<const void*>(offset));
}

// The GPU side of one mesh, held in meshes_ under the mesh's address. The GL names are plain
// integers that no destructor frees, so whoever drops an entry must delete its vertex array and
// both buffers first, as Upload, Prune and the destructor do.
struct Gpu::MeshBuffers {
    // Compared with the map key to notice that the mesh is gone, even if another now sits at the
    // same address.
    Ref<const Mesh> mesh;
    GLuint vao = 0, vertices = 0, indices = 0;
    // The mesh version last sent in full. A difference makes Upload send vertices and indices
    // again.
    std::uint64_t version = 0;
    // The edit version last sent. When only this one differs, Upload sends just the changed range
    // of vertices.
    std::uint64_t editVersion = 0;
    GLsizei indexCount = 0;
    // The value of frame_ at the last Upload, from which Prune works out how long the buffers have
    // been idle.
    std::uint64_t lastUsed = 0;
};

// Looks up a location that Build stored. Another name is entered as -1, which GL's uniform calls
// silently ignore, so a uniform newly added to a shader has no effect until its name joins the
// lists in Build.
GLint Gpu::Program::operator[](const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    return uniforms[name] = -1;
}

// The order matters: Compile reads gles_ to pick the shader header, and Build calls GL through the
// table that Load fills.
Result<std::unique_ptr<Gpu>> Gpu::Create(GlProcLoader getProc, bool gles) {
    std::unique_ptr<Gpu> gpu(new Gpu());
    gpu->gles_ = gles;
    if (auto loaded = gpu->gl_.Load(getProc); !loaded) return Fail(loaded.Error());
    if (auto built = gpu->Build(); !built) return Fail(built.Error());
    return gpu;
}

// Compiles and links one variant of a shader pair. The caller owns the returned program. On
// failure the result carries GL's log, and the shaders and program made so far are deleted.
Result<GLuint> Gpu::Compile(const char* vertex, const char* fragment, const char* defines) {
    std::string error;
    const char* header =
        gles_ ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
    auto stage = [&](GLenum kind, const char* source) -> GLuint {
        const GLuint s = gl_.CreateShader(kind);
        // GLSL wants #version ahead of other code, so the header comes first, and the defines come
        // before the source that tests them. Each define must end in a newline, or the next text
        // would run into it.
        const char* parts[] = {header, defines, source};
        gl_.ShaderSource(s, 3, parts, nullptr);
        gl_.CompileShader(s);
        GLint ok = 0;
        gl_.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            gl_.GetShaderInfoLog(s, sizeof log, nullptr, log);
            error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
            gl_.DeleteShader(s);
            // GL does not hand out 0 as a shader name, so 0 can mean failure here.
            return 0;
        }
        return s;
    };
    const GLuint vs = stage(GL_VERTEX_SHADER, vertex);
    if (!vs) return Fail(error);
    const GLuint fs = stage(GL_FRAGMENT_SHADER, fragment);
    if (!fs) {
        gl_.DeleteShader(vs);
        return Fail(error);
    }
    const GLuint program = gl_.CreateProgram();
    gl_.AttachShader(program, vs);
    gl_.AttachShader(program, fs);
    gl_.LinkProgram(program);
    // The shaders are still attached, so this only marks them for deletion; they go when the
    // program does.
    gl_.DeleteShader(vs);
    gl_.DeleteShader(fs);
    GLint ok = 0;
    gl_.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        gl_.GetProgramInfoLog(program, sizeof log, nullptr, log);
        gl_.DeleteProgram(program);
        return Fail(std::string("shader link: ") + log);
    }
    return program;
}

// Leaves at the first failure. What was made by then stays in the members, where the destructor
// finds it.
Result<void> Gpu::Build() {
    // The position encodes the variant: bit 0 is LIT and bit 1 is TEXTURED, the same sum that
    // UseMeshProgram forms. A lit, textured mesh takes 1 + 2 = 3, the last entry.
    const char* looks[] = {"", "#define LIT\n", "#define TEXTURED\n", "#define LIT\n#define TEXTURED\n"};
    for (int look = 0; look < 4; ++look) {
        auto mesh = Compile(detail::shaders::kMeshVertex, detail::shaders::kMeshFragment, looks[look]);
        if (!mesh) return Fail("mesh " + mesh.Error());
        meshPrograms_[look].id = *mesh;
    }
    // DrawSprites picks the program by the number of its SpriteLook, so this order and the enum's
    // must change together.
    const char* spriteLooks[] = {"",
                                 "#define FILL\n",
                                 "#define GLYPH\n",
                                 "#define GLYPH\n#define OUTLINE\n",
                                 "#define TEXTURED\n",
                                 "#define TEXTURED\n#define FILL\n"};
    for (int look = 0; look < 6; ++look) {
        auto sprite = Compile(detail::shaders::kSpriteVertex, detail::shaders::kSpriteFragment, spriteLooks[look]);
        if (!sprite) return Fail("sprite " + sprite.Error());
        spritePrograms_[look].id = *sprite;
    }
    // Locations are fixed once a program is linked, so they are fetched a single time. A name that
    // a variant does not use yields -1, and setting it later does nothing.
    for (Program& p : meshPrograms_) {
        for (const char* name :
             {"uViewProjection", "uOpaque", "uLightDirection", "uLightColour", "uAmbient", "uTexture"}) {
            p.uniforms[name] = gl_.GetUniformLocation(p.id, name);
        }
    }
    for (Program& p : spritePrograms_) {
        for (const char* name : {"uTexture", "uTransform"}) p.uniforms[name] = gl_.GetUniformLocation(p.id, name);
    }
    gl_.GenBuffers(1, &instanceBuffer_);
    gl_.GenBuffers(1, &spriteBuffer_);
    gl_.GenVertexArrays(1, &spriteVao_);
    // The vertex array records the attribute layout together with spriteBuffer_. DrawSprites
    // refills the same buffer name, so the layout set here holds for its later draws.
    gl_.BindVertexArray(spriteVao_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, spriteBuffer_);
    auto attrib = [&](GLuint index, GLint size, size_t offset) {
        FloatAttribute(index, size, sizeof(SpriteVertex), offset);
    };
    attrib(0, 3, offsetof(SpriteVertex, position));
    attrib(1, 2, offsetof(SpriteVertex, uv));
    attrib(2, 4, offsetof(SpriteVertex, colour));
    attrib(3, 2, offsetof(SpriteVertex, local));
    attrib(4, 4, offsetof(SpriteVertex, shape));
    attrib(5, 4, offsetof(SpriteVertex, fill));
    gl_.BindVertexArray(0);

    // DrawSprites binds this single white pixel when a draw has no texture of its own, so that
    // unit 0 still holds a valid texture.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    gl_.GenTextures(1, &whiteTexture_);
    gl_.BindTexture(GL_TEXTURE_2D, whiteTexture_);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    GLint maxSamples = 0;
    gl_.GetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A software renderer works every sample of a multisampled target out on
    // the CPU: 4x multisampling doubled its 720 x 1280 frame (about 20 to 45 ms,
    // over the 16.7 ms a 60 fps frame has), so there the edges stay aliased.
    const auto* renderer = reinterpret_cast<const char*>(gl_.GetString(GL_RENDERER));
    const std::string_view name = renderer ? renderer : "";
    const bool software = name.find("llvmpipe") != std::string_view::npos ||
                          name.find("softpipe") != std::string_view::npos ||
                          name.find("swrast") != std::string_view::npos;
    // Capped at 4 and at what the driver allows: a limit of 8 gives 4, a limit of 2 gives 2.
    // EnsureTargets and DrawFrame treat 0 and 1 alike, as no multisampling.
    samples_ = software ? 0 : std::min(4, static_cast<int>(maxSamples));
    // GL holds on to an error until it is asked for, so one query here covers the calls above.
    if (const GLenum e = gl_.GetError(); e != GL_NO_ERROR)
        return Fail(fmt::format("GL error 0x{:x} while setting up", e));
    return {};
}

// The context in which the objects were made must still be current. GL ignores the name 0 in these
// deletes, so parts that were never made need no test.
Gpu::~Gpu() {
    FreeTargets();
    gl_.DeleteFramebuffers(1, &sceneFbo_);
    gl_.DeleteRenderbuffers(1, &sceneColour_);
    for (auto& [mesh, b] : meshes_) {
        gl_.DeleteVertexArrays(1, &b->vao);
        gl_.DeleteBuffers(1, &b->vertices);
        gl_.DeleteBuffers(1, &b->indices);
    }
    for (auto& [t, e] : textures_) gl_.DeleteTextures(1, &e.id);
    for (auto& [f, id] : atlases_) gl_.DeleteTextures(1, &id);
    gl_.DeleteTextures(1, &whiteTexture_);
    gl_.DeleteBuffers(1, &instanceBuffer_);
    gl_.DeleteBuffers(1, &spriteBuffer_);
    gl_.DeleteVertexArrays(1, &spriteVao_);
    for (Program& p : meshPrograms_) gl_.DeleteProgram(p.id);
    for (Program& p : spritePrograms_) gl_.DeleteProgram(p.id);
}

std::string Gpu::Description() const {
    auto str = [&](GLenum name) {
        const auto* s = reinterpret_cast<const char*>(gl_.GetString(name));
        return std::string(s ? s : "?");
    };
    return fmt::format("{} ({}, {})", str(GL_VERSION), str(GL_RENDERER), gles_ ? "GLSL ES 300" : "GLSL 330");
}

// ---------------------------------------------------------------------------
// Targets

void Gpu::FreeTargets() {
    // Depending on samples_, either the multisampled set or the plain depth buffer was never made;
    // deleting a 0 name does nothing.
    gl_.DeleteFramebuffers(1, &msFbo_);
    gl_.DeleteRenderbuffers(1, &msColour_);
    gl_.DeleteRenderbuffers(1, &msDepth_);
    gl_.DeleteFramebuffers(1, &fbo_);
    gl_.DeleteTextures(1, &colour_);
    gl_.DeleteRenderbuffers(1, &depth_);
    // Zeroed so that a second call does not delete a name that GL may have given out again, and so
    // that EnsureTargets sees there is no target.
    msFbo_ = msColour_ = msDepth_ = fbo_ = colour_ = depth_ = 0;
    width_ = height_ = 0;
}

// Sets up the offscreen buffers for DrawFrame and returns at once while the size stays the same.
// fbo_ holds the finished single-sample picture in the texture colour_. With samples_ above 1,
// drawing goes to msFbo_ instead, and DrawFrame resolves that into fbo_.
void Gpu::EnsureTargets(int width, int height) {
    if (width == width_ && height == height_ && fbo_) return;
    FreeTargets();
    width_ = width;
    height_ = height;
    gl_.GenTextures(1, &colour_);
    gl_.BindTexture(GL_TEXTURE_2D, colour_);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.GenFramebuffers(1, &fbo_);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    // The multisampled buffer brings its own depth, so fbo_ needs none in this case: it only
    // receives the resolved colour.
    if (samples_ > 1) {
        gl_.GenRenderbuffers(1, &msColour_);
        gl_.BindRenderbuffer(GL_RENDERBUFFER, msColour_);
        gl_.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width, height);
        gl_.GenRenderbuffers(1, &msDepth_);
        gl_.BindRenderbuffer(GL_RENDERBUFFER, msDepth_);
        gl_.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH_COMPONENT24, width, height);
        gl_.GenFramebuffers(1, &msFbo_);
        gl_.BindFramebuffer(GL_FRAMEBUFFER, msFbo_);
        gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColour_);
        gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
    } else {
        gl_.GenRenderbuffers(1, &depth_);
        gl_.BindRenderbuffer(GL_RENDERBUFFER, depth_);
        // A sample count of 0 gives ordinary storage, so the function table needs no separate
        // RenderbufferStorage entry.
        gl_.RenderbufferStorageMultisample(GL_RENDERBUFFER, 0, GL_DEPTH_COMPONENT24, width, height);
        gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    }
    // The check looks at the framebuffer bound last: msFbo_ when multisampling, otherwise fbo_.
    if (gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log::Error("render", "the {}x{} frame buffer is incomplete", width, height);
    }
}

// ---------------------------------------------------------------------------
// Resources

Gpu::MeshBuffers& Gpu::Upload(const Mesh& mesh, FrameStats& stats) {
    // The lookup adds an empty slot for a mesh not seen before, which the code below fills. The
    // caller gets buffers that match the mesh's present versions.
    auto& slot = meshes_[&mesh];
    // A new mesh may reuse the address of a destroyed one: the Ref tells them apart.
    if (slot && slot->mesh.Get() != &mesh) {
        gl_.DeleteVertexArrays(1, &slot->vao);
        gl_.DeleteBuffers(1, &slot->vertices);
        gl_.DeleteBuffers(1, &slot->indices);
        slot.reset();
    }
    if (!slot) {
        slot = std::make_unique<MeshBuffers>();
        slot->mesh = Ref<const Mesh>(&mesh);
        gl_.GenVertexArrays(1, &slot->vao);
        gl_.GenBuffers(1, &slot->vertices);
        gl_.GenBuffers(1, &slot->indices);
        // The attribute layout and the index buffer binding are stored in the bound vertex array,
        // so it comes first. DrawInstances then gets both back by binding this one object.
        gl_.BindVertexArray(slot->vao);
        gl_.BindBuffer(GL_ARRAY_BUFFER, slot->vertices);
        auto attrib = [&](GLuint index, GLint size, size_t offset) {
            FloatAttribute(index, size, sizeof(Vertex), offset);
        };
        attrib(0, 3, offsetof(Vertex, position));
        attrib(1, 3, offsetof(Vertex, normal));
        attrib(2, 2, offsetof(Vertex, uv));
        attrib(3, 4, offsetof(Vertex, colour));
        gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, slot->indices);
        // Attributes 4 to 7 take the columns of the model matrix and 8 the colour. A divisor of 1
        // moves them on once per instance instead of once per vertex. Their pointers are left to
        // DrawInstances, because the start offset changes from draw to draw.
        for (GLuint i = 4; i <= 8; ++i) {
            gl_.EnableVertexAttribArray(i);
            gl_.VertexAttribDivisor(i, 1);
        }
        gl_.BindVertexArray(0);
    }
    MeshBuffers& b = *slot;
    b.lastUsed = frame_;
    // The cast is for TakeDirtyRange, which cannot be called on a const mesh.
    auto& m = const_cast<Mesh&>(mesh);
    if (b.version != mesh.Version()) {
        gl_.BindBuffer(GL_ARRAY_BUFFER, b.vertices);
        gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Vertices().size_bytes()),
                       mesh.Vertices().data(), GL_DYNAMIC_DRAW);
        // The index buffer binding belongs to the bound vertex array. Unbinding first keeps the
        // next bind from replacing the indices of whatever mesh was drawn last.
        gl_.BindVertexArray(0);
        gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices);
        gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Indices().size_bytes()),
                       mesh.Indices().data(), GL_STATIC_DRAW);
        b.indexCount = static_cast<GLsizei>(mesh.Indices().size());
        b.version = mesh.Version();
        b.editVersion = mesh.EditVersion();
        // The full upload already covers pending edits, so their range is taken and dropped.
        m.TakeDirtyRange();
        ++stats.meshesUploaded;
    } else if (b.editVersion != mesh.EditVersion()) {
        // first and count are in vertices and are scaled to bytes below: first 10 and count 4
        // rewrite vertices 10 to 13 in place. The index buffer is not touched here, so a change of
        // indices reaches the GPU only through Version.
        const auto [first, count] = m.TakeDirtyRange();
        if (count > 0) {
            gl_.BindBuffer(GL_ARRAY_BUFFER, b.vertices);
            gl_.BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * sizeof(Vertex)),
                              static_cast<GLsizeiptr>(count * sizeof(Vertex)),
                              mesh.Vertices().data() + first);
            ++stats.rangesUploaded;
        }
        // Set even when the range was empty, or this branch would be entered again at each use.
        b.editVersion = mesh.EditVersion();
    }
    return b;
}

// Sends the pixels again only when the version has changed. The GL name stays the same across
// versions, which lets DrawCanvas compare names to find neighbours that can share a draw.
GLuint Gpu::TextureFor(const Texture& texture) {
    TextureEntry& e = textures_[&texture];
    if (e.id && e.version == texture.Version()) return e.id;
    if (!e.id) gl_.GenTextures(1, &e.id);
    gl_.BindTexture(GL_TEXTURE_2D, e.id);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.Width(), texture.Height(), 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, texture.Pixels().rgba.data());
    // The smaller levels must be rebuilt after each upload, since the minifying filter set below
    // reads them.
    gl_.GenerateMipmap(GL_TEXTURE_2D);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    e.version = texture.Version();
    return e.id;
}

// An atlas is sent the first time its font is drawn and not again, so a later change to the bitmap
// would not show.
GLuint Gpu::AtlasFor(const Font& font) {
    GLuint& id = atlases_[&font];
    if (id) return id;
    const Bitmap& atlas = font.Atlas();
    gl_.GenTextures(1, &id);
    gl_.BindTexture(GL_TEXTURE_2D, id);
    // The atlas has one byte per texel, so a row need not be a multiple of 4 bytes. At GL's
    // default alignment of 4, a width of 5 would be read as 8 bytes per row and the glyphs would
    // come out sheared.
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width, atlas.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                   atlas.rgba.data());
    // Only level 0 exists. GL's default minifying filter wants mipmaps, and without this line the
    // texture would count as incomplete.
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

// DrawFrame calls this on each 60th frame, so idle buffers go a little late. A mesh last used in
// frame 1020 is 600 frames idle at frame 1620 and stays; at 1680 it is 660 idle and goes. If it is
// drawn again, Upload builds it anew.
void Gpu::Prune() {
    // Buffers of meshes that are gone, or unused for a while, are freed.
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        MeshBuffers& b = *it->second;
        // Only the key's address is compared. The mesh behind it may be gone, so nothing may be
        // read through the key.
        if (b.mesh.Get() != it->first || frame_ - b.lastUsed > 600) {
            gl_.DeleteVertexArrays(1, &b.vao);
            gl_.DeleteBuffers(1, &b.vertices);
            gl_.DeleteBuffers(1, &b.indices);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---------------------------------------------------------------------------
// Passes

namespace {

// Goes into the last component of a vertex's shape, the slot where DrawCanvas puts a quad's own
// shape number. The two kinds of number must therefore stay apart.
constexpr float kGlyphKind = 3;

// Four corners of a quad (two triangles) into sprite vertices.
template <class V>
void PushQuad(std::vector<V>& out, const Vector3 corners[4], const Rect& uv, const Colour& colour,
              Vector2 half, Vector4 shape, Vector4 fill) {
    // Corners run low x and low y, then high y, then both high, then high x, and callers must pass
    // theirs in this order. locals puts the origin at the centre of the quad.
    const Vector2 locals[4] = {{-half.x, -half.y}, {-half.x, half.y}, {half.x, half.y}, {half.x, -half.y}};
    const Vector2 uvs[4] = {uv.min, {uv.min.x, uv.Max().y}, uv.Max(), {uv.Max().x, uv.min.y}};
    // The triangles 0 1 2 and 0 2 3 share a diagonal. Corners are repeated because DrawSprites
    // draws without indices, so one quad adds 6 vertices.
    for (int i : {0, 1, 2, 0, 2, 3}) out.push_back({corners[i], uvs[i], colour, locals[i], shape, fill});
}

}  // namespace

// Draws one batch in a single call, under the blend, depth and scissor state that the caller has
// set. The vertices replace the whole content of spriteBuffer_, so nothing carries over from the
// batch before. The transform takes positions straight to clip space.
void Gpu::DrawSprites(const std::vector<SpriteVertex>& vertices, const Matrix4& transform, GLuint texture,
                      SpriteLook look, FrameStats& stats) {
    if (vertices.empty()) return;
    // A texture moves plain and filled shapes to their textured variants. The glyph looks stay as
    // they are, because their texture is the font atlas.
    if (texture && look == SpriteLook::Shapes) look = SpriteLook::TexturedShapes;
    if (texture && look == SpriteLook::FilledShapes) look = SpriteLook::TexturedFilledShapes;
    Program& sprite = spritePrograms_[static_cast<int>(look)];
    gl_.UseProgram(sprite.id);
    gl_.UniformMatrix4fv(sprite["uTransform"], 1, GL_FALSE, glm::value_ptr(transform));
    gl_.Uniform1i(sprite["uTexture"], 0);
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.BindTexture(GL_TEXTURE_2D, texture ? texture : whiteTexture_);
    gl_.BindVertexArray(spriteVao_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, spriteBuffer_);
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(SpriteVertex)),
                   vertices.data(), GL_STREAM_DRAW);
    gl_.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(vertices.size() / 3);
}

// ---------------------------------------------------------------------------
// The 3D pass: what the world shows is gathered once a frame from its live lists,
// then every camera draws it, opaque first, then transparent far to near.

void Gpu::Gather(World& world) {
    // Reset first, so that a world without a directional light gets the defaults and not last
    // frame's light. Of several lights, only the first in the live list counts.
    light_ = Light{};
    if (DirectionalLight* light = world.Live<DirectionalLight>().First()) {
        light_.direction = light->GetTransform().Forward();
        light_.colour = Vector3(light->colour) * light->intensity;
        light_.ambient = Vector3(light->ambient);
    }

    // Opaque renderers, grouped by mesh and look: one instanced draw per group,
    // groups in the order their first renderer comes.
    groups_.clear();
    opaque_.clear();
    transparent_.clear();
    for (MeshRenderer* r : world.Live<MeshRenderer>()) {
        const Mesh* mesh = r->DrawnMesh();
        if (!mesh || mesh->Indices().empty()) continue;
        const Material& m = r->DrawnMaterial();
        if (m.mode == BlendMode::Transparent) {
            // A mesh with no alpha left would change nothing on screen. The 0 is a placeholder for
            // the depth, which DrawTransparent works out for each camera.
            if (m.colour.a * r->colour.a > 0)
                transparent_.push_back({Transparent::MeshItem, r->GetTransform().Position(), 0, r});
            continue;
        }
        // One instanced draw has a single mesh, lighting variant and texture, so these three make
        // the key. Colour is left out because it travels with the instance: a red and a blue cube
        // can share a draw.
        const GroupKey key{mesh, m.lit, m.texture.texture};
        auto it = std::find_if(groups_.begin(), groups_.end(), [&](const Group& g) { return g.key == key; });
        if (it == groups_.end()) {
            groups_.push_back({key, 0, 0, 0});
            // push_back may move the vector's storage, so the iterator is taken afresh.
            it = groups_.end() - 1;
        }
        ++it->count;
        const Matrix4& model = r->GetTransform().LocalToWorld();
        // The lengths of the matrix columns are the scales along the axes, and the largest is
        // used, as a smaller one could make the sphere too small. Bounds of 2 x 2 x 1 have a
        // diagonal of 3; at scale 2 the size is 6 and the radius 3.
        const float scale = std::max({glm::length(Vector3(model[0])), glm::length(Vector3(model[1])),
                                      glm::length(Vector3(model[2]))});
        const float size = glm::length(mesh->BoundsMax() - mesh->BoundsMin()) * scale;
        it->extent = std::max(it->extent, size);
        const Vector3 centre = Vector3(model * Vector4((mesh->BoundsMin() + mesh->BoundsMax()) * 0.5f, 1));
        opaque_.push_back({static_cast<size_t>(it - groups_.begin()), Instance{model, m.colour * r->colour},
                           Sphere{centre, size * 0.5f}});
    }
    // Small things first: they stand in front of the big ones (a ground under its
    // blocks), whose hidden pixels the depth test then passes over unshaded.
    groupOrder_.resize(groups_.size());
    // Indices are sorted instead of the groups themselves, because opaque_ refers to groups by
    // position.
    for (size_t g = 0; g < groups_.size(); ++g) groupOrder_[g] = g;
    std::stable_sort(groupOrder_.begin(), groupOrder_.end(),
                     [&](size_t a, size_t b) { return groups_[a].extent < groups_[b].extent; });
    // Every group's instances side by side in one buffer, in renderer order.
    size_t next = 0;
    // Turns counts into start positions, then clears count to serve as a write cursor. Groups of 3
    // and 2 get first 0 and 3, with 5 instances in all; the loop below brings the counts back to 3
    // and 2.
    for (Group& g : groups_) {
        g.first = next;
        next += g.count;
        g.count = 0;
    }
    instances_.resize(next);
    bounds_.resize(next);
    for (const Opaque& o : opaque_) {
        Group& g = groups_[o.group];
        // A sphere and its instance share one index, which DrawOpaque relies on. The cursor
        // therefore moves on only with the second write.
        bounds_[g.first + g.count] = o.bounds;
        instances_[g.first + g.count++] = o.instance;
    }

    for (WorldText* t : world.Live<WorldText>()) {
        if (!t->text.empty() && t->colour.a > 0)
            transparent_.push_back({Transparent::TextItem, t->GetTransform().Position(), 0, t});
    }
    for (ParticleSystem* ps : world.Live<ParticleSystem>()) {
        if (!ps->Particles().empty())
            transparent_.push_back({Transparent::ParticleItem, ps->GetTransform().Position(), 0, ps});
    }
}

// Draws the gathered lists through one camera, over what earlier cameras left. A clear mode other
// than the two handled here keeps both colour and depth.
void Gpu::DrawCamera(Camera& camera, int width, int height, FrameStats& stats) {
    const Matrix4 viewProjection =
        camera.Projection(static_cast<float>(width) / static_cast<float>(height)) * camera.View();
    // The new number tells UseMeshProgram that the camera and light values held by the programs
    // are out of date, so it must go up before the first draw of the pass.
    ++cameraPass_;
    viewProjection_ = viewProjection;
    if (camera.clear == ClearMode::Colour) {
        const Colour& bg = camera.background;
        // The frame holds premultiplied colour, so blending keeps alpha exact.
        gl_.ClearColor(bg.r * bg.a, bg.g * bg.a, bg.b * bg.a, bg.a);
        // Clear obeys the depth mask: with writes off, the old depth would stay.
        gl_.DepthMask(GL_TRUE);
        gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (camera.clear == ClearMode::DepthOnly) {
        gl_.DepthMask(GL_TRUE);
        gl_.Clear(GL_DEPTH_BUFFER_BIT);
    }
    DrawOpaque(camera, stats);
    DrawTransparent(camera, viewProjection, stats);
    gl_.DepthMask(GL_TRUE);
    gl_.BindVertexArray(0);
}

// Draws a run of the instances that the caller has already put into instanceBuffer_. Upload comes
// before the binds because it may bind other buffers and vertex arrays itself.
void Gpu::DrawInstances(const Mesh& mesh, size_t first, size_t count, FrameStats& stats) {
    MeshBuffers& b = Upload(mesh, stats);
    gl_.BindVertexArray(b.vao);
    gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    // GL 3.3 and GLES 3.0 have no draw with a base instance, so the start is worked into the
    // attribute pointers. With first 2, the matrix columns begin at 2 * sizeof(Instance) plus 0,
    // 16, 32 and 48 bytes.
    const size_t base = first * sizeof(Instance);
    for (GLuint i = 0; i < 4; ++i) {
        gl_.VertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<const void*>(base + i * sizeof(Vector4)));
    }
    gl_.VertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(base + offsetof(Instance, colour)));
    gl_.DrawElementsInstanced(GL_TRIANGLES, b.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
    ++stats.drawCalls;
    stats.triangles += b.indexCount / 3 * static_cast<int>(count);
}

// Uniform values stay with their program, so camera and light are sent once per program and camera
// pass. DrawCamera must have set viewProjection_ and Gather light_ by then. uOpaque is left to the
// callers, since it changes within a pass.
Gpu::Program& Gpu::UseMeshProgram(bool lit, bool textured) {
    Program& p = meshPrograms_[(lit ? 1 : 0) | (textured ? 2 : 0)];
    gl_.UseProgram(p.id);
    if (p.camera != cameraPass_) {
        p.camera = cameraPass_;
        gl_.UniformMatrix4fv(p["uViewProjection"], 1, GL_FALSE, glm::value_ptr(viewProjection_));
        gl_.Uniform3f(p["uLightDirection"], light_.direction.x, light_.direction.y, light_.direction.z);
        gl_.Uniform3f(p["uLightColour"], light_.colour.x, light_.colour.y, light_.colour.z);
        gl_.Uniform3f(p["uAmbient"], light_.ambient.x, light_.ambient.y, light_.ambient.z);
        gl_.Uniform1i(p["uTexture"], 0);
    }
    return p;
}

void Gpu::DrawOpaque(const Camera& camera, FrameStats& stats) {
    gl_.Enable(GL_DEPTH_TEST);
    gl_.DepthFunc(GL_LEQUAL);
    gl_.Enable(GL_CULL_FACE);
    gl_.CullFace(GL_BACK);
    // Front faces wind clockwise here. GL's default is the other way round and would cull the
    // sides that should show.
    gl_.FrontFace(GL_CW);
    gl_.Disable(GL_BLEND);
    gl_.DepthMask(GL_TRUE);
    gl_.ActiveTexture(GL_TEXTURE0);
    // Only what can be in view: a sphere round each instance against the six
    // planes of the camera's view volume (a software renderer sets up every
    // triangle it is given, seen or not).
    Vector4 planes[6];
    // In clip space a point is in view where x, y and z lie between -w and w, so w + row and w -
    // row must both be at least 0. The matrix is indexed by column first, hence a row is picked
    // out of four columns.
    for (int axis = 0; axis < 3; ++axis) {
        const Vector4 row(viewProjection_[0][axis], viewProjection_[1][axis], viewProjection_[2][axis],
                          viewProjection_[3][axis]);
        const Vector4 w(viewProjection_[0][3], viewProjection_[1][3], viewProjection_[2][3], viewProjection_[3][3]);
        planes[axis * 2] = w + row;
        planes[axis * 2 + 1] = w - row;
    }
    // Divided by the length of its normal, a plane gives true distances that can be compared with
    // a radius. The lower limit prevents a division by zero.
    for (Vector4& plane : planes) plane /= std::max(glm::length(Vector3(plane)), 1e-12f);
    auto inView = [&](const Sphere& s) {
        // A sphere is dropped only if it lies wholly outside one plane: with radius 2, a distance
        // of -1.5 stays and -2.5 goes. Some spheres near the corners of the volume pass although
        // they are out of view, which costs time but leaves no holes.
        for (const Vector4& plane : planes)
            if (glm::dot(Vector3(plane), s.centre) + plane.w < -s.radius) return false;
        return true;
    };
    // Near to far within a group, for the same reason as the group order.
    const Vector3 eye = camera.GetTransform().Position();
    const Vector3 forward = camera.GetTransform().Forward();
    auto depth = [&](size_t i) { return glm::dot(Vector3(instances_[i].model[3]) - eye, forward); };
    visible_.clear();
    drawn_.clear();
    drawnRanges_.assign(groups_.size(), {0, 0});
    for (size_t g = 0; g < groups_.size(); ++g) {
        const size_t start = visible_.size();
        for (size_t i = groups_[g].first; i < groups_[g].first + groups_[g].count; ++i)
            if (inView(bounds_[i])) visible_.push_back(i);
        std::stable_sort(visible_.begin() + static_cast<std::ptrdiff_t>(start), visible_.end(),
                         [&](size_t a, size_t b) { return depth(a) < depth(b); });
        // The range counts positions in visible_, which are the same in drawn_. If groups of 3 and
        // 2 lose only instance 1, visible_ holds 0, 2, 3, 4 and the ranges are {0, 2} and {2, 2}.
        drawnRanges_[g] = {start, visible_.size() - start};
    }
    for (const size_t i : visible_) drawn_.push_back(instances_[i]);
    // Uploaded for each camera: a transparent mesh of the previous one reused the buffer.
    if (!drawn_.empty()) {
        gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(drawn_.size() * sizeof(Instance)), drawn_.data(),
                       GL_STREAM_DRAW);
    }
    for (const size_t index : groupOrder_) {
        const auto [first, count] = drawnRanges_[index];
        if (count == 0) continue;
        const Group& g = groups_[index];
        Program& p = UseMeshProgram(g.key.lit, g.key.texture != nullptr);
        gl_.Uniform1i(p["uOpaque"], 1);
        if (g.key.texture) gl_.BindTexture(GL_TEXTURE_2D, TextureFor(*g.key.texture));
        DrawInstances(*g.key.mesh, first, count, stats);
    }
}

// Draws the items one after another, since blending depends on order. It must follow DrawOpaque,
// whose depth test stays on and lets opaque things hide what is behind them.
void Gpu::DrawTransparent(const Camera& camera, const Matrix4& viewProjection, FrameStats& stats) {
    if (transparent_.empty()) return;
    const Transform& eye = camera.GetTransform();
    const Vector3 cameraPosition = eye.Position();
    const Vector3 cameraForward = eye.Forward();
    const Vector3 cameraRight = eye.Right();
    const Vector3 cameraUp = eye.Up();
    // Far to near; at equal depth, in creation order.
    for (Transparent& item : transparent_) item.depth = glm::dot(item.position - cameraPosition, cameraForward);
    // The id settles ties, because std::sort is not stable: without it, overlapping items of equal
    // depth could swap places from frame to frame.
    std::sort(transparent_.begin(), transparent_.end(), [](const Transparent& a, const Transparent& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.component->Id() < b.component->Id();
    });

    gl_.Enable(GL_BLEND);
    gl_.BlendEquation(GL_FUNC_ADD);
    // Colour is weighted by its alpha while alpha adds up as coverage, which keeps the frame
    // premultiplied. Full red with alpha 0.5 over an empty pixel gives red 0.5 and alpha 0.5.
    gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // With depth writes on, a transparent surface could hide another one drawn after it.
    gl_.DepthMask(GL_FALSE);
    sprites_.clear();
    // Neighbouring texts of one font (floating labels come in crowds) share a draw.
    auto textFont = [&](size_t k) -> const Font* {
        // Past the end the answer is null, which differs from the address of a font, so the last
        // run of texts is drawn too. The kind is tested before the cast, as the component may be
        // of another type.
        if (k >= transparent_.size() || transparent_[k].kind != Transparent::TextItem) return nullptr;
        return &static_cast<WorldText*>(transparent_[k].component)->GetFont();
    };
    for (size_t k = 0; k < transparent_.size(); ++k) {
        const Transparent& item = transparent_[k];
        if (item.kind == Transparent::MeshItem) {
            auto* r = static_cast<MeshRenderer*>(item.component);
            const Material& m = r->DrawnMaterial();
            const Texture* texture = m.texture.texture;
            const Instance one{r->GetTransform().LocalToWorld(), m.colour * r->colour};
            Program& p = UseMeshProgram(m.lit, texture != nullptr);
            // Set for each mesh, since a text or particle item before it turns culling off.
            gl_.Enable(GL_CULL_FACE);
            gl_.Uniform1i(p["uOpaque"], 0);
            gl_.ActiveTexture(GL_TEXTURE0);
            if (texture) gl_.BindTexture(GL_TEXTURE_2D, TextureFor(*texture));
            // This overwrites the opaque instances in the shared buffer, which is allowed because
            // their draws for this camera have been issued.
            gl_.BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
            gl_.BufferData(GL_ARRAY_BUFFER, sizeof(Instance), &one, GL_STREAM_DRAW);
            DrawInstances(*r->DrawnMesh(), 0, 1, stats);
            continue;
        }
        // A text seen from behind has the opposite winding and would vanish with culling on.
        gl_.Disable(GL_CULL_FACE);
        if (item.kind == Transparent::TextItem) {
            const auto& t = *static_cast<WorldText*>(item.component);
            PushText(t, sprites_);
            // Texts pile up in sprites_ until the next item has another font or is no text: fonts
            // A, A, B make two draws. A run is drawn before another kind of item begins, so the
            // far-to-near order holds and particles find sprites_ empty.
            if (textFont(k + 1) != &t.GetFont()) {
                DrawSprites(sprites_, viewProjection, AtlasFor(t.GetFont()), SpriteLook::OutlinedGlyphs, stats);
                sprites_.clear();
            }
        } else {
            const auto& ps = *static_cast<ParticleSystem*>(item.component);
            for (const auto& p : ps.Particles()) {
                const float t = p.age / p.lifetime;
                const float half = ps.SizeAt(t) * 0.5f;
                const Colour colour = ps.ColourAt(t);
                // Built from the camera's right and up, the quad faces the camera however the
                // particle system is turned.
                const Vector3 r = cameraRight * half, u = cameraUp * half;
                const Vector3 corners[4] = {p.position - r - u, p.position - r + u, p.position + r + u,
                                            p.position + r - u};
                PushQuad(sprites_, corners, Rect{{0, 0}, {1, 1}}, colour, {half, half}, {half, half, 0, 2},
                         {0, 0, 0, 0});
            }
            DrawSprites(sprites_, viewProjection, 0, SpriteLook::Shapes, stats);
            sprites_.clear();
        }
    }
}

// Lays the text out in its local plane around the point that align and valign choose, then takes
// the corners into the world through the model matrix. Vertices are appended, so several texts can
// share a batch.
void Gpu::PushText(const WorldText& t, std::vector<SpriteVertex>& out) {
    const Font& font = t.GetFont();
    const Matrix4& model = t.GetTransform().LocalToWorld();
    const float size = t.size;
    const auto lines = font.BreakLines(t.text, size);
    const float ascent = font.Ascent(size), descent = font.Descent(size), lineHeight = font.LineHeight(size);
    // From the top of the first line to the bottom of the last. Ascent 0.8, descent 0.2, line
    // height 1.2 and 3 lines give 3.4. Centred, the top is at 1.7, the baselines at 0.9, -0.3 and
    // -1.5, and the bottom at -1.7.
    const float block = ascent + descent + lineHeight * static_cast<float>(lines.size() - 1);
    float top = 0;
    if (t.valign == VAlign::Middle) top = block * 0.5f;
    if (t.valign == VAlign::Bottom) top = block;
    float baseline = top - ascent;
    // Every world text takes the outlined program, so that texts with and
    // without a rim share draws: a text without one has a rim of its own colour
    // on its own edge, which draws exactly the plain glyph.
    const bool outlined = t.outlineColour.a > 0 && t.outlineWidth > 0;
    // The rim fades with its text: an outline alpha of 0.8 on a text of alpha 0.5 gives 0.4.
    const Colour rim = outlined ? Colour(Vector3(t.outlineColour), t.outlineColour.a * t.colour.a) : t.colour;
    // The rim's edge below the outline's 0.5, in the field's units (0.5 at its reach).
    const float edge =
        outlined ? 0.5f * std::min(t.outlineWidth, WorldText::kMaxOutlineEms) / Font::FieldReachEms() : 0.0f;
    for (const auto& line : lines) {
        const float w = font.Measure(line, size);
        // Each line is placed by its own width: one that is 4 wide starts at 0, -2 or -4.
        const float x = t.align == HAlign::Left ? 0 : t.align == HAlign::Centre ? -w * 0.5f : -w;
        for (const GlyphQuad& g : font.Layout(line, size)) {
            const Vector2 lo = g.rect.min + Vector2(x, baseline), hi = lo + g.rect.size;
            const Vector3 corners[4] = {
                Vector3(model * Vector4(lo.x, lo.y, 0, 1)), Vector3(model * Vector4(lo.x, hi.y, 0, 1)),
                Vector3(model * Vector4(hi.x, hi.y, 0, 1)), Vector3(model * Vector4(hi.x, lo.y, 0, 1))};
            PushQuad(out, corners, g.uv, t.colour, g.rect.size * 0.5f, {0, 0, edge, kGlyphKind},
                     {rim.r, rim.g, rim.b, rim.a});
        }
        baseline -= lineHeight;
    }
}

// Paints the items in list order with no depth test, so later ones cover earlier ones and the
// scene.
void Gpu::DrawCanvas(const Canvas2D& canvas, int width, int height, FrameStats& stats) {
    const auto& items = canvas.Items();
    if (items.empty()) return;
    gl_.Disable(GL_DEPTH_TEST);
    gl_.Disable(GL_CULL_FACE);
    gl_.Enable(GL_BLEND);
    gl_.BlendEquation(GL_FUNC_ADD);
    gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_.Enable(GL_SCISSOR_TEST);
    // Canvas units are target pixels; a canvas of another size is stretched to fit.
    const Matrix4 ortho = glm::ortho(0.0f, canvas.Size().x, 0.0f, canvas.Size().y, -1.0f, 1.0f);
    const Vector2 toPixels(static_cast<float>(width) / canvas.Size().x,
                           static_cast<float>(height) / canvas.Size().y);
    std::vector<SpriteVertex> batch;
    size_t i = 0;
    while (i < items.size()) {
        // Neighbours with the same texture and clip share one draw.
        const auto& first = items[i];
        // Textures and atlases draw their names from the same GL name space, so equal names mean
        // the same image, and glyphs do not end up in a batch of textured quads.
        GLuint texture = first.font           ? AtlasFor(*first.font)
                         : first.quad.texture ? TextureFor(*first.quad.texture)
                                              : 0;
        const Rect clip = first.clip;
        batch.clear();
        bool filled = false;
        for (; i < items.size(); ++i) {
            const auto& it = items[i];
            GLuint t = it.font ? AtlasFor(*it.font) : it.quad.texture ? TextureFor(*it.quad.texture) : 0;
            // The clip is a scissor box, which holds for a whole draw, so a new clip has to end
            // the batch. i stays on the item that differs, and that item opens the next batch.
            if (t != texture || it.clip.min != clip.min || it.clip.size != clip.size) break;
            const Quad& q = it.quad;
            const Vector2 lo = q.rect.min, hi = q.rect.Max();
            const Vector3 corners[4] = {{lo.x, lo.y, 0}, {lo.x, hi.y, 0}, {hi.x, hi.y, 0}, {hi.x, lo.y, 0}};
            const Vector2 half = q.rect.size * 0.5f;
            const float kind = it.font ? kGlyphKind : static_cast<float>(static_cast<int>(q.shape));
            // Two switches packed into one float: 1 for filling from the end, 2 for clockwise, 3
            // for both.
            const float flags = (q.fillFromEnd ? 1.0f : 0.0f) + (q.fillClockwise ? 2.0f : 0.0f);
            // A single quad with a fill puts the whole batch on the variant that handles fills.
            filled = filled || q.fill != FillMethod::None;
            PushQuad(batch, corners, q.uv, q.colour, half, {half.x, half.y, q.cornerRadius, kind},
                     {static_cast<float>(static_cast<int>(q.fill)), std::clamp(q.fillAmount, 0.0f, 1.0f),
                      flags, q.fillStartAngle});
        }
        // Rounded outward so that partly covered pixels are kept. At a scale of 1.5, a clip from
        // 11 to 21 spans 16.5 to 31.5 and becomes 16 to 32, 16 pixels wide. Canvas and scissor box
        // both count y from the bottom, so nothing is flipped.
        const Vector2 c0 = glm::floor(clip.min * toPixels), c1 = glm::ceil(clip.Max() * toPixels);
        gl_.Scissor(static_cast<GLint>(c0.x), static_cast<GLint>(c0.y), static_cast<GLsizei>(c1.x - c0.x),
                    static_cast<GLsizei>(c1.y - c0.y));
        const SpriteLook look = first.font ? SpriteLook::Glyphs : filled ? SpriteLook::FilledShapes : SpriteLook::Shapes;
        DrawSprites(batch, ortho, texture, look, stats);
    }
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.BindVertexArray(0);
}

// Hashes what the 3D picture is made from and compares the result with that of the previous call.
// It must run after Gather, which fills the lists, and before the camera passes, which reorder
// transparent_.
bool Gpu::SceneAsBefore(const std::vector<Camera*>& cameras, int width, int height) {
    Fnv1a key;
    key.Add(width);
    key.Add(height);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    for (const Camera* c : cameras) {
        key.Add(c->Projection(aspect) * c->View());
        key.Add(c->clear);
        key.Add(c->background);
    }
    key.Add(light_.direction);
    key.Add(light_.colour);
    key.Add(light_.ambient);
    sceneMeshesNow_.clear();
    // Versions and counts go in instead of the vertices, which would take long to hash. The
    // reference stored here lets the next call notice that the mesh was destroyed.
    auto mesh = [&](const Mesh& m) {
        key.Add(m.Version());
        key.Add(m.EditVersion());
        key.Add(m.VertexCount());
        key.Add(m.Indices().size());
        sceneMeshesNow_.emplace_back(&m);
    };
    for (const Group& g : groups_) {
        mesh(*g.key.mesh);
        key.Add(g.key.lit);
        key.Add(g.key.texture ? g.key.texture->Version() : 0);
        key.Add(g.count);
    }
    // This reads raw bytes, so a field added to Instance must leave no padding: its bytes could
    // differ between equal scenes.
    key.Bytes(instances_.data(), instances_.size() * sizeof(Instance));
    for (const Transparent& item : transparent_) {
        key.Add(item.kind);
        if (item.kind == Transparent::MeshItem) {
            const auto* r = static_cast<const MeshRenderer*>(item.component);
            const Material& m = r->DrawnMaterial();
            mesh(*r->DrawnMesh());
            key.Add(r->GetTransform().LocalToWorld());
            key.Add(m.colour * r->colour);
            key.Add(m.lit);
            key.Add(m.texture.texture ? m.texture.texture->Version() : 0);
        } else if (item.kind == Transparent::TextItem) {
            const auto* t = static_cast<const WorldText*>(item.component);
            key.Add(std::string_view(t->text));
            key.Add(&t->GetFont());
            key.Add(t->GetTransform().LocalToWorld());
            key.Add(t->colour);
            key.Add(t->size);
            key.Add(t->align);
            key.Add(t->valign);
            key.Add(t->outlineColour);
            key.Add(t->outlineWidth);
        } else {
            const auto* ps = static_cast<const ParticleSystem*>(item.component);
            key.Add(ps->ColourAt(0));
            key.Add(ps->ColourAt(1));
            key.Add(ps->SizeAt(0));
            key.Add(ps->SizeAt(1));
            for (const auto& particle : ps->Particles()) {
                key.Add(particle.position);
                key.Add(particle.age);
                key.Add(particle.lifetime);
            }
        }
    }
    // A mesh destroyed since (its address perhaps reused by another) is a change
    // whatever the numbers say.
    const bool meshesLive = std::all_of(sceneMeshes_.begin(), sceneMeshes_.end(),
                                        [](const Ref<const Mesh>& m) { return m.Get() != nullptr; });
    // sceneKeyValid_ keeps the first call from being compared with a key that was never worked
    // out.
    const bool same = sceneKeyValid_ && key.Value() == sceneKey_ && meshesLive;
    sceneKey_ = key.Value();
    sceneKeyValid_ = true;
    // The references of this call become the ones to check next time, and both vectors keep their
    // storage.
    std::swap(sceneMeshes_, sceneMeshesNow_);
    return same;
}

// Copies the scene into a buffer of its own, which is rebuilt when the size changes. DrawFrame
// calls it before the canvas is drawn, so the picture holds the 3D scene alone.
bool Gpu::KeepScene(GLuint frame, int width, int height) {
    if (sceneWidth_ != width || sceneHeight_ != height || !sceneFbo_) {
        gl_.DeleteFramebuffers(1, &sceneFbo_);
        gl_.DeleteRenderbuffers(1, &sceneColour_);
        gl_.GenRenderbuffers(1, &sceneColour_);
        gl_.BindRenderbuffer(GL_RENDERBUFFER, sceneColour_);
        gl_.RenderbufferStorageMultisample(GL_RENDERBUFFER, 0, GL_RGBA8, width, height);
        gl_.GenFramebuffers(1, &sceneFbo_);
        gl_.BindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
        gl_.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColour_);
        sceneWidth_ = width;
        sceneHeight_ = height;
        if (gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            log::Warning("render", "the {}x{} buffer for a still scene is incomplete: still scenes are drawn anew",
                         width, height);
            return false;
        }
    }
    CopyFrame(frame, sceneFbo_, width, height);
    return true;
}

// Copies colour only, pixel for pixel. A scissor box would clip the blit, so the test is switched
// off. The read and draw bindings stay changed, and the caller must bind its own framebuffer
// again.
void Gpu::CopyFrame(GLuint from, GLuint to, int width, int height) {
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, from);
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// Draws one whole frame into the window or, with intoWindow false, into the offscreen targets that
// Present and Read use. stats is reset at the start and then holds the figures of this frame
// alone.
void Gpu::DrawFrame(World& world, const Canvas2D& canvas, int width, int height, FrameStats& stats,
                    const std::function<void(const GlPass&)>& glOverlays, bool intoWindow) {
    ++frame_;
    stats = {};
    if (!intoWindow) EnsureTargets(width, height);
    const GLuint frame = intoWindow ? 0 : samples_ > 1 ? msFbo_ : fbo_;
    gl_.BindFramebuffer(GL_FRAMEBUFFER, frame);
    gl_.Viewport(0, 0, width, height);
    // Clear obeys the masks and the scissor box, so settings left over from earlier drawing could
    // leave parts of an old picture standing.
    gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_.DepthMask(GL_TRUE);
    gl_.Disable(GL_SCISSOR_TEST);
    // A covered canvas hides the scene: its colour is the frame's start, and no
    // camera draws (a software renderer would spend most of the frame on what
    // nobody sees).
    const std::optional<Colour>& cover = canvas.CoverColour();
    const Colour background = cover ? *cover : Colour{0, 0, 0, 1};
    gl_.ClearColor(background.r, background.g, background.b, 1);
    gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    std::vector<Camera*> cameras;
    if (!cover) cameras = world.Live<Camera>().ToVector();
    // Cameras of higher depth draw later and so on top; equal ones keep the order of the live
    // list.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](Camera* a, Camera* b) { return a->depth < b->depth; });
    if (!cameras.empty()) Gather(world);
    // A scene that would be drawn exactly as in the last frame (the game paused
    // under a panel) is copied from the picture kept then. The picture is kept
    // at the second frame alike, so a scene that changes every frame costs only
    // the comparison. Not where frames are multisampled (a kept picture cannot
    // be copied back into one) or on GLES, whose window framebuffer may not be
    // readable.
    const bool same = !cameras.empty() && samples_ <= 1 && !gles_ && SceneAsBefore(cameras, width, height);
    // For a scene that stands still from frame 1 on, frame 1 finds no match, frame 2 matches,
    // draws and keeps the picture, and frame 3 copies it. The comparison still runs in frame 3, so
    // the first change leads back to drawing.
    if (same && sceneKept_) {
        CopyFrame(sceneFbo_, frame, width, height);
        stats.sceneKept = true;
    } else {
        for (Camera* camera : cameras) DrawCamera(*camera, width, height, stats);
        // For a changed scene this becomes false without a call to KeepScene, so the outdated
        // picture is not copied later.
        sceneKept_ = same && KeepScene(frame, width, height);
    }
    // Copying and keeping the scene both leave other framebuffers bound, and the canvas has to
    // land on this one.
    gl_.BindFramebuffer(GL_FRAMEBUFFER, frame);
    DrawCanvas(canvas, width, height, stats);
    DrawGlOverlays(frame, width, height, glOverlays);

    // GL demands equal sizes when it resolves a multisampled buffer, so scaling has to wait until
    // Present.
    if (!intoWindow && samples_ > 1) {
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
        gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
        gl_.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (frame_ % 60 == 0) Prune();
}

// Runs the caller's own GL code with a known state set up before it. The call comes after the
// canvas and before the resolve, so overlays lie on top and also reach fbo_.
void Gpu::DrawGlOverlays(GLuint frame, int width, int height,
                         const std::function<void(const GlPass&)>& glOverlays) {
    if (!glOverlays) return;
    // The state Graphics::AddGlOverlay promises, set whatever the passes before left.
    gl_.BindFramebuffer(GL_FRAMEBUFFER, frame);
    gl_.Viewport(0, 0, width, height);
    gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_.DepthMask(GL_FALSE);
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.Disable(GL_DEPTH_TEST);
    gl_.Disable(GL_CULL_FACE);
    gl_.Disable(GL_STENCIL_TEST);
    gl_.Enable(GL_BLEND);
    gl_.BlendEquation(GL_FUNC_ADD);
    gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.BindTexture(GL_TEXTURE_2D, 0);
    // A sampler object left on the unit would override the filter and wrap settings of the
    // overlay's texture.
    gl_.BindSampler(0, 0);
    gl_.UseProgram(0);
    gl_.BindVertexArray(0);
    gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glOverlays(GlPass{gl_, gles_, width, height});
    // What the resolve and the next frame's passes take for granted.
    gl_.BindFramebuffer(GL_FRAMEBUFFER, frame);
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.ActiveTexture(GL_TEXTURE0);
    gl_.UseProgram(0);
    gl_.BindVertexArray(0);
    gl_.DepthMask(GL_TRUE);
}

// Shows the last offscreen frame, stretched if the window has another size. It reads fbo_, so
// DrawFrame must have run with intoWindow false before it.
void Gpu::Present(int width, int height) {
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const bool sameSize = width == width_ && height == height_;
    gl_.BlitFramebuffer(0, 0, width_, height_, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                        sameSize ? GL_NEAREST : GL_LINEAR);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Returns the last offscreen frame with straight alpha and the top row first, or an empty bitmap
// if there are no targets. ReadPixels has to wait for the GPU to finish, so a call holds up the
// frame.
Bitmap Gpu::Read() {
    Bitmap image;
    if (!fbo_) return image;
    image.width = width_;
    image.height = height_;
    const size_t row = static_cast<size_t>(width_) * 4;
    image.rgba.resize(row * static_cast<size_t>(height_));
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    // The buffer has no room for padding between rows. With an alignment of 8 and an odd width, GL
    // would add 4 bytes per row and write past the end.
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_.ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL rows run bottom up, PNG rows top down: turned over in place, as a second
    // frame-sized buffer costs more in fresh pages than the copying itself.
    std::uint8_t* const pixels = image.rgba.data();
    const size_t size = image.rgba.size();
    std::vector<std::uint8_t> spare(row);
    // Swaps rows from the outside in. With 5 rows, 0 and 4 change places, then 1 and 3, and the
    // middle row stays.
    for (int y = 0, last = height_ - 1; y < last - y; ++y) {
        std::uint8_t* top = pixels + static_cast<size_t>(y) * row;
        std::uint8_t* bottom = pixels + static_cast<size_t>(last - y) * row;
        std::memcpy(spare.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, spare.data(), row);
    }
    // The frame holds premultiplied colour. Most of a frame is opaque: runs of
    // 16 pixels whose alphas are all 255 are passed over without a look at each.
    auto straighten = [pixels](size_t from, size_t to) {
        // Divides colour by alpha with rounding: 64 at alpha 128 gives (16320 + 64) / 128 = 128. A
        // colour above its alpha would pass 255 and is capped. Alpha 255 needs no change, and
        // alpha 0 cannot be divided by.
        for (size_t p = from; p < to; p += 4) {
            const int a = pixels[p + 3];
            if (a == 0 || a == 255) continue;
            for (int c = 0; c < 3; ++c)
                pixels[p + c] = static_cast<std::uint8_t>(std::min(255, (pixels[p + c] * 255 + a / 2) / a));
        }
    };
    constexpr size_t kRun = 16 * 4;
    size_t p = 0;
    for (; p + kRun <= size; p += kRun) {
        // Keeps this value only if the alphas of all 16 pixels are 255; a single 254 clears a bit.
        // Alpha is the top byte of the word on little-endian machines, and the test relies on
        // that.
        std::uint32_t alphas = 0xff000000u;
        for (size_t k = 0; k < kRun; k += 4) {
            std::uint32_t pixel;
            std::memcpy(&pixel, pixels + p + k, 4);
            alphas &= pixel;
        }
        if (alphas != 0xff000000u) straighten(p, p + kRun);
    }
    // Takes the pixels after the last whole run, such as the last 6 of 70.
    straighten(p, size);
    return image;
}

}  // namespace engine::detail
