// Materials, renderers, cameras, lights and world texts, and their registration.
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/render.h"

namespace engine {

// Copies through the registered fields, so a member added to Material must also be registered
// below, or clones will keep its default.
std::unique_ptr<Material> Material::Clone() const {
    auto copy = std::make_unique<Material>();
    reflect::CopyFields(reflect::TypeOf<Material>(), *this, *copy);
    return copy;
}

// One object shared by the whole process: changing it changes what renderers without a material
// draw.
Material& Material::Default() {
    static Material material;
    return material;
}

// The renderer's own instance comes first, then the shared material, then the default.
const Material& Renderer::DrawnMaterial() const {
    if (instance_) return *instance_;
    if (Material* m = material.Get()) return *m;
    return Material::Default();
}

// The instance has to go, or DrawnMaterial would keep returning it instead of the new material.
// References from MaterialInstance are invalid afterwards.
void Renderer::SetSharedMaterial(Material* shared) {
    material = shared;
    instance_.reset();
}

// Cloned on first use from whatever is drawn now, so edits stay with this renderer and don't reach
// the shared or default material. Later changes to the shared material no longer show here.
Material& Renderer::MaterialInstance() {
    if (!instance_) instance_ = DrawnMaterial().Clone();
    return *instance_;
}

// An own mesh hides the assigned mesh, which hides the primitive. Null means there is nothing to
// draw.
const Mesh* MeshRenderer::DrawnMesh() const {
    if (own_) return own_.get();
    if (Mesh* m = mesh.Get()) return m;
    if (primitive != Primitive::None) return &Mesh::Builtin(primitive);
    return nullptr;
}

// Takes ownership and destroys any earlier own mesh, so references to that one become invalid.
Mesh& MeshRenderer::SetOwnMesh(std::unique_ptr<Mesh> owned) {
    ENGINE_ASSERT(owned, "SetOwnMesh needs a mesh");
    own_ = std::move(owned);
    return *own_;
}

// Makes an editable copy on first use, so changes don't touch a shared or built-in mesh. Only
// vertices and indices are copied; when nothing is drawn, the mesh starts empty.
Mesh& MeshRenderer::OwnMesh() {
    if (!own_) {
        auto copy = std::make_unique<Mesh>();
        if (const Mesh* drawn = DrawnMesh()) {
            copy->Set(std::vector<Vertex>(drawn->Vertices().begin(), drawn->Vertices().end()),
                      std::vector<std::uint32_t>(drawn->Indices().begin(), drawn->Indices().end()));
        }
        own_ = std::move(copy);
    }
    return *own_;
}

// The lowest depth wins among cameras tagged MainCamera, and untagged ones count only when none is
// tagged: a tagged camera at depth 5 beats an untagged one at 0. On equal depth the first in the
// list stays. Null without a world or a live camera.
Camera* Camera::Main() {
    World* world = World::TryCurrent();
    if (!world) return nullptr;
    Camera* tagged = nullptr;
    Camera* any = nullptr;
    // The world's live cameras: a handful, whatever the size of the scene.
    for (Camera* c : world->Live<Camera>()) {
        if (c->Owner().CompareTag("MainCamera") && (!tagged || c->depth < tagged->depth)) tagged = c;
        if (!any || c->depth < any->depth) any = c;
    }
    return tagged ? tagged : any;
}

// The inverse of the camera's placement, which takes world positions into camera space.
Matrix4 Camera::View() const {
    const Transform& t = GetTransform();
    // Scale never distorts what a camera sees.
    return glm::inverse(glm::translate(Matrix4(1), t.Position()) * glm::mat4_cast(t.Rotation()));
}

// Left-handed, with depth running from -1 at the near plane to 1 at the far one; ScreenRay depends
// on those two values. The field of view is vertical and in degrees, and aspect is width over
// height.
Matrix4 Camera::Projection(float aspect) const {
    return glm::perspectiveLH_NO(fieldOfView * math::Deg2Rad, aspect, nearClip, farClip);
}

// Returns pixels in x and y, with y up from the bottom edge, and the distance along the view
// direction in z. In an 800 by 600 view, ndc (0.5, 0) becomes (600, 300). A point behind the
// camera still gets pixel coordinates, so check that z is positive.
Vector3 Camera::WorldToScreen(const Vector3& world, Vector2 size) const {
    const Vector4 view = View() * Vector4(world, 1);
    const Vector4 clip = Projection(size.x / size.y) * view;
    // w is 0 for a point in the camera's own plane; it is put at the centre instead of dividing by
    // zero.
    const Vector2 ndc = clip.w != 0 ? Vector2(clip) / clip.w : Vector2(0);
    return {(ndc * 0.5f + 0.5f) * size, view.z};
}

// Undoes WorldToScreen for a pixel by unprojecting it on the near and far planes. The ray starts
// on the near plane, not at the camera's position, and its direction has unit length.
std::pair<Vector3, Vector3> Camera::ScreenRay(Vector2 pixel, Vector2 size) const {
    const Matrix4 inv = glm::inverse(Projection(size.x / size.y) * View());
    const Vector2 ndc = pixel / size * 2.0f - 1.0f;
    Vector4 nearPoint = inv * Vector4(ndc, -1, 1);
    Vector4 farPoint = inv * Vector4(ndc, 1, 1);
    // The inverse projection leaves w other than 1, so dividing by it is what gives real world
    // positions.
    const Vector3 a = Vector3(nearPoint) / nearPoint.w;
    const Vector3 b = Vector3(farPoint) / farPoint.w;
    return {a, glm::normalize(b - a)};
}

namespace {

// Runs during static initialisation, for its side effects; the bool only gives the lambda
// something to initialise. The quoted names are what data is matched against, so renaming one
// breaks data that uses the old name.
const bool registered = [] {
    using reflect::Register;
    reflect::RegisterEnum<Primitive>("Primitive", {{"None", Primitive::None},
                                                   {"Cube", Primitive::Cube},
                                                   {"Plane", Primitive::Plane},
                                                   {"Cylinder", Primitive::Cylinder},
                                                   {"Sphere", Primitive::Sphere},
                                                   {"Quad", Primitive::Quad}});
    reflect::RegisterEnum<BlendMode>(
        "BlendMode", {{"Opaque", BlendMode::Opaque}, {"Transparent", BlendMode::Transparent}});
    reflect::RegisterEnum<ClearMode>("ClearMode", {{"Colour", ClearMode::Colour},
                                                   {"DepthOnly", ClearMode::DepthOnly},
                                                   {"Nothing", ClearMode::Nothing}});
    reflect::RegisterEnum<HAlign>(
        "HAlign", {{"Left", HAlign::Left}, {"Centre", HAlign::Centre}, {"Right", HAlign::Right}});
    reflect::RegisterEnum<VAlign>(
        "VAlign", {{"Top", VAlign::Top}, {"Middle", VAlign::Middle}, {"Bottom", VAlign::Bottom}});
    reflect::RegisterEnum<EmitterShape>("EmitterShape",
                                        {{"Sphere", EmitterShape::Sphere}, {"Cone", EmitterShape::Cone}});

    Register<Mesh>("engine::Mesh")
        .Base<Asset>()
        .Field("primitive", &Mesh::primitive)
        .Field("segments", &Mesh::segments)
        .Field("vertices", &Mesh::vertices)
        .Field("triangles", &Mesh::triangles);
    Register<Material>("engine::Material")
        .Base<Asset>()
        .Field("colour", &Material::colour)
        .Field("mode", &Material::mode)
        .Field("lit", &Material::lit)
        .Field("texture", &Material::texture);
    Register<Renderer>("engine::Renderer")
        .Base<Component>()
        .Field("material", &Renderer::material)
        .Field("colour", &Renderer::colour);
    // Lists only what MeshRenderer adds; material and colour come through the Renderer base.
    Register<MeshRenderer>("engine::MeshRenderer")
        .Base<Renderer>()
        .Field("mesh", &MeshRenderer::mesh)
        .Field("primitive", &MeshRenderer::primitive);
    // Range applies to the field just before it. The field of view stops short of 0 and 180
    // degrees, where the tangent of half the angle is zero or unbounded and the projection breaks
    // down.
    Register<Camera>("engine::Camera")
        .Base<Component>()
        .Field("fieldOfView", &Camera::fieldOfView).Range(1, 179)
        .Field("nearClip", &Camera::nearClip)
        .Field("farClip", &Camera::farClip)
        .Field("depth", &Camera::depth)
        .Field("clear", &Camera::clear)
        .Field("background", &Camera::background);
    Register<DirectionalLight>("engine::DirectionalLight")
        .Base<Component>()
        .Field("colour", &DirectionalLight::colour)
        .Field("intensity", &DirectionalLight::intensity)
        .Field("ambient", &DirectionalLight::ambient);
    Register<WorldText>("engine::WorldText")
        .Base<Component>()
        .Field("text", &WorldText::text)
        .Field("colour", &WorldText::colour)
        .Field("size", &WorldText::size).Range(0, 1000)
        .Field("align", &WorldText::align)
        .Field("valign", &WorldText::valign)
        .Field("font", &WorldText::font)
        .Field("faceCamera", &WorldText::faceCamera)
        .Field("outlineColour", &WorldText::outlineColour)
        .Field("outlineWidth", &WorldText::outlineWidth).Range(0, WorldText::kMaxOutlineEms);
    // Ranges are checked when JSON is read, not when code assigns a member. Fields without one,
    // such as duration and lifetime, accept any number their type can hold. Method makes a
    // function findable by name through FindMethod.
    Register<ParticleSystem>("engine::ParticleSystem")
        .Base<Component>()
        .Field("playOnEnable", &ParticleSystem::playOnEnable)
        .Field("loop", &ParticleSystem::loop)
        .Field("duration", &ParticleSystem::duration)
        .Field("burst", &ParticleSystem::burst).Range(0, 10000)
        .Field("rate", &ParticleSystem::rate).Range(0, 10000)
        .Field("lifetime", &ParticleSystem::lifetime)
        .Field("speed", &ParticleSystem::speed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("endSize", &ParticleSystem::endSize)
        .Field("startColour", &ParticleSystem::startColour)
        .Field("endColour", &ParticleSystem::endColour)
        .Field("gravity", &ParticleSystem::gravity)
        .Field("shape", &ParticleSystem::shape)
        .Field("spread", &ParticleSystem::spread)
        .Field("maxParticles", &ParticleSystem::maxParticles).Range(0, 10000)
        .Method("Play", &ParticleSystem::Play)
        .Method("Stop", &ParticleSystem::Stop)
        .Method("Clear", &ParticleSystem::Clear);
    return true;
}();

}  // namespace

}  // namespace engine
