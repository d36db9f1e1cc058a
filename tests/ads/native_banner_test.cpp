// The secondary banner: half a second after its object becomes active, its own medium
// rectangle; gone again when the object goes inactive, unless told to stay.
#include <gtest/gtest.h>

#include "ads/native_banner.h"
#include "ads_fixture.h"

namespace fd::test {
namespace {

// Builds a scene with inactive panels that each hold a banner component, switches them on and off
// over simulated time, and reads back the medium rectangles on the ad screen. Start-up of both
// networks is waited out and the log cleared first, so the compared lines come from the panels.
// The waits matter: 0.3 s ends before the half-second delay, 0.55 s falls between the request and
// its answer, and a further second lets the load finish.
class NativeBannerTest : public AdsTest {
protected:
    // Inactive panels "Panel", "Panel2", ... each with a NativeBanner with these fields.
    void start_with_panels(const std::string& fields, int panels = 1, ConsentStatus consent = ConsentStatus::Obtained) {
        std::string scene = kAdsScene;
        // The first panel is plain "Panel" and the numbers start at 2. The fields are pasted
        // straight after the component type, so a non-empty string must begin with a comma.
        for (int i = 0; i < panels; ++i)
            scene += "  - name: Panel" + std::string(i ? std::to_string(i + 1) : "") +
                     "\n    active: false\n    components: [{ type: NativeBanner" + fields + " }]\n";
        start(consent, 4.0, scene);  // past every start-up answer of both networks
        Log::clear_capture();
    }
    void set_panel(bool on, const char* name = "Panel") { find(name)->set_active(on); }
    // Returns copies taken at the moment of the call, so it has to be called again after each
    // step. Banners of other sizes are left out.
    std::vector<AdScreenBanner> mrecs() {
        std::vector<AdScreenBanner> out;
        for (const auto& b : AdScreen::banners())
            if (b.size == AdSize::medium_rectangle()) out.push_back(b);
        return out;
    }
};

TEST_F(NativeBannerTest, ActiveWithinHalfASecondOnlyMakesNoBannerAndNoLine) {
    start_with_panels("");
    set_panel(true);
    seconds(0.3);
    set_panel(false);
    // Runs well past the half second, so a request that outlived the deactivation would show up
    // here.
    seconds(1.0);
    EXPECT_TRUE(mrecs().empty());
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(NativeBannerTest, ActivationShowsTheEmptyViewThenLoadsItAndDeactivationDestroysIt) {
    start_with_panels(", adPosition: TopRight");
    set_panel(true);
    seconds(0.55);
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"Creating banner view.", "Banner view created.", "Loading banner ad."}));
    ASSERT_EQ(mrecs().size(), 1u);
    EXPECT_TRUE(mrecs()[0].visible);
    // The view is on screen before its ad has arrived; the same entry is filled one second later.
    EXPECT_FALSE(mrecs()[0].filled);
    EXPECT_EQ(mrecs()[0].ad_unit, "test-mrec");
    EXPECT_EQ(mrecs()[0].position, AdPosition::TopRight);
    seconds(1.0);
    EXPECT_TRUE(mrecs()[0].filled);
    EXPECT_TRUE(logged("Banner view loaded an ad with response : " +
                       find("Panel")->get_component<NativeBanner>()->banner_view->response_info()->to_string()));

    Log::clear_capture();
    set_panel(false);
    EXPECT_EQ(log_lines(), std::vector<std::string>{"Destroying banner view."});
    EXPECT_TRUE(mrecs().empty());
    find("Panel")->get_component<NativeBanner>()->destroy_ad();  // nothing held: nothing said
    // The count is still the one line from the deactivation, as the log was not cleared before the
    // second destroy.
    EXPECT_EQ(log_lines().size(), 1u);
}

TEST_F(NativeBannerTest, KeptOnDeactivationTheViewIsReloadedNotRecreated) {
    start_with_panels(", OnDeactive: Show");
    set_panel(true);
    seconds(1.5);
    set_panel(false);
    ASSERT_EQ(mrecs().size(), 1u);
    EXPECT_TRUE(mrecs()[0].visible);
    Log::clear_capture();
    set_panel(true);
    seconds(0.55);
    // The missing "Creating banner view." line proves that the kept view was used again.
    EXPECT_EQ(log_lines(), std::vector<std::string>{"Loading banner ad."});
    EXPECT_EQ(mrecs().size(), 1u);
}

TEST_F(NativeBannerTest, TwoPanelsShowTwoIndependentBanners) {
    start_with_panels("", 2);
    set_panel(true, "Panel");
    set_panel(true, "Panel2");
    seconds(1.5);
    ASSERT_EQ(mrecs().size(), 2u);
    EXPECT_EQ(mrecs()[0].ad_unit, mrecs()[1].ad_unit);
    set_panel(false, "Panel");
    // Both panels use the same ad unit, so removal must go by each panel's own view and not by
    // unit.
    EXPECT_EQ(mrecs().size(), 1u);
}

TEST_F(NativeBannerTest, WithoutConsentNoViewIsMadeAndNothingIsAskedFor) {
    start_with_panels("", 1, ConsentStatus::Required);
    set_panel(true);
    seconds(1.0);
    EXPECT_TRUE(mrecs().empty());
    // The skipped request is the only line: neither creating nor loading a view was begun.
    EXPECT_EQ(log_lines(),
              std::vector<std::string>{"[Ads] Direct Medium rectangle banner request skipped: consent to request ads is not given."});
}

}  // namespace
}  // namespace fd::test
