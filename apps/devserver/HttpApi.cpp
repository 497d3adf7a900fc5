/*
 * Turns one FlatBuffers request body into one FlatBuffers response body. The bytes are verified
 * first, then a switch on the content type picks a branch, which asks the account store and wraps
 * its answer through Finish. A refusal that has a response code of its own travels inside the
 * normal response; other failures go out as an ErrorResponse with a message. Nothing is remembered
 * here between calls: accounts and tokens live in the store, so a logout depends on what an
 * earlier login or account creation left there.
 */
#include "HttpApi.h"

#include "DevRecords.h"
#include "protocol/Schema.h"
#include "protocol/VerifiedBuffer.h"

namespace Zenvar::Dev
{

namespace http = fbs::networking::http;

namespace
{

// Copies the finished bytes out, because the builder owns its buffer and frees it when the caller
// returns. The content offset must come from this same builder, since an offset is only a position
// within one buffer, and its table must match the type given, as the void offset hides any
// mismatch.
std::vector<uint8_t> Finish(flatbuffers::FlatBufferBuilder& fbb, http::HTTPResponseContent type,
                            flatbuffers::Offset<void> content)
{
    fbb.Finish(http::CreateHTTPResponse(fbb, type, content));
    return std::vector<uint8_t>(fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize());
}

std::vector<uint8_t> Error(const std::string& message)
{
    flatbuffers::FlatBufferBuilder fbb;
    const auto error = fbs::networking::CreateErrorResponseDirect(fbb, message.c_str());
    return Finish(fbb, http::HTTPResponseContent::networking_ErrorResponse, error.Union());
}

// With a null account the three offsets stay zero, and FlatBuffers leaves zero offsets out of the
// table, so a refusal carries only its code and the token argument is ignored.
std::vector<uint8_t> LoginReply(http::LoginResponseCodeType code, const Account* account,
                                const std::string& token)
{
    flatbuffers::FlatBufferBuilder fbb;
    flatbuffers::Offset<fbs::user::User> user;
    flatbuffers::Offset<flatbuffers::String> tokenText, deviceId;
    if (account)
    {
        // Nested objects have to be complete before CreateLoginResponse opens its table, because
        // FlatBuffers cannot build one object inside another.
        user = BuildUser(fbb, *account);
        tokenText = fbb.CreateString(token);
        deviceId = fbb.CreateString(account->DeviceId);
    }
    const auto reply = http::CreateLoginResponse(fbb, code, user, tokenText, deviceId);
    return Finish(fbb, http::HTTPResponseContent::LoginResponse, reply.Union());
}

// FlatBuffers returns a null pointer for an absent string field. Mapping it to an empty string
// makes absent and empty the same case for the callers.
std::string Text(const flatbuffers::String* text)
{
    return text ? text->str() : std::string();
}

} // namespace

std::vector<uint8_t> HttpApi::Handle(std::span<const uint8_t> body)
{
    // Has to come before GetRoot, which checks nothing: field reads on an unverified buffer could
    // follow offsets beyond its end.
    if (!Protocol::Verify<http::HTTPRequest>(body))
        return Error("Malformed request");
    const auto& request = *flatbuffers::GetRoot<http::HTTPRequest>(body.data());

    switch (request.Content_type())
    {
    case http::HTTPRequestContent::LoginRequest:
    {
        const auto* login = request.Content_as_LoginRequest();
        // The tag already matches here, so null means that the union's type was set but its value
        // is absent, which verification lets through.
        if (!login)
            return Error("Malformed login");
        switch (login->Content_type())
        {
        case http::AnyLoginType::LoginPassword:
        {
            const auto* credentials = login->Content_as_LoginPassword();
            const auto account = _accounts.FindByName(Text(credentials ? credentials->Username() : nullptr));
            // The null tests must stay in front, since the later operands dereference both
            // pointers. Missing credentials, an unknown name and a wrong password share one
            // answer, so the client cannot tell which of them it was.
            if (!credentials || !account || !_accounts.CheckPassword(*account, Text(credentials->Password())))
            {
                _log("login refused");
                return LoginReply(http::LoginResponseCodeType::PasswordIncorrect, nullptr, {});
            }
            _log("password login of " + account->Username);
            return LoginReply(http::LoginResponseCodeType::Success, &*account,
                              _accounts.IssueToken(account->Id));
        }
        case http::AnyLoginType::LoginDeviceId:
        {
            const auto* credentials = login->Content_as_LoginDeviceId();
            const auto account = credentials ? _accounts.FindByDevice(Text(credentials->UserId()),
                                                                      Text(credentials->DeviceId()))
                                             : std::nullopt;
            // Absent credentials and a user and device pair that finds no account both end here.
            if (!account)
                return LoginReply(http::LoginResponseCodeType::DeviceNotExist, nullptr, {});
            _log("device login of " + account->Username);
            return LoginReply(http::LoginResponseCodeType::Success, &*account,
                              _accounts.IssueToken(account->Id));
        }
        // The external logins are refused without reading their content. Each has its own code, so
        // the client still gets a LoginResponse and not an ErrorResponse.
        case http::AnyLoginType::LoginFacebook:
            return LoginReply(http::LoginResponseCodeType::FacebookNotExist, nullptr, {});
        case http::AnyLoginType::LoginSnapchat:
            return LoginReply(http::LoginResponseCodeType::SnapchatNotExist, nullptr, {});
        case http::AnyLoginType::LoginApple:
            return LoginReply(http::LoginResponseCodeType::AppleIdNotExist, nullptr, {});
        case http::AnyLoginType::LoginGoogle:
            return LoginReply(http::LoginResponseCodeType::GoogleIdNotExist, nullptr, {});
        default:
            return Error("Unsupported login type");
        }
    }
    case http::HTTPRequestContent::CreateUserRequest:
    {
        const auto* create = request.Content_as_CreateUserRequest();
        const auto name = Text(create ? create->Username() : nullptr);
        flatbuffers::FlatBufferBuilder fbb;
        // The size counts bytes, not characters: 32 ASCII letters pass, while 17 two-byte UTF-8
        // letters make 34 bytes and are refused. A missing request table gives an empty name and
        // is refused too.
        if (name.empty() || name.size() > 32)
            return Finish(
                fbb, http::HTTPResponseContent::CreateUserResponse,
                http::CreateCreateUserResponse(fbb, http::CreateUserResponseCodeType::NameUnacceptable)
                    .Union());
        // Whether the name is free is decided by Create itself, so an earlier CheckUsernameRequest
        // reserves nothing. An empty result is always reported as NameTaken.
        const auto account = _accounts.Create(name, std::nullopt);
        if (!account)
            return Finish(
                fbb, http::HTTPResponseContent::CreateUserResponse,
                http::CreateCreateUserResponse(fbb, http::CreateUserResponseCodeType::NameTaken).Union());
        _log("new account " + account->Username);
        const auto token = _accounts.IssueToken(account->Id);
        const auto user = BuildUser(fbb, *account);
        const auto reply = http::CreateCreateUserResponseDirect(
            fbb, http::CreateUserResponseCodeType::Success, user, token.c_str(), account->DeviceId.c_str());
        return Finish(fbb, http::HTTPResponseContent::CreateUserResponse, reply.Union());
    }
    case http::HTTPRequestContent::CheckUsernameRequest:
    {
        const auto* check = request.Content_as_CheckUsernameRequest();
        const auto name = Text(check ? check->Username() : nullptr);
        // The empty test comes first, so the store is searched only for a real name.
        const auto code = name.empty()                 ? http::UsernameResponseCodeType::NameUnacceptable
                          : _accounts.FindByName(name) ? http::UsernameResponseCodeType::NameTaken
                                                       : http::UsernameResponseCodeType::Success;
        flatbuffers::FlatBufferBuilder fbb;
        return Finish(fbb, http::HTTPResponseContent::CheckUsernameResponse,
                      http::CreateCheckUsernameResponse(fbb, code).Union());
    }
    case http::HTTPRequestContent::LogoutRequest:
    {
        const auto* logout = request.Content_as_LogoutRequest();
        const auto userId = Text(logout ? logout->UserId() : nullptr);
        // The user id comes from the logout table but the token from the request around it, and
        // both are needed before anything is revoked.
        if (!_accounts.CheckToken(userId, Text(request.SessionToken())))
            return Error("Not logged in");
        // Takes only the user id, so it cannot single out the token that came with this request.
        _accounts.RevokeTokens(userId);
        _log("logout");
        flatbuffers::FlatBufferBuilder fbb;
        return Finish(fbb, http::HTTPResponseContent::LogoutResponse,
                      http::CreateLogoutResponse(fbb).Union());
    }
    default:
        return Error(std::string("Not implemented: ") +
                     http::EnumNameHTTPRequestContent(request.Content_type()));
    }
}

} // namespace Zenvar::Dev
