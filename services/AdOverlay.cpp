/*
 * Draws a full-screen ad as a tree of UI widgets and keeps it in step with the ad that AdSdk
 * reports as showing. Create builds the tree once and stores references to the parts that change;
 * Refresh then repaints those parts from AdSdk::Showing(), first at the end of Create and later
 * once per update. Nothing about the ad is kept here: the two buttons call back into AdSdk, which
 * owns the state and destroys the tree. Banner strips are separate, simpler trees without an
 * AdOverlay component, so nothing refreshes them.
 */
#include "services/AdOverlay.h"

#include "engine/render/Font.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "services/AdSdk.h"

namespace {

using eng::Color;
using eng::GameObject;
using eng::Vec2;

constexpr Color kBackdrop = Color::RGB(0x0B1020);
constexpr Color kCard = Color::RGB(0x1B2547);
constexpr Color kCardRim = Color::RGB(0x121A36);
constexpr Color kArt = Color::RGB(0x3A8DFF);
constexpr Color kArtGlow = Color::RGB(0x5AA2FF);
constexpr Color kGold = Color::RGB(0xFFC83D);
constexpr Color kNavy = Color::RGB(0x23325A);
constexpr Color kSoftBlue = Color::RGB(0xAFC3FF);
constexpr Color kGreen = Color::RGB(0x3CC86E);
constexpr Color kGreenRim = Color::RGB(0x2A9A52);
constexpr Color kOrange = Color::RGB(0xFF9F1C);
constexpr Color kTrack = Color::RGB(0x2A3560);
constexpr Color kGrey = Color::RGB(0xB8BEC9);

GameObject* Node(GameObject* parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size) {
    GameObject* g = GameObject::Create(name, parent);
    g->AddComponent<eng::RectTransform>()->Place(anchor, position, size);
    return g;
}

// Raycasts are switched off so that decoration takes no presses; a caller that puts a button on
// the panel has to switch them on again. A radius of half the side gives a disc, as with the
// 132-unit close button and its radius of 66.
eng::Image* Panel(GameObject* parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size, Color color,
                  float radius) {
    auto* image = Node(parent, name, anchor, position, size)->AddComponent<eng::Image>();
    image->SetColor(color);
    image->cornerRadius = radius;
    image->raycastTarget = false;
    return image;
}

eng::Text* Label(GameObject* parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size,
                 const std::string& text, float fontSize, Color color) {
    auto* label = Node(parent, name, anchor, position, size)->AddComponent<eng::Text>();
    label->SetText(text);
    label->font = eng::AssetRef<eng::Font>(nullptr, "Lato-Black");
    label->fontSize = fontSize;
    label->SetColor(color);
    label->alignment = eng::TextAnchor::MiddleCenter;
    // Best fit lets long text shrink to half the requested size: a label of size 60 goes down to
    // 30.
    label->bestFit = true;
    label->minFontSize = fontSize * 0.5f;
    return label;
}

// The root outlives scene loads, so whoever asks for it must also destroy it.
eng::GameObject* CanvasRoot(const char* name, int sortingOrder) {
    GameObject* root = GameObject::Create(name);
    root->AddComponent<eng::Canvas>()->sortingOrder = sortingOrder;
    root->AddComponent<eng::RectTransform>();
    eng::DontDestroyOnLoad(root);
    return root;
}

const char* FormatTitle(AdFormat format) {
    switch (format) {
        case AdFormat::Rewarded:
            return "Rewarded video";
        case AdFormat::Interstitial:
            return "Interstitial";
        case AdFormat::AppOpen:
            return "App open";
        case AdFormat::Banner:
            return "Banner";
    }
    return "";
}

}  // namespace

int AdOverlay::DisplayedSeconds(float remaining) {
    // The small subtraction absorbs float error just above a whole number: 3.00005 gives
    // ceil(2.99995) = 3, where a plain ceil would flash 4. An ordinary 2.3 still rounds up to 3,
    // and zero or negative time gives 0.
    return remaining <= 0 ? 0 : static_cast<int>(std::ceil(remaining - 1e-4f));
}

GameObject* AdOverlay::Create() {
    GameObject* root = CanvasRoot("AdSdkOverlay", kSortingOrder);
    auto* overlay = root->AddComponent<AdOverlay>();
    overlay->canvas = root->GetComponent<eng::Canvas>();
    const Vec2 center{0.5f, 0.5f}, top{0.5f, 1.0f}, bottom{0.5f, 0.0f};

    // The backdrop is the one raycast target under everything: it swallows every press.
    GameObject* backdrop = GameObject::Create("Backdrop", root);
    backdrop->AddComponent<eng::RectTransform>()->Stretch();
    // Not built with Panel, which would switch raycasts off and let presses reach the game.
    backdrop->AddComponent<eng::Image>()->SetColor(kBackdrop);

    // The "creative": a card with art, the title, the format and the network.
    Panel(root, "CardRim", center, {0, 104}, {920, 1120}, kCardRim, 56);
    // Same size as the rim but 16 units higher, so a strip of the rim stays visible along the
    // lower edge. The call-to-action button below uses the same trick with 12 units.
    eng::Image* card = Panel(root, "Card", center, {0, 120}, {920, 1120}, kCard, 56);
    GameObject* c = card->gameObject();
    Panel(c, "Art", top, {0, -330}, {840, 580}, kArt, 40);
    Panel(c, "ArtGlow", top, {0, -330}, {420, 420}, kArtGlow, 210);
    auto* play = Node(c, "PlayIcon", top, {10, -330}, {220, 220})->AddComponent<eng::VectorIcon>();
    play->icon = eng::IconGlyph::Play;
    play->SetColor(Color::White());
    Label(c, "Title", center, {0, -150}, {840, 160}, "Ad", 140, Color::White());
    // The format and network texts start empty; Refresh fills them from the showing ad.
    overlay->formatText = Label(c, "Format", center, {0, -262}, {840, 84}, "", 62, kGold);
    overlay->networkText = Label(c, "Network", center, {0, -332}, {840, 64}, "", 42, kSoftBlue);

    Panel(c, "CtaRim", center, {0, -472}, {620, 140}, kGreenRim, 40);
    eng::Image* cta = Panel(c, "Cta", center, {0, -460}, {620, 140}, kGreen, 40);
    // Panel turned raycasts off, and the button needs them to receive clicks.
    cta->raycastTarget = true;
    overlay->ctaButton = cta->gameObject()->AddComponent<eng::Button>();
    Label(cta->gameObject(), "Label", center, {0, 0}, {560, 110}, "Learn more", 60, Color::White());

    // The "Ad" badge, top left.
    eng::Image* badge = Panel(root, "Badge", {0, 1}, {110, -100}, {140, 80}, kGold, 20);
    Label(badge->gameObject(), "Label", center, {0, 0}, {130, 70}, "Ad", 48, kNavy);

    // The close button, top right: the seconds left while it cannot be used yet.
    eng::Image* close = Panel(root, "Close", {1, 1}, {-110, -100}, {132, 132}, Color::White(), 66);
    close->raycastTarget = true;
    overlay->closeBackground = close;
    overlay->closeButton = close->gameObject()->AddComponent<eng::Button>();
    // Refresh colours the background itself, so the button's own state transition is turned off to
    // keep the two from competing.
    overlay->closeButton->transition = eng::SelectionTransition::None;
    overlay->closeIcon =
        Node(close->gameObject(), "Icon", center, {0, 0}, {64, 64})->AddComponent<eng::VectorIcon>();
    overlay->closeIcon->icon = eng::IconGlyph::Cross;
    overlay->closeIcon->SetColor(kNavy);
    // Shares the centre of the close button with the cross icon; Refresh keeps exactly one of the
    // two active.
    overlay->closeCountdown =
        Label(close->gameObject(), "Seconds", center, {0, 0}, {120, 100}, "", 60, kNavy);

    // Countdown text and progress bar, near the bottom.
    overlay->statusText = Label(root, "Status", bottom, {0, 420}, {1000, 90}, "", 50, Color::White());
    Panel(root, "ProgressTrack", bottom, {0, 330}, {900, 28}, kTrack, 14);
    overlay->progressFill = Panel(root, "ProgressFill", bottom, {0, 330}, {900, 28}, kOrange, 14);
    // The fill starts empty and grows over the track, which has the same place and size.
    overlay->progressFill->imageType = eng::ImageType::Filled;
    overlay->progressFill->fillMethod = eng::FillMethod::Horizontal;
    overlay->progressFill->SetFillAmount(0);

    // Fills in the texts before the first frame is drawn. This works because the SDK records the
    // showing ad before it calls Create.
    overlay->Refresh();
    return root;
}

void AdOverlay::OnStart() {
    // The listeners capture nothing and go through static SDK calls, so they hold no pointer to
    // this overlay, which closing the ad destroys.
    if (eng::Button* b = closeButton.get()) b->onClick.AddListener([] { AdSdk::CloseShowing(); });
    if (eng::Button* b = ctaButton.get()) b->onClick.AddListener([] { AdSdk::ClickShowing(); });
}

void AdOverlay::OnUpdate() {
    Refresh();
}

void AdOverlay::Refresh() {
    // Fit the width on phones, the height on screens wider than the reference (tablets), so
    // the card never runs into the badge and the close button.
    if (eng::Canvas* c = canvas.get()) {
        const eng::World& w = eng::World::Get();
        // Compares the two aspect ratios by cross-multiplying, which avoids a division. With a
        // reference of 1080 x 1920, for example, a 1536 x 2048 screen gives 2949120 > 2211840, so
        // the height is matched (1).
        c->matchWidthOrHeight = static_cast<float>(w.screenWidth()) * c->referenceResolution.y >
                                        static_cast<float>(w.screenHeight()) * c->referenceResolution.x
                                    ? 1.0f
                                    : 0.0f;
    }
    const ShowingAd* s = AdSdk::Showing();
    // With no ad showing, the widgets keep their last contents.
    if (!s) return;
    const int seconds = DisplayedSeconds(s->remaining());
    const bool closable = s->canClose();
    if (formatText) formatText->SetText(FormatTitle(s->format));
    if (networkText) networkText->SetText(s->info.networkName);
    std::string status;
    switch (s->format) {
        case AdFormat::Interstitial:
            status = seconds > 0 ? "You can close this ad in " + std::to_string(seconds) + " s"
                                 : "You can close this ad now";
            break;
        case AdFormat::Rewarded:
            // Follows the granted flag and not the countdown, so the text changes exactly when the
            // SDK has recorded the reward.
            status = s->rewardGranted ? "Reward granted! Close the video"
                                      : "Reward in " + std::to_string(seconds) + " s";
            break;
        // Serves app-open ads, the remaining format that is shown full screen.
        default:
            status = seconds > 0 ? "Continue in " + std::to_string(seconds) + " s" : "Tap X to continue";
            break;
    }
    if (statusText) statusText->SetText(status);
    // Elapsed time goes on growing while the finished ad stays open, hence the cap at 1. A zero
    // duration counts as full, which also avoids dividing by zero.
    if (progressFill)
        progressFill->SetFillAmount(s->duration > 0 ? std::min(1.0f, s->elapsed / s->duration) : 1.0f);
    // One flag drives the button, its colour, the icon and the countdown, so they cannot disagree.
    if (closeButton) closeButton->SetInteractable(closable);
    if (closeBackground) closeBackground->SetColor(closable ? Color::White() : kGrey.WithAlpha(0.55f));
    if (closeIcon) closeIcon->gameObject()->SetActive(closable);
    if (closeCountdown) {
        closeCountdown->gameObject()->SetActive(!closable);
        closeCountdown->SetText(std::to_string(seconds));
    }
}

GameObject* AdOverlay::CreateBannerStrip(bool top, Color background) {
    // One step below the full-screen ad, so that an ad covers the banner.
    GameObject* root = CanvasRoot("AdSdkBanner", kSortingOrder - 1);
    GameObject* strip = GameObject::Create("Strip", root);
    auto* rt = strip->AddComponent<eng::RectTransform>();
    // Both anchors lie on one screen edge and span its full width. With the pivot on that same
    // edge, the 150 units of height grow inwards from it.
    rt->anchorMin = {0, top ? 1.0f : 0.0f};
    rt->anchorMax = {1, top ? 1.0f : 0.0f};
    rt->pivot = {0.5f, top ? 1.0f : 0.0f};
    rt->anchoredPosition = {0, 0};
    rt->sizeDelta = {0, 150};
    strip->AddComponent<eng::Image>()->SetColor(background);
    Label(strip, "Label", {0.5f, 0.5f}, {0, 0}, {1000, 100}, "Test banner ad", 44, Color::White());
    return root;
}

// Takes the canvas root that CreateBannerStrip returned and looks up its child by name, so the two
// names must stay equal. A null root is ignored, which lets callers pass a banner that has no
// strip yet.
void AdOverlay::RecolourBannerStrip(GameObject* strip, Color background) {
    if (!strip) return;
    if (GameObject* s = strip->FindChild("Strip"))
        if (auto* image = s->GetComponent<eng::Image>()) image->SetColor(background);
}
