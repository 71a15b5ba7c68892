// Come-back reminders: keeps sixty local notifications scheduled, one period apart (a day, or a
// minute in debug mode), the first one period after the player's last visit. Every focus gain
// cancels the whole set and schedules it again from the current time, so opening the game several
// times a day never stacks reminders.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/platform/Clock.h"
#include "engine/platform/LocalNotificationManager.h"
#include "engine/routine/Routine.h"

class NotificationConsole : public eng::Component {
    ENG_COMPONENT(NotificationConsole)

    static constexpr const char* CHANNEL_ID = "notification_chanel";
    static constexpr int COUNT_RELAY = 60;

    std::string title;
    std::string message;
    eng::Ref<eng::LocalNotificationManager> manager;
    std::array<eng::Clock::DateTime, COUNT_RELAY> _dateTimes{};
    bool isDebug = false;
    int day = 1;
    int minute = 1;

    void Reflect(eng::FieldVisitor& v) override;

    bool IsDebug() const { return isDebug; }
    bool IsNotDebug() const { return !isDebug; }

    // Schedules the sixty reminders from now.
    void UpdateDeliveryTime();
    // Creates, fills and schedules one notification; its id, or none when the manager gave no
    // notification object. An empty channel id groups it under CHANNEL_ID.
    std::optional<int> SendNotification(const std::string& message, const std::string& body,
                                        const eng::Clock::DateTime& deliveryTime,
                                        std::optional<int> badgeNumber, bool reschedule,
                                        const std::string& channelId, const std::string& smallIcon,
                                        const std::string& largeIcon);
    void CancelPendingNotificationItem(const eng::LocalNotification& item);
    void CancelPendingNotificationItem(int id);

    // The sixty channel records, in index order.
    static std::array<eng::NotificationChannel, COUNT_RELAY> BuildChannels();

    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnFocus(bool focused) override;

private:
    void OnDelivered(const eng::LocalNotification& notification);
    void OnExpired(const eng::LocalNotification& notification);
    eng::Routine ResumeNextFrame();
    // The period between reminders in seconds; a period below one unit counts as one.
    long long PeriodSeconds() const;

    eng::Event<const eng::LocalNotification&>::Handle deliveredHandle_ = 0;
    eng::Event<const eng::LocalNotification&>::Handle expiredHandle_ = 0;
    eng::Ref<eng::LocalNotificationManager> subscribedTo_;
};
