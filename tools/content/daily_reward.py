"""The shipped daily-reward scenario: the levels, then six trusted days of rewards."""
from .common import write
from .demo import level_steps, title_to_menu

# Where the six claims begin: the steps before this marker play the levels.
CLAIMS_MARKER = {"frames": 2}


def daily_reward():
    def open_panel(frames=75):
        return [{"click": "DailyRewardButton"}, {"frames": frames}]

    def close_panel():
        return [{"click": "Canvas/DailyRewardPanel/CloseButton"}, {"frames": 2}]

    def next_day():
        # A day passes on both clocks: the server's, which decides the reward, and the device's.
        return [{"serverClock": {"days": 1}}, {"deviceClock": {"days": 1}}]

    # The menu: the dependency check, then the start-up check shows the ready badge; the
    # world-time service answers from a scripted reply.
    steps = title_to_menu() + [{"frames": 5}, {"screenshot": "reward-ready-badge"},
             {"call": {"object": "Services", "component": "WorldTimeAPI", "operation": "RefreshRealWorldTime"}},
             {"frames": 2}]
    # Each finish panel's next button reports the level to analytics.
    steps += level_steps(screenshots=False)
    steps += [{"load": "Menu"}, {"frames": 5}, CLAIMS_MARKER]
    steps += open_panel() + [{"screenshot": "reward-day1"}] + close_panel()
    for day in range(2, 7):
        steps += next_day() + open_panel()
        if day == 6:
            steps += [{"screenshot": "reward-day6"}]
        steps += close_panel()
    # Opening again the same day pays nothing; the countdown runs on the device clock.
    steps += [{"deviceClock": {"hours": 5, "minutes": 30}}, {"frames": 3}, {"screenshot": "reward-timer-badge"}]
    steps += open_panel(10) + close_panel()
    # A device clock set a day ahead: the trusted date stays, nothing extra is paid, and the
    # countdown (device time) has run out, so the ready badge shows.
    steps += [{"deviceClock": {"days": 1}}] + open_panel(10) + [{"screenshot": "reward-device-day-ahead"}]
    steps += close_panel() + [{"frames": 3}]
    # A player who has been through the first-run tutorial (the first-run scenario shows it).
    write("scenarios/daily-reward.json", {
        "scene": "Cover", "seed": 1, "prefs": {"TutorialCompleted": 1}, "deviceUtc": "2026-12-23T10:00:00Z", "screen": [1280, 720],
        "http": {"replies": [{"url": "https://worldtimeapi.org/api/timezone/Etc/UTC",
                              "body": {"utc_datetime": "2026-12-23T10:00:00.083417+00:00", "unixtime": 1798020000}}]},
        "steps": steps,
        "report": ["Services", "Menu", "Canvas/Stock/Clicks", "Canvas/Stock/Magnifiers",
                   "Canvas/DailyRewardPanel/StreakText", "Canvas/DailyRewardButton/ReadyBadge",
                   "Canvas/DailyRewardButton/TimerBadge", "Canvas/DailyRewardButton/TimerBadge/TimerText"]
                   + [f"Canvas/DailyRewardPanel/Day{d}" for d in range(1, 7)]})
