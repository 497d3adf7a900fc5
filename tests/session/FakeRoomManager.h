/*
 * Stands in for the real room manager, so that session code looking up ICurrentRoom finds a room
 * the test controls. Constructing the object registers it and destroying it removes it. Enter,
 * Leave and DestroyRoom change the state that the two getters report, with one mutex guarding both
 * sides.
 */
#pragma once

#include "core/IModule.h"
#include "core/Module.h"
#include "core/ModuleInjector.h"
#include "protocol/Schema.h"
#include "session/ICurrentRoom.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Zenvar::Testing
{

// A room manager for the session's tests: registered under ICurrentRoom for its
// lifetime, with a room entered, left or destroyed by the test.
class FakeRoomManager final : public Module<FakeRoomManager>, public IModule, public ICurrentRoom
{
public:
    // Names ICurrentRoom as the interface this module is found under. The function-local static is
    // built once, on first use.
    static const ClassInfo& StaticClassInfo()
    {
        static const ClassInfo info =
            ClassInfo::Make<FakeRoomManager>(&GenericClassInfo()).ModuleInterface<ICurrentRoom>();
        return info;
    }

    FakeRoomManager() { ModuleInjector::RegisterModule(*this); }
    ~FakeRoomManager() override { ModuleInjector::UnregisterModule(*this); }

    // A 2D room's instance id is its room id.
    void Enter(const std::string& id, fbs::room::RoomType type = fbs::room::RoomType::Iso,
               std::optional<std::string> instanceId = std::nullopt)
    {
        std::lock_guard lock(_mutex);
        // Each entry makes a new object, so code still holding the previous room keeps that one
        // unchanged.
        auto room = std::make_shared<Room>();
        room->id = id;
        // Enter("r1", ThreeD, "i7") gives the instance i7, and without an instance id it gives r1.
        // For other room types a passed instance id is ignored.
        room->instanceId = type == fbs::room::RoomType::ThreeD ? instanceId.value_or(id) : id;
        room->threeD = type == fbs::room::RoomType::ThreeD;
        _room = room;
        _address = RoomAddress{id, type, room->instanceId};
    }
    void Leave()
    {
        std::lock_guard lock(_mutex);
        _room.reset();
        _address.reset();
    }
    // The room stays current and its address stays set; only its flag changes, which holders of
    // the pointer see too. Without a room nothing happens.
    void DestroyRoom()
    {
        std::lock_guard lock(_mutex);
        if (_room)
            _room->destroyed = true;
    }

    std::optional<RoomAddress> CurrentRoomAddress() const override
    {
        std::lock_guard lock(_mutex);
        return _address;
    }
    // Null when no room is entered. The shared pointer keeps the room alive for the caller after
    // Leave.
    std::shared_ptr<const IRoom> CurrentRoom() const override
    {
        std::lock_guard lock(_mutex);
        return _room;
    }

private:
    struct Room final : IRoom
    {
        std::string id;
        std::string instanceId;
        bool threeD = false;
        bool destroyed = false;
        std::string Id() const override { return id; }
        std::string InstanceId() const override { return instanceId; }
        fbs::networking::socket::ClientServiceType
        GetClientEnvelope(fbs::networking::socket::ClientServiceType type) const override
        {
            // A 3D room sends everything through Room3D, whatever service was asked for; other
            // rooms keep the caller's choice.
            return threeD ? fbs::networking::socket::ClientServiceType::Room3D : type;
        }
        bool IsDestroyed() const override { return destroyed; }
    };

    Task<> LoadAsync(AsyncContext) override { co_return; }
    void Unload() override {}

    // Mutable because the const getters lock it as well.
    mutable std::mutex _mutex;
    // Set and cleared together with _address under the lock, so either both are present or neither
    // is.
    std::shared_ptr<Room> _room;
    std::optional<RoomAddress> _address;
};

} // namespace Zenvar::Testing
