/*
 * Drives one game session: Run loads the script and opens the dump output, Start configures the
 * engine's global services and loads the first scene, then a headless or a windowed loop takes
 * over. Both loops pass script commands to Execute, which injects input, changes engine state or
 * advances the world through Frames in fixed steps; after the script, the windowed loop goes on
 * with measured time. Dump reads the state of the same world back as JSON. The runner owns the
 * world and the dump file, and its destructor releases them.
 */
#include "app/Runner.h"

#include <SDL.h>

#include <charconv>
#include <cmath>
#include <filesystem>

#include "app/GameRegistry.h"
#include "core/GameManager.h"
#include "engine/audio/Audio.h"
#include "engine/content/ContentPaths.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/StateDump.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/platform/Clock.h"
#include "engine/platform/LinkOpener.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Random.h"
#include "engine/platform/Vibrator.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "services/AdSdk.h"
#include "services/AnalyticsService.h"
#include "services/RemoteConfig.h"

namespace app {
namespace {

// from_chars also reads "inf" and "nan" as floats, hence the isfinite test; the end check refuses
// trailing text such as "1.5s".
bool ParseFloat(const std::string& s, float& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

bool ParseInt(const std::string& s, long long& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// The order decides which object wins when two scenes hold the same path, and how objects are
// listed in a dump: active scene, other loaded scenes, persistent scene. The pointers are borrowed
// from the world, so the list is built anew for each search.
std::vector<eng::Scene*> SearchOrder() {
    std::vector<eng::Scene*> order;
    eng::World& w = eng::World::Get();
    if (w.activeScene()) order.push_back(w.activeScene());
    for (auto& s : w.scenes())
        if (s.get() != w.activeScene()) order.push_back(s.get());
    if (w.persistentScene()) order.push_back(w.persistentScene());
    return order;
}

nlohmann::json Vec(const eng::Vec3& v) {
    return nlohmann::json::array({v.x, v.y, v.z});
}

}  // namespace

Runner::Runner(const Options& opt) : opt_(opt) {}

Runner::~Runner() {
    // The world goes first, so code that runs during its teardown still finds prefs open.
    delete world_;
    AnalyticsService::StopSending();  // events of the teardown still go to the outbox
    eng::Prefs::Close();
    // Just a file opened by Run is closed; stdout is not the runner's to close.
    if (dumpOut_ && dumpOut_ != stdout) std::fclose(dumpOut_);
}

// Climbs from the object to its root, putting each parent's name in front: "BtnPlay", then
// "Home/BtnPlay", then "Canvas/Home/BtnPlay". A null object gives an empty path.
std::string Runner::PathOf(const eng::GameObject* g) {
    std::string path;
    for (; g; g = g->parent())
        path = path.empty() ? g->name() : g->name() + "/" + path;
    return path;
}

// Tries an exact path from the roots first and a path ending second, so a full path is never
// shadowed by a partial match. The exact step can return an inactive object, which is why the
// script commands check activity themselves.
eng::GameObject* Runner::FindByPath(const std::string& rawPath) {
    std::string path = rawPath;
    while (!path.empty() && path.front() == '/')
        path.erase(path.begin());
    if (path.empty()) return nullptr;
    // "Canvas/Home/BtnPlay" splits into head "Canvas" and rest "Home/BtnPlay". Without a slash the
    // head is the whole path and the rest is empty, which means the root itself.
    std::string head = path.substr(0, path.find('/'));
    std::string rest = path.size() > head.size() ? path.substr(head.size() + 1) : "";
    for (eng::Scene* s : SearchOrder())
        for (auto& root : s->roots()) {
            // Several roots may share a name, so a root without the wanted child does not end the
            // search.
            if (root->name() != head || root->IsPendingDestroy()) continue;
            eng::GameObject* g = rest.empty() ? root.get() : root->FindChild(rest);
            if (g) return g;
        }
    // Not a path from a root: the first active object whose path ends with it.
    eng::GameObject* found = nullptr;
    // The leading slash makes the ending match whole names: "Play" finds "Home/Play" but not
    // "Home/BtnPlay".
    const std::string suffix = "/" + path;
    for (eng::Scene* s : SearchOrder())
        for (auto& root : s->roots()) {
            root->Walk([&](eng::GameObject* g) {
                if (!g->activeInHierarchy()) return true;
                std::string p = PathOf(g);
                if (p.size() > suffix.size() &&
                    p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0) {
                    found = g;
                    return false;
                }
                return true;
            });
            if (found) return found;
        }
    return nullptr;
}

// The order matters: the link, platform, debug, remote configuration, random and prefs settings
// are all in place before the world is created and the scene's code can read them. On failure the
// world may already exist; the destructor frees it.
bool Runner::Start(std::string& error) {
    if (!opt_.contentDir.empty()) {
        std::error_code ec;
        // The error_code overload does not throw, so an unreadable path is reported like a missing
        // folder.
        if (!std::filesystem::is_directory(opt_.contentDir, ec)) {
            error = "content folder '" + opt_.contentDir + "' does not exist";
            return false;
        }
        eng::ContentPaths::SetRoot(opt_.contentDir);
    }
    // SDL picks its drivers when video and audio are initialized, so these must be set earlier.
    // The last argument 0 keeps a value already present in the environment.
    if (opt_.headless) {
        // No display and no sound card needed: SDL's offscreen video and dummy audio drivers.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    eng::LinkOpener::SetHeadless(opt_.headless);
    eng::Platform::SetKind(opt_.platform);
    GameManager::debugModeRequested = opt_.debug;
    RemoteConfig::SetSourceOverride(opt_.remoteConfig);
    // An explicit seed wins in both modes; a windowed run without one is not seeded here.
    if (opt_.seed)
        eng::Random::Seed(*opt_.seed);
    else if (opt_.headless)
        eng::Random::Seed(1);  // headless runs repeat unless asked otherwise

    eng::Prefs::Open(opt_.dataDir.empty() ? eng::Prefs::DefaultDataDir() : opt_.dataDir);

    eng::WorldOptions wo;
    wo.screenWidth = opt_.screenWidth;
    wo.screenHeight = opt_.screenHeight;
    wo.headless = opt_.headless;
    world_ = new eng::World(wo);
    // The folder is chosen by the same rule as for Prefs::Open above; change the two together or
    // they will use different folders.
    AnalyticsService::StartSending(opt_.dataDir.empty() ? eng::Prefs::DefaultDataDir() : opt_.dataDir,
                                   opt_.collector);

    std::string scene = opt_.scene.empty() ? FirstScene() : opt_.scene;
    if (!eng::SceneManager::LoadNow(scene, eng::LoadSceneMode::Single)) {
        error = "cannot load scene '" + scene + "'";
        return false;
    }
    return true;
}

// The script is parsed whole and the dump file opened before Start, so a typo on the last script
// line ends the run before the world is created or a command is played.
int Runner::Run() {
    std::string error;
    if (!opt_.scriptFile.empty() && !LoadScript(opt_.scriptFile, script_, error)) {
        std::fprintf(stderr, "pinheist: %s\n", error.c_str());
        return 2;
    }
    if (!opt_.dumpFile.empty()) {
        // Mode "w" empties an existing file, so a dump file holds the lines of one run. Execute
        // writes to dumpOut_ without a null check and relies on it being set here.
        dumpOut_ = std::fopen(opt_.dumpFile.c_str(), "w");
        if (!dumpOut_) {
            std::fprintf(stderr, "pinheist: cannot write dump file '%s'\n", opt_.dumpFile.c_str());
            return 1;
        }
    } else {
        dumpOut_ = stdout;
    }
    if (!Start(error)) {
        std::fprintf(stderr, "pinheist: %s\n", error.c_str());
        return 1;
    }
    return opt_.headless ? RunHeadless() : RunWindowed();
}

// Empties the SDL queue once per frame. A quit request just sets a flag, so the frame in progress
// is still ticked before the loops stop. Each event, window events included, is also passed on to
// Input.
void Runner::PumpWindowEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) quit_ = true;
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) world_->SendFocus(true);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) world_->SendFocus(false);
        }
        eng::Input::HandleSdlEvent(e);
    }
}

// Each tick advances the game by 1/60 s however long it really took, and nothing here waits for
// the clock. Headless runs do not poll SDL, so no window event can end them early. Once quit_ is
// set the remaining frames are dropped.
void Runner::Frames(int n) {
    for (int i = 0; i < n && !quit_; ++i) {
        if (!opt_.headless) PumpWindowEvents();
        world_->Tick(kFrame);
    }
}

// Gives the point a tap on the object should hit. A UI element uses the centre of its screen
// rectangle: x 100, y 200, size 300 by 80 gives (250, 240). Other objects need the main camera. x
// and y are written on success alone.
bool Runner::ScreenPointOf(eng::GameObject* g, float& x, float& y, std::string& error) {
    if (auto* rt = g->GetComponent<eng::RectTransform>()) {
        eng::Rect r = rt->ScreenRect();
        x = r.x + r.w / 2;
        y = r.y + r.h / 2;
        return true;
    }
    eng::Camera* cam = eng::Camera::main();
    if (!cam) {
        error = "no camera to find the screen point of '" + PathOf(g) + "'";
        return false;
    }
    eng::Vec3 world = g->transform().position();
    // The collider's centre is preferred to the object's position, which may lie outside the area
    // that reacts to touch. The depth still comes from the transform.
    if (auto* col = g->GetComponent<eng::Collider2D>()) {
        eng::Vec2 c = col->WorldCenter();
        world = {c.x, c.y, world.z};
    }
    eng::Vec2 s = cam->WorldToScreen(world);
    x = s.x;
    y = s.y;
    return true;
}

// Indexes args without checking their count, because ParseScript has refused unknown names and
// wrong counts. Only `wait`, `frames`, `tap`, `tap-object` and `key` advance the world; after the
// other commands a script must ask for frames itself if the game is to react over time.
std::string Runner::Execute(const ScriptCommand& c) {
    const auto& a = c.args;
    auto point = [&](float& x, float& y) { return ParseFloat(a[0], x) && ParseFloat(a[1], y); };
    if (c.name == "wait") {
        float s = 0;
        if (!ParseFloat(a[0], s) || s < 0) return "wait needs seconds (a number ≥ 0)";
        // Rounds to the nearest frame: 0.5 s is 30 frames, 0.01 s is one, and 0.008 s is none.
        Frames(static_cast<int>(std::lround(s / kFrame)));
    } else if (c.name == "frames") {
        long long n = 0;
        if (!ParseInt(a[0], n) || n < 0) return "frames needs a whole number ≥ 0";
        // The cast fits because ParseScript limits the count to 5184000.
        Frames(static_cast<int>(n));
    } else if (c.name == "down" || c.name == "move" || c.name == "tap") {
        float x, y;
        if (!point(x, y)) return c.name + " needs screen coordinates X Y";
        if (c.name == "down") eng::Input::InjectPointerDown({x, y});
        if (c.name == "move") eng::Input::InjectPointerMove({x, y});
        if (c.name == "tap") {
            // Press and release are a frame apart, so the world ticks once with the pointer down;
            // the second frame lets it handle the release before the next command.
            eng::Input::InjectPointerDown({x, y});
            Frames(1);
            eng::Input::InjectPointerUp({x, y});
            Frames(1);
        }
    } else if (c.name == "up") {
        eng::Input::InjectPointerUp(eng::Input::mousePosition());
    } else if (c.name == "tap-object") {
        eng::GameObject* g = FindByPath(a[0]);
        if (!g) return "no object '" + a[0] + "'";
        if (!g->activeInHierarchy()) return "object '" + a[0] + "' is inactive";
        float x, y;
        std::string err;
        if (!ScreenPointOf(g, x, y, err)) return err;
        // Goes through pointer input, so an element covering the object can receive the tap
        // instead. `click` below calls the button directly and is not affected by what covers it.
        eng::Input::InjectPointerDown({x, y});
        Frames(1);
        eng::Input::InjectPointerUp({x, y});
        Frames(1);
    } else if (c.name == "click") {
        eng::GameObject* g = FindByPath(a[0]);
        if (!g) return "no object '" + a[0] + "'";
        auto* b = g->GetComponent<eng::Button>();
        if (!b) return "object '" + a[0] + "' has no button";
        // Click is called without going through the pointer, so the state that would stop a player
        // from pressing is tested here first.
        if (!g->activeInHierarchy() || !b->isActiveAndEnabled()) return "button '" + a[0] + "' is inactive";
        if (!b->IsInteractable()) return "button '" + a[0] + "' is not interactable";
        b->Click();
    } else if (c.name == "key") {
        eng::Key k;
        if (!eng::Input::KeyFromName(a[0], k)) return "unknown key '" + a[0] + "'";
        eng::Input::InjectKeyDown(k);
        Frames(1);
        eng::Input::InjectKeyUp(k);
        Frames(1);
    } else if (c.name == "type") {
        eng::GameObject* g = FindByPath(a[0]);
        if (!g) return "no object '" + a[0] + "'";
        auto* f = g->GetComponent<eng::InputField>();
        if (!f) return "object '" + a[0] + "' has no input field";
        if (!g->activeInHierarchy()) return "input field '" + a[0] + "' is inactive";
        // The text is set directly, without key events. For `type Home/Name John Smith` the path
        // is "Home/Name" and the text "John Smith"; a path with spaces needs quotes.
        f->SetText(a[1]);
    } else if (c.name == "pref") {
        long long v = 0;
        if (!ParseInt(a[1], v) || v < INT32_MIN || v > INT32_MAX) return "pref needs a 32-bit whole number";
        eng::Prefs::SetInt(a[0], static_cast<int>(v));
        eng::Prefs::Flush();
    } else if (c.name == "date") {
        eng::Clock::DateTime t;
        if (!eng::Clock::Parse(a[0], t)) return "date needs YYYY-MM-DDTHH:MM:SS, not '" + a[0] + "'";
        eng::Clock::SetOverride(t);
    } else if (c.name == "focus") {
        // The parser lets through just "on" and "off", so whatever is not "on" means off.
        world_->SendFocus(a[0] == "on");
    } else if (c.name == "screenshot") {
        auto* r = world_->GetModule<eng::RenderModule>();
        std::string err;
        if (!r || !r->Screenshot(a[0], &err)) return "screenshot failed: " + err;
    } else if (c.name == "ad") {
        // `fill` is the one form with a second word, and it works with no ad on screen; `watch`
        // and `close` need one showing.
        if (a[0] == "fill") {
            AdSdk::SetFill(a[1] == "on");
        } else {
            const ShowingAd* showing = AdSdk::Showing();
            if (!showing) return "ad " + a[0] + ": no ad is showing";
            if (a[0] == "watch")
                AdSdk::FinishShowing();
            else
                AdSdk::CloseShowing(true);
        }
    } else if (c.name == "dump") {
        // Indent -1 keeps each dump on one line, so the output can be read line by line. The
        // replace handler turns invalid UTF-8 in names or texts into a replacement character,
        // where the default would throw.
        std::string line = Dump().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        std::fprintf(dumpOut_, "%s\n", line.c_str());
        // Flushed at once, so a reader of the file sees each dump while the run goes on.
        std::fflush(dumpOut_);
    }
    return {};
}

nlohmann::json Runner::Dump() {
    nlohmann::json d;
    d["time"] = eng::Time::time();
    d["frame"] = eng::Time::frameCount();
    eng::Scene* active = eng::SceneManager::GetActiveScene();
    // With no active scene the key stays, holding an empty string.
    d["scene"] = active ? active->name() : "";
    nlohmann::json scenes = nlohmann::json::array();
    for (eng::Scene* s : eng::SceneManager::LoadedScenes())
        scenes.push_back(s->name());
    d["scenes"] = scenes;
    d["timeScale"] = eng::Time::timeScale();
    d["date"] = eng::Clock::Format(eng::Clock::Now());

    nlohmann::json log = nlohmann::json::array();
    for (auto& l : eng::Log::Drain())
        log.push_back({{"level", l.level == eng::LogLevel::Error ? "error" : "info"}, {"text", l.text}});
    d["log"] = log;
    d["sounds"] = eng::Audio::DrainPlayed();
    d["links"] = eng::LinkOpener::DrainOpened();
    d["vibrations"] = eng::Vibrator::DrainRequests();

    nlohmann::json prefs = nlohmann::json::object();
    for (auto& [k, v] : eng::Prefs::All())
        prefs[k] = v;
    d["prefs"] = prefs;

    nlohmann::json objects = nlohmann::json::array();
    for (eng::Scene* s : SearchOrder())
        for (auto& root : s->roots())
            root->Walk([&](eng::GameObject* g) {
                if (!g->activeInHierarchy()) return true;
                objects.push_back({{"name", g->name()},
                                   {"path", PathOf(g)},
                                   {"tag", g->tag()},
                                   {"position", Vec(g->transform().position())}});
                return true;
            });
    d["objects"] = objects;

    // Every active UI element: what a player reads and can press, and where it is on screen.
    nlohmann::json ui = nlohmann::json::array();
    // Rounds to a tenth of a pixel, 12.34 to 12.3, so tiny layout differences do not show up
    // between dumps.
    auto round1 = [](float v) { return std::round(v * 10.0f) / 10.0f; };
    for (eng::Scene* s : SearchOrder())
        for (auto& root : s->roots())
            root->Walk([&](eng::GameObject* g) {
                if (!g->activeInHierarchy()) return true;
                auto* rt = g->GetComponent<eng::RectTransform>();
                if (!rt) return true;
                const eng::Rect r = rt->ScreenRect();
                nlohmann::json e = {{"path", PathOf(g)},
                                    {"rect", {round1(r.x), round1(r.y), round1(r.w), round1(r.h)}}};
                // An input field's own text wins over a Text on the same object, and a disabled
                // Text is not reported. An element with neither has no "text" key, just as
                // "interactable" appears for selectables alone.
                if (auto* field = g->GetComponent<eng::InputField>())
                    e["text"] = field->text();
                else if (auto* text = g->GetComponent<eng::Text>(); text && text->enabled())
                    e["text"] = text->text;
                if (auto* selectable = g->GetComponent<eng::Selectable>())
                    e["interactable"] = selectable->IsInteractable();
                ui.push_back(std::move(e));
                return true;
            });
    d["ui"] = ui;
    // Kept in a named variable because items() only refers to the object; on a temporary, the loop
    // would read destroyed data. Sections are merged last, so one named like a key above replaces
    // it.
    nlohmann::json sections = eng::StateDump::Collect();
    for (auto& [k, v] : sections.items())
        d[k] = v;
    return d;
}

// The first failing command ends the run with code 2 and its script line number; dumps written
// before it remain. Without a script the game runs a single frame and exits with 0.
int Runner::RunHeadless() {
    Frames(1);  // the first frame: creation and first-frame hooks of the start scene
    for (const ScriptCommand& c : script_.commands) {
        std::string err = Execute(c);
        if (!err.empty()) {
            std::fprintf(stderr, "pinheist: %s:%d: %s\n", script_.file.c_str(), c.line, err.c_str());
            return 2;
        }
    }
    return 0;
}

int Runner::RunWindowed() {
    // A script given to a windowed run plays in the window first, then the game goes on live.
    Frames(1);
    for (const ScriptCommand& c : script_.commands) {
        // Closing the window during the script is a normal end, not a script error.
        if (quit_) return 0;
        std::string err = Execute(c);
        if (!err.empty()) {
            std::fprintf(stderr, "pinheist: %s:%d: %s\n", script_.file.c_str(), c.line, err.c_str());
            return 2;
        }
    }
    // Read after the script has played, so its running time is not counted in the first live step.
    Uint64 last = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    while (!quit_) {
        PumpWindowEvents();
        Uint64 now = SDL_GetPerformanceCounter();
        double dt = (now - last) / freq;
        last = now;
        // A stall (window dragged, breakpoint) must not turn into one huge step.
        world_->Tick(static_cast<float>(std::min(dt, 0.1)));
        // A rate of zero or below means no pacing here. At 60 the budget is 16.67 ms; if 6 ms are
        // spent, the delay is 10.67 ms cut to 10. An inexact delay does no harm, as the next step
        // measures the real time.
        int fps = eng::Platform::TargetFrameRate();
        if (fps > 0) {
            double spent = (SDL_GetPerformanceCounter() - now) / freq;
            double budget = 1.0 / fps;
            if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000));
        }
    }
    return 0;
}

}  // namespace app
