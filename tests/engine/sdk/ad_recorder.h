// Writes every notification of an ad network as one line ("rewarded hidden"),
// so a test can state a whole sequence at once.
#pragma once

#include <string>
#include <vector>

#include "engine/sdk/sdk.h"

namespace sdk_test {

using engine::AdFormat;

// The listeners capture this recorder's address and nothing here removes them, so it has to stay
// in one place and the network must send nothing after it is gone. Both formats write to the same
// list, which keeps the order of arrival across interstitial and rewarded ads.
class AdRecorder {
public:
    explicit AdRecorder(engine::AdMediation& ads) {
        ads.SdkInitialised().Add([this](const engine::SdkConfiguration& c) {
            lines.push_back(c.initialised ? "sdk initialised" : "sdk failed");
        });
        for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded}) {
            auto& e = ads.Events(f);
            // Each listener takes its own copy of the name, since this string ends with its turn
            // of the loop while the listeners live on.
            const std::string k = engine::AdFormatName(f);
            e.loaded.Add([this, k](const std::string&, const engine::AdInfo&) {
                lines.push_back(k + " loaded");
            });
            e.loadFailed.Add([this, k](const std::string&, const engine::AdError& error) {
                lines.push_back(k + " load failed: " + engine::AdErrorCodeName(error.code));
            });
            e.displayed.Add([this, k](const std::string&, const engine::AdInfo&) {
                lines.push_back(k + " displayed");
            });
            e.displayFailed.Add(
                [this, k](const std::string&, const engine::AdError& error, const engine::AdInfo&) {
                    lines.push_back(k + " display failed: " + engine::AdErrorCodeName(error.code));
                });
            e.clicked.Add([this, k](const std::string&, const engine::AdInfo&) {
                lines.push_back(k + " clicked");
            });
            e.hidden.Add([this, k](const std::string&, const engine::AdInfo&) {
                lines.push_back(k + " hidden");
            });
            // A rewarded ad that grants 3 of "gems" gives "rewarded reward 3 gems".
            e.rewardReceived.Add(
                [this, k](const std::string&, const engine::AdReward& r, const engine::AdInfo&) {
                    lines.push_back(k + " reward " + std::to_string(r.amount) + " " + r.label);
                });
            e.revenuePaid.Add([this, k](const std::string&, const engine::AdInfo&) {
                lines.push_back(k + " revenue");
            });
        }
    }
    // The lines since the last Take, and forgets them.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }

    // Grows until Take swaps it for an empty list.
    std::vector<std::string> lines;
};

// 86 characters of the allowed set.
inline std::string ValidKey() {
    // Eighty letters and six more characters make 86, and the six bring in both allowed
    // punctuation marks, capitals and digits.
    return std::string(80, 'k') + "-_AZ09";
}

// The two ids differ, so a test can ask for one format's ad unit under the other format.
inline constexpr const char* kInterstitial = "0123456789abcdef";
inline constexpr const char* kRewarded = "fedcba9876543210";

}  // namespace sdk_test
