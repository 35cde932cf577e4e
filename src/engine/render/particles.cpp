// Particle systems: emission by bursts and rate, simple ballistic motion, and
// colour and size over life. Simulated in scaled time from the Render stage, so
// they freeze while the game is paused.
#include <algorithm>
#include <cmath>

#include "engine/render/render.h"

namespace engine {

void ParticleSystem::OnEnable() {
    if (playOnEnable) Play();
}

void ParticleSystem::OnDisable() {
    playing_ = false;
    particles_.clear();
}

void ParticleSystem::Play() {
    playing_ = true;
    elapsed_ = 0;
    emitDebt_ = 0;
    Emit(burst);
}

void ParticleSystem::Stop() {
    playing_ = false;
}

void ParticleSystem::Clear() {
    particles_.clear();
}

void ParticleSystem::Emit(int count) {
    const Transform& t = GetTransform();
    const Vector3 origin = t.Position();
    const Quaternion rotation = t.Rotation();
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        Vector3 dir;
        if (shape == EmitterShape::Sphere) {
            // Uniform on the sphere: z uniform in [-1, 1], angle uniform.
            const float z = random::Range(-1.0f, 1.0f);
            const float a = random::Range(0.0f, 360.0f) * math::Deg2Rad;
            const float r = std::sqrt(std::max(0.0f, 1 - z * z));
            dir = {r * std::cos(a), z, r * std::sin(a)};
        } else {
            const float cosMax = std::cos(std::clamp(spread, 0.0f, 180.0f) * math::Deg2Rad);
            const float y = random::Range(cosMax, 1.0f);
            const float a = random::Range(0.0f, 360.0f) * math::Deg2Rad;
            const float r = std::sqrt(std::max(0.0f, 1 - y * y));
            dir = rotation * Vector3(r * std::cos(a), y, r * std::sin(a));
        }
        particles_.push_back({origin, dir * speed, 0.0f, std::max(lifetime, 1e-3f)});
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing_) return;
    elapsed_ += dt;
    const float span = std::max(duration, 1e-3f);
    if (elapsed_ >= span) {
        // Emission that belongs to the rest of this loop comes first.
        emitDebt_ += rate * (dt - (elapsed_ - span));
        Emit(static_cast<int>(emitDebt_));
        emitDebt_ -= std::floor(emitDebt_);
        if (!loop) {
            playing_ = false;
            return;
        }
        elapsed_ = std::fmod(elapsed_, span);
        Emit(burst);
        emitDebt_ += rate * elapsed_;
    } else {
        emitDebt_ += rate * dt;
    }
    const int n = static_cast<int>(emitDebt_);
    Emit(n);
    emitDebt_ -= static_cast<float>(n);
}

}  // namespace engine
