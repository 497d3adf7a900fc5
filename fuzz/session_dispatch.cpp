// Arbitrary bytes as a frame taken off the session's queue: the envelope is
// verified as the reader loop does, then the dispatcher copies, verifies and raises
// the content; listeners on a few channels read what they are given.

#include "core/Signal.h"
#include "protocol/Envelope.h"
#include "protocol/InvalidMessageException.h"
#include "protocol/Schema.h"
#include "session/ServerMessage.h"
#include "session/ServerMessageDispatcher.h"

#include <cstddef>
#include <cstdint>

namespace
{

using namespace Zenvar;
namespace socket = fbs::networking::socket;

// The listeners add what they read to this volatile, so the compiler has to carry out the stores
// and cannot discard the field reads that feed them.
volatile size_t g_sink;

// Flatbuffers returns null for a string field that is absent, hence the check. Only the stored
// length is read, not the characters.
void Touch(const flatbuffers::String* text)
{
    if (text)
        g_sink = g_sink + text->size();
}

void OnError(const ServerMessage<fbs::networking::ErrorResponse>& m)
{
    Touch(m.Content->Message());
    g_sink = g_sink + m.Content->Logout() + m.Content->Maintenance() + m.Id.size();
}
void OnChat(const ServerMessage<socket::room::VWChatEvent>& m)
{
    Touch(m.Content->Message());
    Touch(m.Content->RoomId());
}
void OnMetadata(const ServerMessage<socket::system::SessionMetadataEvent>& m)
{
    if (const auto* nested = m.Content->UserSessionMetadata())
        g_sink = g_sink + nested->size();
}
void OnProfile(const ServerMessage<socket::user::GetUserProfileResponse>& m)
{
    if (const auto* profile = m.Content->Profile())
        Touch(profile->Bio());
}

// Registration sits in a constructor so that a single static object can perform it as a side
// effect of being created.
struct Listeners
{
    Listeners()
    {
        Signal<>::AddListener(SignalDelegate<ServerMessage<fbs::networking::ErrorResponse>>(&OnError));
        Signal<>::AddListener(SignalDelegate<ServerMessage<socket::room::VWChatEvent>>(&OnChat));
        Signal<>::AddListener(
            SignalDelegate<ServerMessage<socket::system::SessionMetadataEvent>>(&OnMetadata));
        Signal<>::AddListener(
            SignalDelegate<ServerMessage<socket::user::GetUserProfileResponse>>(&OnProfile));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first input and kept for the life of the process, so the four registrations are
    // made once instead of being repeated for every input.
    static Listeners listeners;
    // These two exceptions are the accepted ways to refuse a frame. Anything else leaves the
    // function and stops the fuzzer as a finding.
    try
    {
        // The named local keeps the verified frame alive while Dispatch works on the root taken
        // from it.
        const auto frame = Protocol::Envelope::ReadServerMessage(std::vector<uint8_t>(data, data + size));
        ServerMessageDispatcher::Dispatch(frame.Root());
    }
    catch (const Protocol::InvalidMessageException&)
    {
    }
    catch (const NotImplementedException&)
    {
    }
    return 0;
}
