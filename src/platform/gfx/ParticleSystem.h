#pragma once

#include "platform/engine/Color.h"
#include "platform/engine/Vector3.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/Renderer.h"

#include <cstdint>
#include <vector>

namespace Zenvar::Engine
{

// A simple emitter of camera-facing particles as the rooms' effects use them: emits
// at a rate and in bursts at the start of each cycle, moves particles with their
// speed and gravity, and draws them through its material ("_BaseColor" tints them).
// Play, Stop and Pause act on the system and, when asked, on the systems below it.
class ParticleSystem : public Renderer
{
public:
    struct MainModule
    {
        float duration = 5;
        bool loop = true;
        bool playOnAwake = true;
        float startLifetime = 5;
        float startSpeed = 5;
        float startSize = 1;
        Color startColor = Color::White();
        float gravityModifier = 0;
        int maxParticles = 1000;
    };
    struct EmissionModule
    {
        float rateOverTime = 10;
        // Particles emitted at once at the start of each cycle.
        int burstCount = 0;
    };
    struct Particle
    {
        Vector3 position;
        Vector3 velocity;
        float age;
        float lifetime;
        float size;
        Color color;
    };

    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem& other);

    MainModule& Main() { return _main; }
    EmissionModule& Emission() { return _emission; }
    void SetRandomSeed(uint32_t seed) { _seed = seed; }

    void Play(bool withChildren = true);
    // Stops emitting; the particles alive live on unless `clear`.
    void Stop(bool withChildren = true, bool clear = false);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Advances the system by `seconds` as frames would.
    void Simulate(float seconds, bool withChildren = true);

    bool IsPlaying() const { return _playing; }
    bool IsPaused() const { return _paused; }
    bool IsStopped() const { return !_playing && !_paused; }
    bool IsEmitting() const { return _playing && (_main.loop || _time < _main.duration); }
    // Emitting or with live particles, itself or (when asked) any system below it.
    bool IsAlive(bool withChildren = true) const;
    int ParticleCount() const { return static_cast<int>(_particles.size()); }
    float Time() const { return _time; }
    const std::vector<Particle>& Particles() const { return _particles; }

    void OnWillRenderObject(const Camera& camera) override;
    Mesh* RenderMesh() override;
    Matrix4x4 RenderMatrix() override { return Matrix4x4::Identity(); }
    Bounds GetBounds() override;

protected:
    void Start() override;
    void Update() override;

private:
    std::vector<ParticleSystem*> Systems(bool withChildren);
    void Step(float seconds);
    void Emit(int count);
    float Random01();

    MainModule _main;
    EmissionModule _emission;
    std::vector<Particle> _particles;
    bool _playing = false;
    bool _paused = false;
    float _time = 0;
    float _emitDebt = 0;
    bool _burstDone = false;
    uint32_t _seed = 1;
    Mesh _mesh;
};

} // namespace Zenvar::Engine
