/*
 * Covers three separate parts of a session: when a sale popup appears, how web addresses are put
 * together, and which start errors allow a retry. The sale tests bind the popup manager with a
 * delay of five seconds, send it session and sale signals, and step engine time to see when the
 * signal that shows the popup is raised. The wait starts once there is both a session and a sale,
 * whichever comes first. The other tests call static functions and need no engine.
 */
#include "protocol/Schema.h"
#include "support/EngineHarness.h"

#include "session/SalePopupSignals.h"
#include "session/SessionPopupManager.h"
#include "session/SessionSignals.h"
#include "session/SessionStartError.h"
#include "session/WebPageUrlBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using namespace Zenvar;

// The returned pointer aims at the root table but shares ownership of the byte vector. Each call
// makes a new buffer, so two sales with equal content still differ by address.
std::shared_ptr<const fbs::shop::IAPSaleV2> Sale()
{
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    flatbuffers::FlatBufferBuilder fbb;
    fbb.Finish(flatbuffers::Offset<void>(fbb.EndTable(fbb.StartTable())));
    bytes->assign(fbb.GetBufferPointer(), fbb.GetBufferPointer() + fbb.GetSize());
    return std::shared_ptr<const fbs::shop::IAPSaleV2>(
        bytes, flatbuffers::GetRoot<fbs::shop::IAPSaleV2>(bytes->data()));
}

class SalePopup : public ::testing::Test
{
protected:
    SalePopup()
    {
        // Set before the module is bound, so the delay already applies when the first signal
        // arrives.
        popups.SetDelayInSeconds(5);
        auto bind = Async::Run([this](const AsyncContext& ctx) { return popups.BindAsync(ctx); });
        EXPECT_TRUE(harness.RunUntilComplete(bind));
        Signal<Signals::ShowSalePopupUI>::AddListener(_listener);
    }
    ~SalePopup() override
    {
        Signal<Signals::ShowSalePopupUI>::RemoveListener(_listener);
        popups.Unbind();
    }

    // Seconds of engine time in frames of 100 ms.
    void Pass(double seconds) { harness.Step(static_cast<int>(seconds * 10 + 0.5), 100); }

    Testing::EngineHarness harness;
    SessionPopupManager popups;
    std::vector<Signals::ShowSalePopupUI> shown;

private:
    SignalDelegate<Signals::ShowSalePopupUI> _listener{[this](const Signals::ShowSalePopupUI& s)
                                                       { shown.push_back(s); }};
};

TEST_F(SalePopup, ASaleAnnouncedBeforeTheSessionShowsTheDelayAfterItBegins)
{
    const auto sale = Sale();
    Signal<>::Dispatch(Signals::ShowSalePopup(sale));
    // Twice the delay passes without effect, because no session has begun.
    Pass(10);
    EXPECT_TRUE(shown.empty());

    Signal<>::Dispatch(Signals::SessionBegin{});
    // 46 frames of 100 ms make 4.6 s, short of the delay; the next 0.8 s takes it to 5.4 s, past
    // the 5 s mark.
    Pass(4.6);
    EXPECT_TRUE(shown.empty());
    Pass(0.8);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Sale, sale);
    EXPECT_FALSE(shown[0].IsFromHudHead);

    // Once per load of the module, whatever follows.
    Signal<>::Dispatch(Signals::SessionBegin{});
    Signal<>::Dispatch(Signals::ShowSalePopup(Sale()));
    Pass(20);
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(SalePopup, ALaterSaleReplacesTheOneWaiting)
{
    Signal<>::Dispatch(Signals::SessionBegin{});
    Pass(3);
    const auto first = Sale();
    const auto second = Sale();
    Signal<>::Dispatch(Signals::ShowSalePopup(first));
    Pass(2);
    Signal<>::Dispatch(Signals::ShowSalePopup(second));
    // The wait still counts from the first sale at 3 s and so ends at 8 s. At 7.6 s nothing is
    // shown, at 8.4 s the second sale is; a restarted wait would have lasted until 10 s.
    Pass(2.6);
    EXPECT_TRUE(shown.empty());
    Pass(0.8);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Sale, second);
}

TEST(WebPageUrls, TokenUrlUsesThePrefixUnlessItIsProduction)
{
    const std::string host = WebPageUrlBuilder::DefaultHost;
    EXPECT_EQ(WebPageUrlBuilder::BuildTokenUrl("production", "t0k"),
              "https://" + host + "/account/token?token=t0k");
    EXPECT_EQ(WebPageUrlBuilder::BuildTokenUrl("", "t0k"), "https://" + host + "/account/token?token=t0k");
    // The token goes into the address as given: the plus sign is not escaped.
    EXPECT_EQ(WebPageUrlBuilder::BuildTokenUrl("staging", "a+b"),
              "https://staging." + host + "/account/token?token=a+b");
    EXPECT_EQ(WebPageUrlBuilder::BuildUrl("example.org", "help/faq"), "https://example.org/help/faq");
}

TEST(SessionStartErrors, OnlyConnectionFailuresAllowARetry)
{
    // 0 to 12 are the accepted values; the neighbours 13 and -1 throw.
    for (int value = 0; value <= 12; ++value)
    {
        const auto error = static_cast<SessionError>(value);
        EXPECT_EQ(SessionStartError::Simple(error)->AllowsRetry(),
                  error == SessionError::ConnectionFailed || error == SessionError::ConnectionLost)
            << ToString(error);
    }
    EXPECT_THROW(SessionStartError::AllowsRetry(static_cast<SessionError>(13)), ArgumentOutOfRangeException);
    EXPECT_THROW(SessionStartError::AllowsRetry(static_cast<SessionError>(-1)), ArgumentOutOfRangeException);
    // Compares pointers: asking for None gives back the one shared object.
    EXPECT_EQ(SessionStartError::Simple(SessionError::None), SessionStartError::None());
    // A missing response is accepted and still counts as a response error.
    EXPECT_EQ(SessionStartError::Response(nullptr)->Error(), SessionError::ResponseError);
}

} // namespace
