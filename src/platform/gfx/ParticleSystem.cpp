/*
 * Runs particles in world space and turns them into camera-facing quads. Each `Step` first ages
 * and moves the living particles, then, while playing, emits the cycle's burst and the particles
 * due by rate, and last advances the cycle. `OnWillRenderObject` rebuilds the mesh for one camera,
 * so it has to run before that camera draws what `RenderMesh` returns.
 */
#include "platform/gfx/ParticleSystem.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/gfx/Camera.h"

#include <algorithm>
#include <cmath>

namespace Zenvar::Engine
{

// Copies the settings and the current random state, but not the particles or the playback state: a
// copy starts stopped and empty. The mesh cannot be copied and starts fresh.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Renderer(other), _main(other._main), _emission(other._emission), _seed(other._seed)
{
}

std::vector<ParticleSystem*> ParticleSystem::Systems(bool withChildren)
{
    if (!withChildren)
        return {this};
    return GetGameObject().GetComponentsInChildren<ParticleSystem>(true);
}

void ParticleSystem::Start()
{
    // Leaves a system alone that was played or paused before its start.
    if (_main.playOnAwake && !_playing && !_paused)
        Play(false);
}

void ParticleSystem::Play(bool withChildren)
{
    for (ParticleSystem* s : Systems(withChildren))
    {
        // Only a stopped system begins a new cycle; a paused one goes on with its time, burst and
        // emission debt.
        if (!s->_playing && !s->_paused)
        {
            s->_time = 0;
            s->_burstDone = false;
            s->_emitDebt = 0;
        }
        s->_playing = true;
        s->_paused = false;
    }
}

void ParticleSystem::Stop(bool withChildren, bool clear)
{
    for (ParticleSystem* s : Systems(withChildren))
    {
        s->_playing = false;
        s->_paused = false;
        if (clear)
            s->_particles.clear();
    }
}

void ParticleSystem::Pause(bool withChildren)
{
    // Also freezes a system that no longer emits but still has particles in flight.
    for (ParticleSystem* s : Systems(withChildren))
        if (s->_playing || !s->_particles.empty())
        {
            s->_playing = false;
            s->_paused = true;
        }
}

void ParticleSystem::Clear(bool withChildren)
{
    for (ParticleSystem* s : Systems(withChildren))
        s->_particles.clear();
}

bool ParticleSystem::IsAlive(bool withChildren) const
{
    auto alive = [](const ParticleSystem& s) { return s.IsEmitting() || !s._particles.empty(); };
    if (!withChildren)
        return alive(*this);
    for (ParticleSystem* s : GetGameObject().GetComponentsInChildren<ParticleSystem>(true))
        if (alive(*s))
            return true;
    return false;
}

void ParticleSystem::Simulate(float seconds, bool withChildren)
{
    for (ParticleSystem* s : Systems(withChildren))
        s->Step(seconds);
}

void ParticleSystem::Update()
{
    Step(Time::DeltaTime());
}

float ParticleSystem::Random01()
{
    // xorshift32: the same seed gives the same effect.
    _seed ^= _seed << 13;
    // The state must not be zero, which these shifts would map to zero again. Seed 1 becomes
    // 270369.
    _seed ^= _seed >> 17;
    _seed ^= _seed << 5;
    // The low 24 bits over 2^24 give a value from 0 up to but not including 1; for seed 1 that is
    // about 0.016.
    return static_cast<float>(_seed & 0xFFFFFF) / static_cast<float>(0x1000000);
}

void ParticleSystem::Emit(int count)
{
    const Vector3 origin = GetTransform().Position();
    // Particles beyond `maxParticles` are dropped, not kept for later.
    for (int i = 0; i < count && static_cast<int>(_particles.size()) < _main.maxParticles; ++i)
    {
        // A direction uniform on the sphere.
        float z = Random01() * 2 - 1, a = Random01() * 6.2831853f;
        // The radius of the unit sphere's circle at height z: z = 0.6 gives 0.8. The maximum keeps
        // rounding from passing a negative number to the root.
        float r = std::sqrt(std::max(0.0f, 1 - z * z));
        Vector3 direction(r * std::cos(a), r * std::sin(a), z);
        _particles.push_back({origin, direction * _main.startSpeed, 0, _main.startLifetime, _main.startSize,
                              _main.startColor});
    }
}

void ParticleSystem::Step(float seconds)
{
    // A zero-length step still fires the cycle's burst.
    if (_paused || seconds < 0)
        return;
    // Age and move what is alive.
    const Vector3 gravity(0, -9.81f * _main.gravityModifier, 0);
    for (auto& p : _particles)
    {
        p.age += seconds;
        // Velocity changes before position, so the new speed already counts in this step: with
        // gravity 1 and 0.1 seconds, a resting particle reaches -0.981 and falls 0.0981.
        p.velocity = p.velocity + gravity * seconds;
        p.position = p.position + p.velocity * seconds;
    }
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
    // Placed after the movement, so particles live out their time once the system has stopped.
    if (!_playing)
        return;

    if (!_burstDone)
    {
        Emit(_emission.burstCount);
        _burstDone = true;
    }
    _emitDebt += _emission.rateOverTime * seconds;
    // A little slack, so that ten steps of a tenth make one whole particle.
    int count = static_cast<int>(_emitDebt + 1e-4f);
    // The fraction carries over. At rate 10 and steps of 0.016 seconds, the debt grows by 0.16;
    // the seventh step reaches 1.12, emits one and keeps 0.12.
    _emitDebt -= static_cast<float>(count);
    Emit(count);
    _time += seconds;
    if (_time >= _main.duration)
    {
        if (_main.loop)
        {
            // Keeps the overshoot, so 5.02 in a cycle of 5 becomes 0.02. The minimum avoids a
            // remainder by zero. The next step fires the new burst.
            _time = std::fmod(_time, std::max(_main.duration, 1e-4f));
            _burstDone = false;
        }
        else
        {
            // The cycle is over: the system stops once its particles are gone.
            _playing = false;
        }
    }
}

void ParticleSystem::OnWillRenderObject(const Camera& camera)
{
    const Vector3 right = camera.GetTransform().Right(), up = camera.GetTransform().Up();
    std::vector<Vector3> vertices;
    std::vector<Vector2> uvs;
    std::vector<Color32> colors;
    std::vector<int> triangles;
    for (const auto& p : _particles)
    {
        const Vector3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
        int base = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(),
                        {p.position - r - u, p.position + r - u, p.position + r + u, p.position - r + u});
        uvs.insert(uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        Color32 c = Color32::FromColor(p.color);
        colors.insert(colors.end(), {c, c, c, c});
        // Two triangles share the quad's diagonal; the second particle, with base 4, gives 4, 5, 6
        // and 4, 6, 7.
        triangles.insert(triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    // Clearing first removes the last frame's indices, which could otherwise make the change to 16
    // bits throw. The format comes before the triangles because `SetIndices` checks against it.
    _mesh.Clear();
    _mesh.SetIndexFormat(vertices.size() > 65535 ? IndexFormat::UInt32 : IndexFormat::UInt16);
    _mesh.SetVertices(vertices);
    _mesh.SetUVs(0, uvs);
    _mesh.SetColors32(colors);
    _mesh.SetTriangles(triangles);
}

Mesh* ParticleSystem::RenderMesh()
{
    return _particles.empty() ? nullptr : &_mesh;
}

Bounds ParticleSystem::GetBounds()
{
    // With no particles the box has no size and sits at the object's position.
    if (_particles.empty())
        return Bounds(GetTransform().Position(), Vector3());
    Vector3 mn = _particles[0].position, mx = mn;
    float half = 0;
    for (const auto& p : _particles)
    {
        mn = {std::min(mn.x, p.position.x), std::min(mn.y, p.position.y), std::min(mn.z, p.position.z)};
        mx = {std::max(mx.x, p.position.x), std::max(mx.y, p.position.y), std::max(mx.z, p.position.z)};
        half = std::max(half, p.size * 0.5f);
    }
    Vector3 pad(half, half, half);
    return Bounds::FromMinMax(mn - pad, mx + pad);
}

} // namespace Zenvar::Engine
