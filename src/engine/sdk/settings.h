// sdk settings: the assets that configure the platform services. Both are
// optional (defaults stand in) and the environment overrides them (see each
// type). The SDK key is never logged.
#pragma once

#include <string>

#include "engine/assets/assets.h"

namespace engine {

// The ad SDK's settings. Environment overrides, applied when the asset loads:
// SINKHOLE_AD_SDK_KEY, SINKHOLE_AD_INTERSTITIAL_UNIT, SINKHOLE_AD_REWARDED_UNIT,
// SINKHOLE_AD_FILL_RATE, SINKHOLE_AD_LOAD_SECONDS.
class AdSettings : public Asset {
public:
    // 86 letters, digits, '-' or '_'. A secret: never logged or shown.
    std::string sdkKey;
    std::string interstitialAdUnitId;  // 16 lower-case hexadecimal digits
    std::string rewardedAdUnitId;      // 16 lower-case hexadecimal digits
    // How the desktop network behaves (real seconds).
    float initialiseSeconds = 0.25f;
    float loadSeconds = 1;
    float fillRate = 0.9f;          // chance, 0..1, that a load fills
    float displayFailRate = 0;      // chance, 0..1, that showing a loaded ad fails
    float interstitialSeconds = 5;  // length of the countdown on screen
    float rewardedSeconds = 10;
    // After the countdown an ad closes itself this much later if nobody closed
    // it (so unattended runs go on); negative: it waits for the close button.
    float closeAfterEndSeconds = 2;
    std::string rewardLabel = "coins";  // what a reward is counted in, as the SDK reports it
    int rewardAmount = 1;
    // The label the player reads for a reward of one ("coin"); empty: rewardLabel.
    std::string rewardLabelOne = "coin";
    double revenuePerImpression = 0.01;  // US dollars

    // Clamps out-of-range values (with an error naming the field) and applies
    // the environment.
    void OnLoaded() override;

    // The loaded asset, or, when data/ has no AdSettings file, defaults with the
    // environment applied (a malformed file is a data error, like any other).
    static const AdSettings& Current();
};

// Start-up outcomes and identity of the desktop stand-ins. Environment
// overrides: SINKHOLE_ANALYTICS_FAIL=1, SINKHOLE_SOCIAL_FAIL=1, SINKHOLE_DEVICE_ID.
class PlatformSettings : public Asset {
public:
    bool analyticsStartupFails = false;
    bool socialStartupFails = false;
    float socialStartupSeconds = 0.5f;  // real seconds until the social SDK answers
    // Empty: derived from the machine id (see DesktopDeviceInfo).
    std::string deviceUniqueId;

    void OnLoaded() override;
    static const PlatformSettings& Current();
};

}  // namespace engine
