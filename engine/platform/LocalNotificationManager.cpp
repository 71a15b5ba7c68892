/*
 * Keeps a schedule of local reminders, moves each to the displayed list once its time has come,
 * and raises an event for it. Initialize must come first: it loads the saved schedule once and
 * lets Sweep work. Sweep does the moving, run each frame, on regained focus and before each change
 * to the lists. Changes only set a dirty flag; the end of the frame, loss of focus or destruction
 * then writes the file. A state dump reports both lists and the events since the last dump.
 */
#include "engine/platform/LocalNotificationManager.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "engine/core/FilesAside.h"
#include "engine/core/Log.h"
#include "engine/core/StateDump.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"

namespace eng {
namespace {

constexpr const char* kFileName = "notifications.json";
constexpr int kFileVersion = 1;

long long Seconds(const Clock::DateTime& t) {
    return Clock::ToEpochSeconds(t);
}

// The enums are written as plain numbers, so reordering their values changes what a dump shows.
nlohmann::json ChannelJson(const NotificationChannel& c) {
    return {{"id", c.Id},
            {"name", c.Name},
            {"description", c.Description},
            {"showsBadge", c.ShowsBadge},
            {"showLights", c.ShowLights},
            {"vibrates", c.Vibrates},
            {"highPriority", c.HighPriority},
            {"style", static_cast<int>(c.Style)},
            {"privacy", static_cast<int>(c.Privacy)},
            {"vibrationPattern", c.VibrationPattern}};
}

}  // namespace

nlohmann::json LocalNotification::ToJson() const {
    return {{"id", id},
            {"title", title},
            {"body", body},
            {"group", group},
            {"badgeNumber", badgeNumber ? nlohmann::json(*badgeNumber) : nlohmann::json(nullptr)},
            {"deliveryTime", Clock::Format(deliveryTime)},
            {"smallIcon", smallIcon},
            {"largeIcon", largeIcon},
            {"reschedule", reschedule}};
}

// Builds the entry in a local object and moves it to out at the end, so a failed read leaves out
// as it was. The id, the texts and the delivery time are required; a badge number or reschedule
// flag that is missing or of the wrong type falls back to none or false.
bool LocalNotification::FromJson(const nlohmann::json& j, LocalNotification& out) {
    if (!j.is_object()) return false;
    auto text = [&](const char* key, std::string& to) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_string()) return false;
        to = it->get<std::string>();
        return true;
    };
    LocalNotification n;
    auto id = j.find("id");
    if (id == j.end() || !id->is_number_integer()) return false;
    n.id = id->get<int>();
    std::string when;
    if (!text("title", n.title) || !text("body", n.body) || !text("group", n.group) ||
        !text("smallIcon", n.smallIcon) || !text("largeIcon", n.largeIcon) || !text("deliveryTime", when) ||
        !Clock::Parse(when, n.deliveryTime))
        return false;
    auto badge = j.find("badgeNumber");
    if (badge != j.end() && badge->is_number_integer()) n.badgeNumber = badge->get<int>();
    auto re = j.find("reschedule");
    n.reschedule = re != j.end() && re->is_boolean() && re->get<bool>();
    out = std::move(n);
    return true;
}

// The schedule sits beside the preferences file. With no preferences path the result is empty, and
// Load and Save then do nothing on disk.
std::string LocalNotificationManager::SchedulePath() {
    const std::string prefsFile = Prefs::FilePath();
    if (prefsFile.empty()) return {};
    return (std::filesystem::path(prefsFile).parent_path() / kFileName).string();
}

void LocalNotificationManager::OnCreate() {
    // The section captures this, so OnDestroy has to remove it before the object goes away.
    StateDump::AddSection("notifications", [this] { return DumpSection(); });
}

void LocalNotificationManager::OnDestroy() {
    if (dirty_) Save();
    StateDump::RemoveSection("notifications");
}

// May be called again: the channel list is replaced each time, while the saved schedule is loaded
// only on the first call, so reminders in memory are not overwritten.
void LocalNotificationManager::Initialize(const std::vector<NotificationChannel>& channels) {
    channels_.clear();
    std::set<std::string> ids;
    for (const NotificationChannel& c : channels) {
        if (c.Id.empty()) {
            Log::Error("LocalNotificationManager: a channel without an id is left out");
            continue;
        }
        // The insert fails for an id already seen, so the first channel with that id is kept.
        if (!ids.insert(c.Id).second) {
            Log::Error("LocalNotificationManager: the channel id '" + c.Id +
                       "' is given twice; the second is left out");
            continue;
        }
        channels_.push_back(c);
    }
    if (!initialized_) {
        initialized_ = true;
        Load();
        awaySinceLastSweep_ = true;  // whatever came due before this start came while the app was closed
    }
    // Runs after Load and the away flag, so reminders that came due while the app was closed are
    // reported as expired right here.
    Sweep();
}

std::shared_ptr<LocalNotification> LocalNotificationManager::CreateNotification() {
    if (!initialized_) return nullptr;
    auto n = std::make_shared<LocalNotification>();
    n->id = nextId_;
    // After the largest id the count starts again at 1, because ScheduleNotification refuses ids
    // of 0 and below.
    nextId_ = nextId_ == INT32_MAX ? 1 : nextId_ + 1;
    // The next id is part of the file, so handing one out is a change to save even if the
    // notification is never scheduled.
    dirty_ = true;
    return n;
}

void LocalNotificationManager::ScheduleNotification(const LocalNotification& notification, bool reschedule) {
    if (!initialized_) {
        Log::Error(
            "LocalNotificationManager: a notification cannot be scheduled before the channels are set");
        return;
    }
    if (notification.id <= 0) {
        Log::Error("LocalNotificationManager: a notification needs an id from CreateNotification()");
        return;
    }
    // Sweeping first delivers a reminder that is already due before an entry with the same id
    // replaces it.
    Sweep();
    LocalNotification copy = notification;
    copy.reschedule = reschedule;
    // Scheduling an id again replaces its pending entry, so an id is pending at most once after
    // this call.
    std::erase_if(pending_, [&](const LocalNotification& p) { return p.id == copy.id; });
    pending_.push_back(std::move(copy));
    // The new entry may be earlier than the cached due time, or may have replaced the one it came
    // from.
    nextDueKnown_ = false;
    dirty_ = true;
}

void LocalNotificationManager::CancelNotification(int id) {
    // A reminder that is already due is delivered here, while the app has focus, and so is no
    // longer pending to be cancelled.
    Sweep();
    const size_t before = pending_.size();
    std::erase_if(pending_, [id](const LocalNotification& p) { return p.id == id; });
    if (pending_.size() != before) dirty_ = true;
    nextDueKnown_ = false;
}

void LocalNotificationManager::CancelAllNotifications() {
    Sweep();
    if (!pending_.empty()) dirty_ = true;
    pending_.clear();
    nextDueKnown_ = false;
}

void LocalNotificationManager::DismissAllNotifications() {
    // Anything already due joins the displayed list first and is cleared with the rest; its event
    // is still raised.
    Sweep();
    if (!displayed_.empty()) dirty_ = true;
    displayed_.clear();
}

void LocalNotificationManager::OnUpdate() {
    Sweep();
}

void LocalNotificationManager::OnLateUpdate() {
    // Changes of a frame are written once at its end; while the file refuses writes, at most once
    // a second.
    if (dirty_ && (!saveFailing_ || Time::unscaledTime() >= retryAt_)) Save();
}

// A repeated report of the same state is ignored, so the away flag is set only on a real return.
void LocalNotificationManager::OnFocus(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    if (!focused) {
        // Nothing is delivered while away; keep the schedule on disk before the system may end us.
        if (dirty_) Save();
        return;
    }
    awaySinceLastSweep_ = true;
    Sweep();
}

// Compares the cached earliest due time with the clock, and only when it is reached takes the due
// entries out, sorts them by time and announces them.
void LocalNotificationManager::Sweep() {
    if (!initialized_ || !focused_) return;
    // The flag is used up by the first sweep after a return, even one that finds nothing due. A
    // reminder for 08:00 found on coming back at 09:00 is expired; one due later with the app in
    // front is delivered.
    const bool away = awaySinceLastSweep_;
    awaySinceLastSweep_ = false;
    const long long now = Seconds(Clock::Now());
    // The frame's check is one comparison until the earliest reminder comes due.
    if (!nextDueKnown_) {
        // With nothing pending the value stays at the maximum, so the check below returns every
        // frame.
        nextDue_ = LLONG_MAX;
        for (const auto& n : pending_)
            nextDue_ = std::min(nextDue_, Seconds(n.deliveryTime));
        nextDueKnown_ = true;
    }
    if (now < nextDue_) return;
    // The entry behind the cached time is about to leave the list, so the next sweep must work it
    // out again.
    nextDueKnown_ = false;
    std::vector<LocalNotification> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (Seconds(it->deliveryTime) <= now) {
            due.push_back(std::move(*it));
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    if (due.empty()) return;
    // The sort is stable, so reminders for the same second keep their order in the pending list:
    // 09:00, 08:00, 09:00 becomes 08:00 followed by the two for 09:00 in their old order.
    std::stable_sort(due.begin(), due.end(), [](const LocalNotification& a, const LocalNotification& b) {
        return Seconds(a.deliveryTime) < Seconds(b.deliveryTime);
    });
    dirty_ = true;
    // The loop runs over a local list, and each entry is in displayed_ before its event, so a
    // handler may schedule, cancel or dismiss without disturbing the loop.
    for (const LocalNotification& n : due) {
        displayed_.push_back(n);
        (away ? expiredSinceDump_ : deliveredSinceDump_).push_back(n.id);
        if (away)
            NotificationExpired.Invoke(n);
        else
            NotificationDelivered.Invoke(n);
    }
}

// Reads the whole file into local lists and takes them over only if every entry is good; one
// damaged entry rejects the file. A file that does not exist is no error.
void LocalNotificationManager::Load() {
    const std::string path = SchedulePath();
    if (path.empty()) return;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string problem;
    // With exceptions turned off, bad JSON gives a discarded value; an empty file ends up the same
    // way.
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    std::vector<LocalNotification> pending, displayed;
    int nextId = 1;
    if (j.is_discarded() || !j.is_object()) {
        problem = "it is not a JSON object";
    } else if (j.value("version", 0) != kFileVersion) {
        problem = "its version is not " + std::to_string(kFileVersion);
    } else {
        auto nid = j.find("nextId");
        // The id is read as long long, so a number beyond the int range is refused and not cut
        // down.
        if (nid == j.end() || !nid->is_number_integer() || nid->get<long long>() < 1 ||
            nid->get<long long>() > INT32_MAX)
            problem = "its next id is missing or out of range";
        else
            nextId = nid->get<int>();
        for (auto [key, list] : {std::pair{"pending", &pending}, std::pair{"displayed", &displayed}}) {
            // The break on a damaged entry leaves only the inner loop; this test then stops the
            // outer one.
            if (!problem.empty()) break;
            auto arr = j.find(key);
            if (arr == j.end() || !arr->is_array()) {
                problem = std::string("its '") + key + "' list is missing";
                break;
            }
            for (const auto& e : *arr) {
                LocalNotification n;
                if (!LocalNotification::FromJson(e, n)) {
                    problem = std::string("an entry of its '") + key + "' list is damaged";
                    break;
                }
                list->push_back(std::move(n));
            }
        }
    }
    if (!problem.empty()) {
        in.close();
        std::string error;
        // Moving the file aside keeps its content from being replaced by the next Save.
        const std::string aside = MoveFileAside(path, error);
        Log::Error(
            "LocalNotificationManager: the schedule " + path + " cannot be read (" + problem + "); " +
            (aside.empty() ? "it could not be moved aside (" + error + ")" : "it was moved to " + aside) +
            " and the schedule starts empty");
        return;
    }
    pending_ = std::move(pending);
    nextDueKnown_ = false;
    displayed_ = std::move(displayed);
    nextId_ = nextId;
    // Keeps new ids above the pending ones: a stored next id of 5 with a pending id of 9 becomes
    // 10. An entry holding the largest id leaves the count unchanged, since adding 1 would
    // overflow.
    for (const auto& n : pending_)
        nextId_ = std::max(nextId_, n.id < INT32_MAX ? n.id + 1 : nextId_);
}

void LocalNotificationManager::Save() {
    // Cleared up front and set again if the write fails. With no path the changes stay in memory
    // only.
    dirty_ = false;
    const std::string path = SchedulePath();
    if (path.empty()) return;
    nlohmann::json j = {{"version", kFileVersion}, {"nextId", nextId_}};
    j["pending"] = nlohmann::json::array();
    for (const auto& n : pending_)
        j["pending"].push_back(n.ToJson());
    j["displayed"] = nlohmann::json::array();
    for (const auto& n : displayed_)
        j["displayed"].push_back(n.ToJson());
    // The text goes to a side file that is then renamed over the real one, so a write that stops
    // half way leaves the previous schedule in place.
    const std::string tmp = path + ".tmp";
    std::error_code ec;
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << j.dump(1);
        // Buffered data may fail only when flushed, so the flush comes before the stream is
        // checked.
        out.flush();
        if (!out) ec = std::make_error_code(std::errc::io_error);
    }
    if (!ec) std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        dirty_ = true;  // try again on a later frame
        // Only the first failure in a row is logged; a successful save arms the message again.
        if (!saveFailing_)
            Log::Error("LocalNotificationManager: the schedule could not be written to " + path +
                       "; it is kept in memory and written again when possible");
        saveFailing_ = true;
        retryAt_ = Time::unscaledTime() + 1.0;
        return;
    }
    saveFailing_ = false;
}

nlohmann::json LocalNotificationManager::DumpSection() const {
    nlohmann::json d;
    d["initialized"] = initialized_;
    d["focused"] = focused_;
    d["channels"] = nlohmann::json::array();
    for (const auto& c : channels_)
        d["channels"].push_back(ChannelJson(c));
    d["pending"] = nlohmann::json::array();
    for (const auto& n : pending_)
        d["pending"].push_back(n.ToJson());
    d["displayed"] = nlohmann::json::array();
    for (const auto& n : displayed_)
        d["displayed"].push_back(n.ToJson());
    // Events since the previous dump.
    d["delivered"] = deliveredSinceDump_;
    d["expired"] = expiredSinceDump_;
    // Reading the section uses up the event lists although the method is const, so a second dump
    // shows only events raised after the first.
    deliveredSinceDump_.clear();
    expiredSinceDump_.clear();
    return d;
}

}  // namespace eng
