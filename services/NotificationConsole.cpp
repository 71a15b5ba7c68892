/*
 * Schedules a batch of come-back reminders through the notification manager and rebuilds it
 * whenever the player returns. OnStart must register the channels through Initialize before
 * anything is scheduled; it then clears the old set and calls UpdateDeliveryTime, which turns
 * PeriodSeconds into delivery times and hands each one to SendNotification. OnFocus repeats the
 * clear-and-schedule part, but only once the manager reports itself initialized. OnEnable and
 * OnDisable pair the event subscriptions through subscribedTo_.
 */
#include "services/NotificationConsole.h"

#include "engine/core/Log.h"

void NotificationConsole::Reflect(eng::FieldVisitor& v) {
    v("title", title);
    v("message", message);
    v("manager", manager);
    v("isDebug", isDebug);
    v("day", day);
    v("minute", minute);
}

std::array<eng::NotificationChannel, NotificationConsole::COUNT_RELAY> NotificationConsole::BuildChannels() {
    std::array<eng::NotificationChannel, COUNT_RELAY> channels;
    for (int i = 0; i < COUNT_RELAY; ++i) {
        eng::NotificationChannel& c = channels[i];
        // Ids run from notification_chanel0 to notification_chanel59. UpdateDeliveryTime builds
        // its group ids by the same rule, so a change to the format here must be made there too.
        c.Id = std::string(CHANNEL_ID) + std::to_string(i);
        c.Name = "Notification Channel " + std::to_string(i);
        c.Description = "Come back to me please! " + std::to_string(i);
        c.ShowsBadge = true;
        c.ShowLights = false;
        c.Vibrates = true;
        c.HighPriority = false;
        c.Style = eng::NotificationStyle::Popup;
        c.Privacy = eng::NotificationPrivacy::Public;
        c.VibrationPattern.clear();
    }
    return channels;
}

void NotificationConsole::OnEnable() {
    if (!manager) return;
    // The handlers hold a Ref instead of a bare this and test it before calling in.
    eng::Ref<NotificationConsole> self(this);
    deliveredHandle_ = manager->NotificationDelivered.AddListener([self](const eng::LocalNotification& n) {
        if (self) self->OnDelivered(n);
    });
    expiredHandle_ = manager->NotificationExpired.AddListener([self](const eng::LocalNotification& n) {
        if (self) self->OnExpired(n);
    });
    // Remembers which manager holds the listeners, because the public manager field can be
    // reassigned while the component is enabled.
    subscribedTo_ = manager;
}

void NotificationConsole::OnDisable() {
    // An empty subscribedTo_ means OnEnable found no manager or the listeners are already removed,
    // so a repeated call does nothing.
    if (!subscribedTo_) return;
    subscribedTo_->NotificationDelivered.RemoveListener(deliveredHandle_);
    subscribedTo_->NotificationExpired.RemoveListener(expiredHandle_);
    subscribedTo_.Reset();
}

void NotificationConsole::OnStart() {
    if (!manager) {
        eng::Log::Error("NotificationConsole: no notification manager is set; no reminders are scheduled");
        return;
    }
    const auto channels = BuildChannels();
    manager->Initialize(std::vector<eng::NotificationChannel>(channels.begin(), channels.end()));
    manager->CancelAllNotifications();
    manager->DismissAllNotifications();
    UpdateDeliveryTime();
}

long long NotificationConsole::PeriodSeconds() const {
    const int units = isDebug ? minute : day;
    if (units < 1) {
        // A period of zero or less would put every reminder at once, now; one unit is the least.
        eng::Log::Error(std::string("NotificationConsole: the period (") + (isDebug ? "minute" : "day") +
                        " = " + std::to_string(units) + ") is below 1; 1 is used");
        return isDebug ? 60 : 86400;
    }
    // The cast comes before the multiplication so that it runs in 64 bits: 30000 days are
    // 2592000000 seconds, more than a 32-bit int holds. With isDebug off and day at 2 the result
    // is 172800.
    return static_cast<long long>(units) * (isDebug ? 60 : 86400);
}

void NotificationConsole::UpdateDeliveryTime() {
    // The clock is read once for the whole batch, so the spacing stays exact however long the loop
    // takes.
    const eng::Clock::DateTime now = eng::Clock::Now();
    const long long period = PeriodSeconds();
    // The factor i + 1 keeps the first reminder a full period away. With a period of 86400, index
    // 0 lands 86400 seconds from now and index 59 lands 5184000 seconds, or 60 days, from now.
    for (int i = 0; i < COUNT_RELAY; ++i) {
        // A civil time in whole seconds, built from its calendar fields.
        _dateTimes[i] = eng::Clock::AddSeconds(now, period * (i + 1));
        SendNotification(title, message, _dateTimes[i], std::nullopt, false,
                         std::string(CHANNEL_ID) + std::to_string(i), "icon_0", "icon_1");
    }
}

std::optional<int> NotificationConsole::SendNotification(const std::string& message, const std::string& body,
                                                         const eng::Clock::DateTime& deliveryTime,
                                                         std::optional<int> badgeNumber, bool reschedule,
                                                         const std::string& channelId,
                                                         const std::string& smallIcon,
                                                         const std::string& largeIcon) {
    // Without a manager the result is also empty, so a caller cannot tell this case from a refused
    // notification object.
    if (!manager) return std::nullopt;
    std::shared_ptr<eng::LocalNotification> n = manager->CreateNotification();
    if (!n) return std::nullopt;
    // The parameter called message becomes the notification's title, and body becomes its text;
    // UpdateDeliveryTime passes its title field first for this reason.
    n->title = message;
    n->body = body;
    n->group = channelId.empty() ? std::string(CHANNEL_ID) : channelId;
    n->deliveryTime = deliveryTime;
    n->smallIcon = smallIcon;
    n->largeIcon = largeIcon;
    // Without a badge number the field keeps whatever value CreateNotification gave it.
    if (badgeNumber) n->badgeNumber = *badgeNumber;
    manager->ScheduleNotification(*n, reschedule);
    return n->id;
}

void NotificationConsole::CancelPendingNotificationItem(const eng::LocalNotification& item) {
    CancelPendingNotificationItem(item.id);
}

void NotificationConsole::CancelPendingNotificationItem(int id) {
    if (manager) manager->CancelNotification(id);
}

void NotificationConsole::OnFocus(bool focused) {
    if (!focused) return;
    // Focus can arrive before OnStart has initialized the manager; scheduling is then left to
    // OnStart.
    if (manager && manager->Initialized()) {
        manager->CancelAllNotifications();
        manager->DismissAllNotifications();
        UpdateDeliveryTime();
    }
    eng::StartRoutine(this, ResumeNextFrame());
}

void NotificationConsole::OnDelivered(const eng::LocalNotification&) {
    eng::StartRoutine(this, ResumeNextFrame());
}

void NotificationConsole::OnExpired(const eng::LocalNotification&) {}

eng::Routine NotificationConsole::ResumeNextFrame() {
    co_await eng::NextFrame();
}
