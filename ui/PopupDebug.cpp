/*
 * Writes developer input straight into the stored game state: coins, level number, outfit and two
 * flags. ApplyDebug reads the three text fields in a fixed order and stops at the first bad one,
 * then fades and hides in any case. The toggles bypass it and write through OnToggleChanged.
 * ParseInt and MaxSkinId decide which numbers are accepted.
 */
#include "ui/PopupDebug.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "core/GameBase.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "engine/core/Log.h"
#include "ui/PopupKit.h"

void PopupDebug::Reflect(eng::FieldVisitor& v) {
    v("moneyIpf", moneyIpf);
    v("levelIpf", levelIpf);
    v("skinIdIpf", skinIdIpf);
    v("toogleUseAdmobOnly", toogleUseAdmobOnly);
    v("toogleUseNewThemeOnly", toogleUseNewThemeOnly);
    v("btnApply", btnApply);
    v("shopConfig", shopConfig);
}

// Each toggle receives its stored value without notifying, and before its listener is added, so
// filling in the screen does not write the flags back.
void PopupDebug::OnCreate() {
    PopupBase::OnCreate();
    if (CustomButton* b = btnApply.get()) b->onClick.AddListener([this] { ApplyDebug(); });
    if (eng::Toggle* t = toogleUseAdmobOnly.get()) {
        t->SetIsOnWithoutNotify(GameBase::UsingOnlyAdmob());
        t->onValueChanged.AddListener([this](bool) { OnToggleChanged(); });
    }
    if (eng::Toggle* t = toogleUseNewThemeOnly.get()) {
        t->SetIsOnWithoutNotify(GameBase::UsingSimpleThemeType3());
        t->onValueChanged.AddListener([this](bool) { OnToggleChanged(); });
    }
}

std::optional<int> PopupDebug::ParseInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be used up: "-50" passes, while "12a", " 5" and "+5" fail, as does a
    // number too large for an int.
    if (ec != std::errc() || p != end) return std::nullopt;
    return value;
}

int PopupDebug::MaxSkinId() const {
    const ShopConfig* shop = shopConfig.get();
    if (!shop && GameManager::Instance) shop = GameManager::Instance->shopConfig.get();
    // Wearing an id past the catalogue would leave every later level without its main
    // character (there is no template for it): the catalogue bounds the ids too.
    return shop ? std::min(kMaxSkinId, static_cast<int>(shop->characterSkinList.size())) : kMaxSkinId;
}

void PopupDebug::ApplyDebug() {
    auto textOf = [](const eng::Ref<eng::InputField>& field) {
        const eng::InputField* f = field.get();
        return f ? f->text() : std::string();
    };
    // A lambda called on the spot: its returns end only the steps, and the fade and Hide below
    // still run.
    [&] {
        if (const std::string money = textOf(moneyIpf); !money.empty()) {
            const std::optional<int> amount = ParseInt(money);
            if (!amount) return;
            // The stored balance stays within the range of the store's 32-bit integers.
            const long long total = static_cast<long long>(GameBase::TotalCoins()) + *amount;
            // The sum cannot overflow in long long. A balance of 2147483000 plus 1000 is clamped
            // to 2147483647, so 647 is paid.
            const long long clamped = std::clamp<long long>(total, INT_MIN, INT_MAX);
            popupkit::PayCoins(static_cast<int>(clamped - GameBase::TotalCoins()), "PopupDebug");
        }
        if (const std::string level = textOf(levelIpf); !level.empty()) {
            const std::optional<int> number = ParseInt(level);
            // Level numbers start at 1; level 0 or below has no level to prepare.
            if (!number || *number < 1) return;
            GameBase::SetCurrentLevel(*number);
        }
        if (const std::string skin = textOf(skinIdIpf); !skin.empty()) {
            const std::optional<int> id = ParseInt(skin);
            if (!id) return;
            if (*id >= 1 && *id <= MaxSkinId()) {
                GameBase::SetOwnedSkin(*id, true);
                GameBase::SetSelectingSkin(*id);
                // PreparePlayer is given the selected id read back from the store, so the
                // selection has to be written first.
                if (LevelManager* levels = LevelManager::Instance.get())
                    levels->PreparePlayer(GameBase::SelectingSkin(), false);
                else
                    eng::Log::Error("PopupDebug: no LevelManager to change the main character's outfit");
            }
        }
    }();
    popupkit::FadeIn(nullptr, nullptr);
    Hide();
}

// One handler serves both toggles and writes both flags, whichever changed.
void PopupDebug::OnToggleChanged() {
    if (const eng::Toggle* t = toogleUseAdmobOnly.get()) GameBase::SetUsingOnlyAdmob(t->isOn());
    if (const eng::Toggle* t = toogleUseNewThemeOnly.get()) GameBase::SetUsingSimpleThemeType3(t->isOn());
}
