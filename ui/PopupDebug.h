// The developers' screen, reached from the home screen's debug button (debug mode only, shown
// over the home screen): add coins, set the level number, grant and wear an outfit, and switch
// the ads-from-one-network and third-art-set flags. Apply runs, in this order:
//
//   1. money: any text is parsed as a signed decimal integer and added to the balance (a
//      negative amount subtracts; the stored balance saturates instead of wrapping)
//   2. level: any text becomes the level number (a level below 1 counts as not a number)
//   3. outfit: an id from 1 to the catalogue's size (at most 23) is owned and worn, and the
//      level's main character changes outfit at once; other ids change nothing
//
// A text that is not a whole number ends the steps silently where it stands (the steps before it
// stay applied). In every case the fader then covers the screen and prepares a new game, and the
// screen hides. The toggles write their flags the moment they change.
#pragma once

#include <optional>
#include <string>

#include "core/ShopConfig.h"
#include "engine/core/Assets.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Toggle.h"
#include "ui/CustomButton.h"
#include "ui/PopupBase.h"

class PopupDebug : public PopupBase {
    ENG_COMPONENT(PopupDebug)

    // The highest outfit id the screen grants (capped further by the catalogue's size).
    static constexpr int kMaxSkinId = 23;

    eng::Ref<eng::InputField> moneyIpf;
    eng::Ref<eng::InputField> levelIpf;
    eng::Ref<eng::InputField> skinIdIpf;
    eng::Ref<eng::Toggle> toogleUseAdmobOnly;
    eng::Ref<eng::Toggle> toogleUseNewThemeOnly;
    eng::Ref<CustomButton> btnApply;
    // The catalogue bounding the outfit ids (the GameManager's when none is set).
    eng::AssetRef<ShopConfig> shopConfig;

    void Reflect(eng::FieldVisitor& v) override;
    // Hides the popup, wires the buttons and toggles and shows the stored flags on the toggles.
    void OnCreate() override;
    // The back key closes the screen without applying anything (home stays below it).
    void OnBackKey() override { Hide(); }

    void ApplyDebug();
    void OnToggleChanged();

    // The whole text as a signed decimal integer that fits an int; none otherwise.
    static std::optional<int> ParseInt(const std::string& text);
    // The highest outfit id the screen grants now.
    int MaxSkinId() const;
};
