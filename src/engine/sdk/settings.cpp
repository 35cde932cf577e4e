// The settings assets of the platform services, with their environment overrides.
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "engine/sdk/settings.h"

namespace engine {

namespace {

// The constant exists so that its initialiser registers both types during static initialisation.
// The strings are the names data files use, so renaming one breaks files that set it.
const bool g_registered = [] {
    reflect::Register<AdSettings>("engine::AdSettings")
        .Base<Asset>()
        .Field("sdkKey", &AdSettings::sdkKey)
        .Field("interstitialAdUnitId", &AdSettings::interstitialAdUnitId)
        .Field("rewardedAdUnitId", &AdSettings::rewardedAdUnitId)
        .Field("initialiseSeconds", &AdSettings::initialiseSeconds)
        .Field("loadSeconds", &AdSettings::loadSeconds)
        .Field("fillRate", &AdSettings::fillRate)
        .Field("displayFailRate", &AdSettings::displayFailRate)
        .Field("interstitialSeconds", &AdSettings::interstitialSeconds)
        .Field("rewardedSeconds", &AdSettings::rewardedSeconds)
        .Field("closeAfterEndSeconds", &AdSettings::closeAfterEndSeconds)
        .Field("rewardLabel", &AdSettings::rewardLabel)
        .Field("rewardAmount", &AdSettings::rewardAmount)
        .Field("rewardLabelOne", &AdSettings::rewardLabelOne)
        .Field("revenuePerImpression", &AdSettings::revenuePerImpression);
    reflect::Register<PlatformSettings>("engine::PlatformSettings")
        .Base<Asset>()
        .Field("analyticsStartupFails", &PlatformSettings::analyticsStartupFails)
        .Field("socialStartupFails", &PlatformSettings::socialStartupFails)
        .Field("socialStartupSeconds", &PlatformSettings::socialStartupSeconds)
        .Field("deviceUniqueId", &PlatformSettings::deviceUniqueId);
    return true;
}();

// An empty variable counts as unset, so the environment can replace a string setting but cannot
// blank it.
const char* Env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// A number from the environment; a value that is not one is reported and ignored.
template <class T>
void EnvNumber(const char* name, T& out) {
    const char* text = Env(name);
    if (!text) return;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a stale value would
    // reject a good number.
    errno = 0;
    const double v = std::strtod(text, &end);
    // Rejects out-of-range values, text with no number at its start, and trailing characters:
    // "0.5x" parses as 0.5 but leaves end at the x.
    if (errno != 0 || end == text || *end != '\0') {
        log::Error("sdk", "environment variable {}: expected a number, got \"{}\"; ignored", name, text);
        return;
    }
    out = static_cast<T>(v);
}

// The match is exact and case-sensitive: "TRUE" is reported and leaves the flag as it was.
void EnvFlag(const char* name, bool& out) {
    const char* text = Env(name);
    if (!text) return;
    const std::string_view v(text);
    if (v == "1" || v == "true" || v == "yes" || v == "on") {
        out = true;
    } else if (v == "0" || v == "false" || v == "no" || v == "off") {
        out = false;
    } else {
        log::Error("sdk", "environment variable {}: expected 1 or 0, got \"{}\"; ignored", name, text);
    }
}

// With secret set, only the variable's name reaches the log. Pass true for any value that must not
// be printed.
void EnvString(const char* name, std::string& out, bool secret) {
    const char* text = Env(name);
    if (!text) return;
    out = text;
    if (secret) {
        log::Info("sdk", "{} comes from the environment", name);
    } else {
        log::Info("sdk", "{} = \"{}\" from the environment", name, out);
    }
}

// Both bounds are allowed: in 0..1, 1 stays and 1.5 becomes 1. A NaN fails both comparisons and
// ends up as hi. The log call comes before the assignment so that it shows the rejected value.
void Clamp(const Asset& asset, const char* field, float& value, float lo, float hi) {
    if (value >= lo && value <= hi) return;
    const float clamped = value < lo ? lo : hi;
    log::Error("sdk", "{}: {} is {}, outside {}..{}; using {}",
               asset.Path().empty() ? "settings" : asset.Path(), field, value, lo, hi, clamped);
    value = clamped;
}

// Written as value >= lo so that a NaN fails the test too and is replaced by lo.
void AtLeast(const Asset& asset, const char* field, float& value, float lo) {
    if (value >= lo) return;
    log::Error("sdk", "{}: {} is {}, below {}; using {}", asset.Path().empty() ? "settings" : asset.Path(),
               field, value, lo, lo);
    value = lo;
}

// The asset at `path`, or defaults when data/ has none. A malformed file goes
// through Load, so it counts as a data error and stops the game.
template <class T>
const T& CurrentOf(std::string_view path) {
    Assets* assets = Assets::TryCurrent();
    if (!assets) {
        // Without an Assets instance there is one shared default per type, built on the first call
        // and kept until the program ends. OnLoaded is called by hand so that the environment
        // overrides apply here as well.
        static const std::unique_ptr<T> defaults = [] {
            auto t = std::make_unique<T>();
            t->OnLoaded();
            return t;
        }();
        return *defaults;
    }
    std::error_code ec;
    // The error_code overload keeps a filesystem error from throwing; exists is then false and the
    // TryLoad branch runs.
    const bool exists = std::filesystem::exists(assets->DataDir() / (std::string(path) + ".json"), ec);
    if (exists) {
        if (T* t = assets->Load<T>(path).ValueOr(nullptr)) return *t;
    } else {
        if (T* t = assets->TryLoad<T>(path).ValueOr(nullptr)) return *t;
        log::Debug("sdk", "no {} in {}; defaults stand in", path, assets->DataDir().string());
    }
    // Keep the stand-in under the path so later calls find it at once.
    auto standIn = std::make_unique<T>();
    // Taken before the move, which leaves standIn null. The object itself does not move, so the
    // reference returned stays good for as long as assets keeps it.
    T* raw = standIn.get();
    assets->Add(std::string(path), std::move(standIn));
    return *raw;
}

}  // namespace

// Overrides come before the range checks, so they are held to the same limits as the file's
// values: SINKHOLE_AD_FILL_RATE=3 ends up as 1. Swapping the two groups would let it through.
void AdSettings::OnLoaded() {
    EnvString("SINKHOLE_AD_SDK_KEY", sdkKey, true);
    EnvString("SINKHOLE_AD_INTERSTITIAL_UNIT", interstitialAdUnitId, false);
    EnvString("SINKHOLE_AD_REWARDED_UNIT", rewardedAdUnitId, false);
    EnvNumber("SINKHOLE_AD_FILL_RATE", fillRate);
    EnvNumber("SINKHOLE_AD_LOAD_SECONDS", loadSeconds);
    Clamp(*this, "fillRate", fillRate, 0, 1);
    Clamp(*this, "displayFailRate", displayFailRate, 0, 1);
    AtLeast(*this, "initialiseSeconds", initialiseSeconds, 0);
    AtLeast(*this, "loadSeconds", loadSeconds, 0);
    AtLeast(*this, "interstitialSeconds", interstitialSeconds, 0);
    AtLeast(*this, "rewardedSeconds", rewardedSeconds, 0);
}

// Looks the asset up on each call instead of caching a pointer, so it follows whichever Assets
// instance is current.
const AdSettings& AdSettings::Current() {
    return CurrentOf<AdSettings>("AdSettings");
}

// socialStartupSeconds has no environment override, so its check only guards the value from the
// data file.
void PlatformSettings::OnLoaded() {
    EnvFlag("SINKHOLE_ANALYTICS_FAIL", analyticsStartupFails);
    EnvFlag("SINKHOLE_SOCIAL_FAIL", socialStartupFails);
    EnvString("SINKHOLE_DEVICE_ID", deviceUniqueId, false);
    AtLeast(*this, "socialStartupSeconds", socialStartupSeconds, 0);
}

const PlatformSettings& PlatformSettings::Current() {
    return CurrentOf<PlatformSettings>("PlatformSettings");
}

}  // namespace engine
