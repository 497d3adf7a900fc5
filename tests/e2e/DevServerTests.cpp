/*
 * Checks the test server itself from the client's side: account creation and sign-in, refusal of a
 * stale token, and delivery of content files. Account creation goes through the HTTP manager, and
 * the id and token it returns are then used to start a session, so the two paths have to agree on
 * the same account store. The file test works both over HTTP and directly on the path resolver.
 */
#include "protocol/Schema.h"
#include "SessionFixture.h"

#include "core/ObjectId.h"
#include "platform/net/HttpClient.h"
#include "protocol/FlatBufferBuilderPool.h"
#include "session/CoreModule.h"
#include "StaticFiles.h"

#include <fstream>

namespace
{

using namespace Zenvar;
using namespace Zenvar::Testing;
namespace http = fbs::networking::http;

using LocalServer = SessionFixture;

// The account creation that the sign-up screens make, through the client's HTTP API.
TEST_F(LocalServer, CreatesAccountsWithUniqueNames)
{
    // Sends one creation request and returns the raw reply bytes, or an empty vector if no
    // response came. A taken name is not an error at this level: the reply arrives normally and
    // carries its own response code.
    const auto create = [this](const std::string& name)
    {
        auto out = Launch<HttpResponse>(
            [name](AsyncContext ctx)
            {
                auto fbb = FlatBufferBuilderPool::Get();
                const auto username = fbb->CreateString(name);
                // A new id for each call, so the two requests for "carol" share their name but not
                // their signature.
                const auto signature = fbb->CreateString(ObjectId::GenerateNewId().ToString());
                const auto entities =
                    fbb->CreateVector(std::vector<flatbuffers::Offset<fbs::clothing::ClothingEntity>>{});
                const auto outfit = fbs::clothing::CreateClothingEntityList(*fbb, entities);
                const auto metadata = CoreModule::Instance()->AppendMetadata(*fbb);
                const auto language = fbb->CreateString("en");
                // FlatBuffers cannot build a string, vector or table while another table is open.
                // Everything the request refers to is therefore created before this builder
                // starts.
                http::CreateUserRequestBuilder request(*fbb);
                request.add_Username(username);
                request.add_Signature(signature);
                request.add_Outfit(outfit);
                request.add_Metadata(metadata);
                request.add_ContentLanguage(language);
                const auto offset = request.Finish();
                // Ownership of the builder moves to the send. The offset stays usable because it
                // is a position within that same buffer.
                return HttpManager::Instance()->SendAsync(
                    ctx, std::move(fbb), http::HTTPRequestContent::CreateUserRequest, offset.o);
            });
        EXPECT_TRUE(Finish(out));
        EXPECT_FALSE(out->error);
        return out->value ? out->value->Payload() : std::vector<uint8_t>();
    };
    const auto first = create("carol");
    // The reply is read in place, so `first` must outlive this pointer and everything reached
    // through it.
    const auto* reply =
        flatbuffers::GetRoot<http::HTTPResponse>(first.data())->Content_as_CreateUserResponse();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->ResponseCode(), http::CreateUserResponseCodeType::Success);
    ASSERT_TRUE(reply->User() && reply->SessionToken() && reply->DeviceId());
    EXPECT_EQ(reply->User()->Username()->str(), "carol");
    EXPECT_TRUE(server->Accounts().CheckToken(reply->User()->Id()->str(), reply->SessionToken()->str()));

    const auto second = create("carol");
    const auto* taken =
        flatbuffers::GetRoot<http::HTTPResponse>(second.data())->Content_as_CreateUserResponse();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->ResponseCode(), http::CreateUserResponseCodeType::NameTaken);

    // The new account signs in with its token.
    auto* s = session;
    // Copied into strings so that the sign-in does not depend on the reply buffer.
    const std::string id = reply->User()->Id()->str();
    const std::string token = reply->SessionToken()->str();
    auto start = Launch<SessionStartErrorPtr>(
        [s, id, token](AsyncContext ctx) { return s->StartAsync(ctx, id, token, false, false, nullptr); });
    ASSERT_TRUE(Finish(start));
    // The outcome of a start is a value, with None for success; a refused token in the next test
    // is reported the same way.
    EXPECT_EQ((*start->value)->Error(), SessionError::None);
    EXPECT_EQ(session->User()->Name(), "carol");
}

TEST_F(LocalServer, ARefusedTokenStopsTheSessionAsInvalid)
{
    auto* s = session;
    const std::string id = account.Id;
    // Stored first, so that the empty values at the end show a removal and not a login that was
    // never there.
    Settings::SetLoginUserId(id);
    Settings::SetLoginSessionToken("stale");
    auto start = Launch<SessionStartErrorPtr>(
        [s, id](AsyncContext ctx) { return s->StartAsync(ctx, id, "stale", false, false, nullptr); });
    ASSERT_TRUE(Finish(start));
    EXPECT_EQ((*start->value)->Error(), SessionError::InvalidToken);
    // A start refused as invalid forgets the stored login.
    EXPECT_TRUE(Settings::LoginUserId().empty());
    EXPECT_TRUE(Settings::LoginSessionToken().empty());
}

TEST_F(LocalServer, ServesContentFilesFromItsFolderOnly)
{
    const auto cdn = folder / "server" / "cdn";
    std::filesystem::create_directories(cdn / "items");
    std::ofstream(cdn / "items" / "hat.bin") << "hat";
    // Lies one level above the served folder. The link created next sits inside that folder but
    // leads out to this file.
    std::ofstream(folder / "server" / "secret.txt") << "secret";
    std::filesystem::create_symlink(folder / "server" / "secret.txt", cdn / "link.txt");

    Net::HttpClient client;
    const auto get = [&](const std::string& path)
    {
        Net::HttpRequest request;
        request.Url = server->CdnUrl() + path;
        auto task = client.SendAsync(request);
        // The task needs the harness to keep stepping, so the result is taken once it has
        // completed.
        harness.StepUntil([&] { return task.IsCompleted(); });
        return task.Result();
    };
    const auto hat = get("items/hat.bin");
    EXPECT_EQ(hat.Status, 200);
    EXPECT_EQ(std::string(hat.Body.begin(), hat.Body.end()), "hat");
    EXPECT_EQ(get("missing.bin").Status, 404);
    // "%2e%2e" is ".." in percent-encoding, so the decoded path would name the file above the
    // served folder.
    EXPECT_EQ(get("%2e%2e/secret.txt").Status, 404);
    EXPECT_EQ(get("link.txt").Status, 404);

    const Dev::StaticFiles files(cdn);
    // Covers an absolute path, a climb at the start, a climb after a descent, a backslash as
    // separator and a leading dot segment.
    for (const char* refused :
         {"/etc/passwd", "../secret.txt", "items/../../secret.txt", "items\\hat.bin", "./x"})
        EXPECT_FALSE(files.Resolve(refused)) << refused;
    // The length is given because the text contains a zero byte: 13 characters of "items/hat.bin",
    // the zero and "x" make 15. Without it the string would end at 13 and be the valid name
    // resolved below.
    EXPECT_FALSE(files.Resolve(std::string("items/hat.bin\0x", 15)));
    EXPECT_TRUE(files.Resolve("items/hat.bin"));
}

} // namespace
