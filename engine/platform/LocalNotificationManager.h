// The device's local notifications: channels, and notifications scheduled for a moment of the
// device clock (eng::Clock, which the runner's `date` command can pose).
//
// There is no notification tray on the machines this build runs on, so the manager plays the
// platform's part itself:
// - it keeps the schedule (pending and displayed notifications, the next id) in
//   <data folder>/notifications.json, next to the preference store, so a schedule made in one run
//   is there in the next; with the store in memory (tests, tools) the schedule is memory-only;
// - while the app has focus, a pending notification whose delivery time the clock has reached is
//   delivered: it moves to the displayed ones and NotificationDelivered fires;
// - a notification whose time came while the app was away (out of focus, or not running) was shown
//   by the system without the app: it is reported through NotificationExpired when the app is
//   back (at start-up or on focus gain) and also moves to the displayed ones.
// Due notifications are looked at every frame and before every operation, so cancelling all on a
// focus gain still reports what came due while the app was away.
//
// A damaged schedule file is moved aside (notifications.json.damaged) with an error line and the
// manager starts with an empty schedule; a file that cannot be written keeps the schedule in memory
// and logs one error line until a write works again.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/platform/Clock.h"

namespace eng {

// How a channel's notifications present themselves.
enum class NotificationStyle { None = 0, NoSound = 2, Default = 3, Popup = 4 };
// Who may read a notification on the lock screen.
enum class NotificationPrivacy { Secret = -1, Private = 0, Public = 1 };

struct NotificationChannel {
    std::string Id;
    std::string Name;
    std::string Description;
    bool ShowsBadge = true;
    bool ShowLights = false;
    bool Vibrates = true;
    bool HighPriority = false;
    NotificationStyle Style = NotificationStyle::Default;
    NotificationPrivacy Privacy = NotificationPrivacy::Private;
    std::vector<int> VibrationPattern;  // empty: none
};

// One notification: filled in by the game, then handed to ScheduleNotification.
struct LocalNotification {
    int id = 0;  // given by the manager when it creates the object
    std::string title;
    std::string body;
    std::string group;
    std::optional<int> badgeNumber;
    Clock::DateTime deliveryTime;
    std::string smallIcon;
    std::string largeIcon;
    bool reschedule = false;

    nlohmann::json ToJson() const;
    // False when `j` is not a notification record (fields missing or of the wrong kind).
    static bool FromJson(const nlohmann::json& j, LocalNotification& out);
};

class LocalNotificationManager : public Component {
    ENG_COMPONENT(LocalNotificationManager)

    // Takes the channels (an id must be non-empty and unique: others are left out with an error
    // line), loads the kept schedule and reports what came due while the app was not running.
    // Calling it again replaces the channels and keeps the schedule.
    void Initialize(const std::vector<NotificationChannel>& channels);
    bool Initialized() const { return initialized_; }
    const std::vector<NotificationChannel>& Channels() const { return channels_; }

    // A new notification with a fresh id, or none before Initialize().
    std::shared_ptr<LocalNotification> CreateNotification();
    // Schedules a copy of `notification` (one with the same id is replaced). Refused with an error
    // line before Initialize() or for a notification this manager did not create.
    void ScheduleNotification(const LocalNotification& notification, bool reschedule);
    void CancelNotification(int id);
    void CancelAllNotifications();
    // Clears the displayed notifications.
    void DismissAllNotifications();

    const std::vector<LocalNotification>& Pending() const { return pending_; }
    const std::vector<LocalNotification>& Displayed() const { return displayed_; }

    Event<const LocalNotification&> NotificationDelivered;
    Event<const LocalNotification&> NotificationExpired;

    // Where the schedule is kept: <data folder>/notifications.json, or empty (memory only).
    static std::string SchedulePath();

    void OnCreate() override;
    void OnUpdate() override;
    void OnLateUpdate() override;
    void OnFocus(bool focused) override;
    void OnDestroy() override;

private:
    // Moves every pending notification whose time has come to the displayed ones and raises its
    // event: delivered while the app has focus, expired for those that came due while it was away.
    void Sweep();
    void Load();
    void Save();
    nlohmann::json DumpSection() const;

    bool initialized_ = false;
    bool focused_ = true;
    bool awaySinceLastSweep_ = true;  // the app was not running before the first sweep
    bool dirty_ = false;
    bool saveFailing_ = false;
    long long nextDue_ = 0;  // epoch seconds of the earliest pending reminder, once known
    bool nextDueKnown_ = false;
    double retryAt_ = 0;  // unscaled time of the next write attempt while saving fails
    int nextId_ = 1;
    std::vector<NotificationChannel> channels_;
    std::vector<LocalNotification> pending_;
    std::vector<LocalNotification> displayed_;
    // Ids reported since the last dump, for the runner.
    mutable std::vector<int> deliveredSinceDump_;
    mutable std::vector<int> expiredSinceDump_;
};

}  // namespace eng
