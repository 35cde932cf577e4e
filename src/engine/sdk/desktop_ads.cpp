// The desktop ad network: delayed loads that fill by chance, and a full-screen
// advertisement drawn over the game with a countdown and a close button.
#include <algorithm>
#include <cmath>

#include "engine/sdk/ads.h"

namespace engine {

DesktopAdNetwork::Behaviour DesktopAdNetwork::Behaviour::FromSettings(const AdSettings& s) {
    Behaviour b;
    b.initialiseSeconds = s.initialiseSeconds;
    b.loadSeconds = s.loadSeconds;
    b.fillRate = s.fillRate;
    b.displayFailRate = s.displayFailRate;
    b.interstitialSeconds = s.interstitialSeconds;
    b.rewardedSeconds = s.rewardedSeconds;
    b.closeAfterEndSeconds = s.closeAfterEndSeconds;
    b.reward = {s.rewardLabel, s.rewardAmount};
    b.oneRewardLabel = s.rewardLabelOne;
    b.revenuePerImpression = s.revenuePerImpression;
    return b;
}

// A stream of its own, so the game's random sequence does not depend on ads.
DesktopAdNetwork::DesktopAdNetwork(std::uint64_t seed) : random_(seed ^ 0x5DEECE66DA11ull) {}
DesktopAdNetwork::~DesktopAdNetwork() = default;

void DesktopAdNetwork::SetBehaviour(const Behaviour& behaviour) {
    behaviour_ = behaviour;
    behaviourSet_ = true;
}

void DesktopAdNetwork::EnsureBehaviour() {
    if (behaviourSet_) return;
    SetBehaviour(Behaviour::FromSettings(AdSettings::Current()));
}

double DesktopAdNetwork::Roll() {
    // 53 random bits: the same on every standard library, unlike the distributions.
    return static_cast<double>(random_() >> 11) * 0x1.0p-53;
}

void DesktopAdNetwork::BeginInitialisation() {
    EnsureBehaviour();
    After(behaviour_.initialiseSeconds, [this] { DeliverInitialised(true); });
}

void DesktopAdNetwork::BeginLoad(AdFormat format, const std::string& adUnitId) {
    EnsureBehaviour();
    // Decided now, so the outcome of each request follows the seed whatever
    // else happens before it completes.
    const bool fills = Roll() < behaviour_.fillRate;
    const int creative = ++creatives_;
    After(behaviour_.loadSeconds, [this, format, adUnitId, fills, creative] {
        if (!fills) {
            DeliverLoadFailed(format, adUnitId,
                              {AdErrorCode::NoFill, "the desktop network had no ad to fill"});
            return;
        }
        AdInfo info;
        info.networkName = NetworkName();
        info.creativeId = fmt::format("desktop-{}-{}", AdFormatName(format), creative);
        info.revenue = behaviour_.revenuePerImpression;
        DeliverLoaded(format, adUnitId, std::move(info));
    });
}

void DesktopAdNetwork::BeginShow(const AdInfo& ad) {
    if (Roll() < behaviour_.displayFailRate) {
        After(0, [this] {
            DeliverDisplayFailed({AdErrorCode::DisplayFailed, "the desktop network failed to show"});
        });
        return;
    }
    Session s;
    s.format = ad.format;
    s.duration =
        ad.format == AdFormat::Rewarded ? behaviour_.rewardedSeconds : behaviour_.interstitialSeconds;
    session_ = s;
    After(0, [this] {
        if (!session_) return;
        session_->displayed = true;
        DeliverDisplayed();
        DeliverRevenue(behaviour_.revenuePerImpression);
    });
}

void DesktopAdNetwork::Advance(float realSeconds) {
    if (!session_ || !session_->displayed || session_->closing) return;
    Session& s = *session_;
    if (!s.ended) {
        s.elapsed += realSeconds;
        if (s.elapsed + 1e-5 >= s.duration) {
            s.elapsed = s.duration;
            s.ended = true;
            if (s.format == AdFormat::Rewarded) DeliverReward(behaviour_.reward);
        }
        return;
    }
    s.sinceEnd += realSeconds;
    if (behaviour_.closeAfterEndSeconds >= 0 && s.sinceEnd + 1e-5 >= behaviour_.closeAfterEndSeconds) Close();
}

void DesktopAdNetwork::Close() {
    if (!session_ || session_->closing) return;
    session_->closing = true;
    After(0, [this] {
        session_.reset();
        DeliverHidden();
    });
}

void DesktopAdNetwork::ClickAd() {
    if (!session_ || session_->closing) return;
    After(0, [this] { DeliverClicked(); });
}

float DesktopAdNetwork::SecondsLeft() const {
    if (!session_ || session_->ended) return 0;
    return static_cast<float>(std::max(0.0, session_->duration - session_->elapsed));
}

// ---------------------------------------------------------------------------
// The overlay

DesktopAdNetwork::Layout DesktopAdNetwork::LayoutFor(Vector2 size) {
    const float unit = std::min(size.x, size.y) / 720.0f;
    Layout l;
    const float button = 72 * unit, margin = 28 * unit;
    l.close = {{size.x - margin - button, size.y - margin - button}, {button, button}};
    l.countdown = {{margin, size.y - margin - button}, {button, button}};
    const Vector2 creative{size.x * 0.84f, size.y * 0.5f};
    l.creative = {(size - creative) * 0.5f, creative};
    l.progress = {{margin, margin + 20 * unit}, {size.x - 2 * margin, 10 * unit}};
    return l;
}

bool DesktopAdNetwork::Tap(Vector2 point, Vector2 canvasSize) {
    if (!session_) return false;
    const Layout l = LayoutFor(canvasSize);
    // The button is small on a phone: accept taps a little outside it.
    Rect close = l.close;
    close.min -= close.size * 0.25f;
    close.size *= 1.5f;
    if (close.Contains(point)) {
        Close();
    } else if (l.creative.Contains(point)) {
        ClickAd();
    }
    // The advertisement covers the game: no tap gets through.
    return true;
}

std::string DesktopAdNetwork::RewardLine(bool ended) const {
    const AdReward& r = behaviour_.reward;
    const std::string& label = r.amount == 1 && !behaviour_.oneRewardLabel.empty() ? behaviour_.oneRewardLabel : r.label;
    return ended ? fmt::format("Reward granted: {} {}", r.amount, label)
                 : fmt::format("Watch to the end for {} {}", r.amount, label);
}

void DesktopAdNetwork::DrawOverlay(Canvas2D& canvas) {
    if (!session_ || !Showing()) return;
    const Session& s = *session_;
    const AdInfo& ad = *Showing();
    const Vector2 size = canvas.Size();
    const float unit = std::min(size.x, size.y) / 720.0f;
    const Layout l = LayoutFor(size);
    const bool rewarded = s.format == AdFormat::Rewarded;

    // A full-screen ad hides the game, as a network's own does: the game is not
    // drawn under it at all (the game's world goes on behind).
    canvas.Cover({0.05f, 0.06f, 0.09f, 1});

    // The creative: a card in the format's colour with a slowly drifting band,
    // so a stuck frame is easy to tell from a live one.
    const Colour accent = rewarded ? Colour{0.96f, 0.58f, 0.16f, 1} : Colour{0.22f, 0.56f, 0.96f, 1};
    Quad card;
    card.rect = l.creative;
    card.colour = accent;
    card.shape = QuadShape::Rounded;
    card.cornerRadius = 36 * unit;
    canvas.DrawQuad(card);
    const float drift = static_cast<float>(std::fmod(s.elapsed * 0.25, 1.0));
    Quad band;
    band.rect = {{l.creative.min.x, l.creative.min.y + l.creative.size.y * (0.15f + 0.5f * drift)},
                 {l.creative.size.x, l.creative.size.y * 0.18f}};
    band.colour = {1, 1, 1, 0.16f};
    canvas.PushClip(l.creative);
    canvas.DrawQuad(band);
    canvas.PopClip();

    TextStyle title;
    title.size = 54 * unit;
    title.colour = {1, 1, 1, 1};
    title.align = HAlign::Centre;
    title.valign = VAlign::Middle;
    const Rect upper{{l.creative.min.x, l.creative.Centre().y + 40 * unit},
                             {l.creative.size.x, l.creative.size.y * 0.25f}};
    canvas.DrawText("Desktop test ad", upper, title);
    TextStyle body = title;
    body.size = 32 * unit;
    const Rect middle{{l.creative.min.x, l.creative.Centre().y - 40 * unit},
                              {l.creative.size.x, 80 * unit}};
    canvas.DrawText(rewarded ? "Rewarded video" : "Interstitial", middle, body);
    TextStyle small = body;
    small.size = 22 * unit;
    small.colour = {1, 1, 1, 0.8f};
    // Two lines kept clear of the card's rounded edges.
    const float inset = 48 * unit;
    const Rect lower{{l.creative.min.x + inset, l.creative.min.y + 24 * unit},
                     {l.creative.size.x - 2 * inset, 76 * unit}};
    canvas.DrawText(fmt::format("ad unit {}\n{}", ad.adUnitId, ad.creativeId), lower, small);

    // "Ad" badge under the countdown, and the line that says what the player gets.
    TextStyle caption = body;
    caption.size = 28 * unit;
    caption.colour = {0.85f, 0.87f, 0.92f, 1};
    const std::string line = rewarded ? RewardLine(s.ended) : "Close with the button above to return to the game";
    // Wrapped within a margin of the screen's sides.
    caption.wrap = true;
    const float margin = 64 * unit;
    canvas.DrawText(line, {{margin, l.creative.min.y - 130 * unit}, {size.x - 2 * margin, 100 * unit}}, caption);

    // Countdown: a ring that empties as the seconds run out, the seconds inside.
    const float fraction = s.duration > 0 ? static_cast<float>(1.0 - s.elapsed / s.duration) : 0;
    Quad ring;
    ring.rect = l.countdown;
    ring.shape = QuadShape::Circle;
    ring.colour = {1, 1, 1, 0.18f};
    canvas.DrawQuad(ring);
    if (!s.ended) {
        ring.colour = accent;
        ring.fill = FillMethod::Radial;
        ring.fillAmount = std::clamp(fraction, 0.0f, 1.0f);
        canvas.DrawQuad(ring);
    }
    Quad hole = ring;
    hole.fill = FillMethod::None;
    hole.fillAmount = 1;
    hole.rect = {l.countdown.min + l.countdown.size * 0.12f, l.countdown.size * 0.76f};
    hole.colour = {0.05f, 0.06f, 0.09f, 1};
    canvas.DrawQuad(hole);
    TextStyle count = body;
    count.size = 34 * unit;
    const std::string seconds = s.ended
                                    ? std::string("\u2713")
                                    : fmt::format("{}", static_cast<int>(std::ceil(SecondsLeft() - 1e-6)));
    canvas.DrawText(seconds, l.countdown, count);
    TextStyle badge = small;
    badge.size = 20 * unit;
    canvas.DrawText(
        "Ad", {{l.countdown.min.x, l.countdown.min.y - 34 * unit}, {l.countdown.size.x, 30 * unit}}, badge);

    // Close button.
    Quad close;
    close.rect = l.close;
    close.shape = QuadShape::Circle;
    close.colour = {1, 1, 1, 0.9f};
    canvas.DrawQuad(close);
    TextStyle cross = body;
    cross.size = 40 * unit;
    cross.colour = {0.08f, 0.09f, 0.12f, 1};
    canvas.DrawText("\u2715", l.close, cross);

    // Progress along the bottom.
    canvas.DrawRect(l.progress, {1, 1, 1, 0.15f});
    Quad progress;
    progress.rect = l.progress;
    progress.colour = accent;
    progress.fill = FillMethod::Horizontal;
    progress.fillAmount = std::clamp(1 - fraction, 0.0f, 1.0f);
    canvas.DrawQuad(progress);
}

}  // namespace engine
