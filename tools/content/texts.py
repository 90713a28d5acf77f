"""Every text on the labels of the shipped scenes and panels, in both languages of the settings.

One table for the whole game: each scene module takes its labels' texts from here by key, and a
label gets one record per language (a MultiLanguageTextTracker, or the component's own list of
multi-language texts where code writes the label), so it shows the language chosen in the
settings. `make_content.py` also writes the table into docs/texts.md.

A text that was first written in one language says so in FIRST; its other language is our
translation. Texts that code puts together (a day number, a count of seconds) hold a "{0}".
Level content (the framework levels' hints, tooltips and dialogs) keeps its own texts in its
module, in both languages."""

ENGLISH = "English"
RUSSIAN = "Русский"
# The languages of the settings asset, in the order the arrows cycle through them.
LANGUAGES = [ENGLISH, RUSSIAN]

# key: (English, Russian). The keys are grouped by where the label shows.
TEXTS = {
    # The title scene and its settings panel (also a framework level's pause panel).
    "cover.title": ("Spyglass", "Подзорная труба"),
    "cover.subtitle": ("Everything hidden waits to be found", "Всё спрятанное ждёт, чтобы его нашли"),
    "cover.play": ("Play", "Играть"),
    "cover.settings": ("Settings", "Настройки"),
    "settings.title": ("Settings", "Настройки"),
    "settings.pause": ("Pause", "Пауза"),
    "settings.music": ("Music", "Музыка"),
    "settings.sound": ("Sound", "Звуки"),
    "settings.language": ("Language", "Язык"),
    "settings.close": ("Close", "Закрыть"),
    "settings.resume": ("Resume", "Продолжить"),
    "settings.toTitle": ("To title", "На титул"),
    # The framework's level select and levels.
    "selector.title": ("Choose a level", "Выберите уровень"),
    "selector.workshop": ("Workshop", "Мастерская"),
    "selector.meadow": ("Meadow", "Луг"),
    "selector.seaside": ("Seaside", "Побережье"),
    "selector.classic": ("Classic levels", "Классические уровни"),
    # Levels made with `spyglass edit --new-flat`: their buttons take the level's name in every
    # language until the table names them here, as selector.NAME.
    "selector.Pond": ("Pond", "Пруд"),
    "selector.back": ("Back", "Назад"),
    "framework.list": ("List", "Список"),
    "framework.pause": ("Pause", "Пауза"),
    "framework.found": ("Everything found!", "Всё найдено!"),
    "framework.time": ("Time", "Время"),
    "framework.next": ("Next level", "Дальше"),
    # The game's own level menu.
    "menu.subtitle": ("Find all the hidden objects", "Найдите все спрятанные предметы"),
    "menu.toTitle": ("To title", "На титул"),
    "menu.clicks": ("Clicks:", "Клики:"),
    "menu.magnifiers": ("Magnifiers:", "Лупы:"),
    "menu.settings": ("Settings", "Настройки"),
    "menu.leaderboard": ("Leaderboard", "Рейтинг"),
    "menu.level": ("Level {0}", "Уровень {0}"),
    "menu.bestTime": ("Best time", "Лучшее время"),
    "menu.notFinished": ("Not finished yet", "Ещё не пройден"),
    "menu.about": ("The game keeps your progress on this device", "Игра сохраняет прогресс на этом устройстве"),
    "menu.version": ("Version 1.0", "Версия 1.0"),
    "menu.settingsTitle": ("Settings", "Настройки"),
    "menu.close": ("Close", "Закрыть"),
    # The daily reward: the menu's button, the panel and what each day pays.
    "reward.button": ("Reward", "Награда"),
    "reward.title": ("Daily reward", "Ежедневная награда"),
    "reward.day": ("Day {0}", "День {0}"),
    "reward.streak": ("Your reward day: {0}", "Твой наградной день: {0}"),
    "reward.day1": ("2 magnifiers", "2 лупы"),
    "reward.day2": ("15 clicks", "15 кликов"),
    "reward.day3": ("6 magnifiers", "6 луп"),
    "reward.day4": ("30 clicks", "30 кликов"),
    "reward.day5": ("10 magnifiers", "10 луп"),
    "reward.day6": ("45 clicks", "45 кликов"),
    "reward.noConnection": ("The reward needs a connection to the internet", "Для награды нужно подключение к интернету"),
    "reward.tryAgain": ("Try again", "Попробовать снова"),
    # The leaderboard.
    "leaderboard.title": ("Leaderboard", "Рейтинг игроков"),
    "leaderboard.you": ("You", "Вы"),
    # The HUD of a level of the game's own play system and its panels.
    "hud.remaining": ("Left", "Осталось"),
    "hud.combo": ("Combo", "Комбо"),
    "hud.clicks": ("Clicks", "Клики"),
    "kind.Cup": ("Cups", "Чашки"),
    "kind.Book": ("Books", "Книги"),
    "kind.Ball": ("Balls", "Мячи"),
    "kind.Candle": ("Candles", "Свечи"),
    "kind.Apple": ("Apples", "Яблоки"),
    "kind.Jar": ("Jars", "Банки"),
    "kind.Plate": ("Plates", "Тарелки"),
    "kind.Spoon": ("Spoons", "Ложки"),
    "kind.Key": ("Keys", "Ключи"),
    "outOfClicks.title": ("Out of clicks!", "Клики закончились!"),
    "outOfClicks.message": ("Take a break or watch an ad", "Сделайте паузу или посмотрите рекламу"),
    "outOfClicks.clicks": ("Clicks:", "Клики:"),
    "refill.title": ("Out of magnifiers!", "Лупы закончились!"),
    "refill.message": ("Watch an ad to get new magnifiers", "Новые лупы можно получить в награду"),
    "panel.ok": ("OK", "Понятно"),
    "finish.title": ("Level complete!", "Уровень пройден!"),
    "finish.time": ("Time", "Время"),
    "finish.next": ("Next", "Дальше"),
    "finish.menu": ("Menu", "Меню"),
    "pause.title": ("Paused", "Пауза"),
    "pause.resume": ("Resume", "Продолжить"),
    "pause.menu": ("Level menu", "В меню уровней"),
    "pause.hint": ("Esc to resume", "Esc — продолжить"),
    # The first-run tutorial.
    "tutorial.step": ("Step {0} of 4", "Шаг {0} из 4"),
    "tutorial.panTitle": ("Move the view", "Сдвиньте вид"),
    "tutorial.panTouch": ("Swipe across the screen with one finger, then let go",
                          "Проведите по экрану одним пальцем и отпустите"),
    "tutorial.panMouse": ("Hold the right mouse button and move, then let go",
                          "Зажмите правую кнопку мыши и ведите, затем отпустите"),
    "tutorial.orbitTitle": ("Turn the view", "Поверните вид"),
    "tutorial.orbitTouch": ("Swipe across the screen with two fingers, then let go",
                            "Проведите по экрану двумя пальцами и отпустите"),
    "tutorial.orbitMouse": ("Hold the left mouse button and move, then let go",
                            "Зажмите левую кнопку мыши и ведите, затем отпустите"),
    "tutorial.zoomInTitle": ("Zoom in", "Приблизьте вид"),
    "tutorial.zoomIn": ("Press the + button at the bottom right", "Нажмите кнопку «+» внизу справа"),
    "tutorial.zoomOutTitle": ("Zoom out", "Отдалите вид"),
    "tutorial.zoomOut": ("Press the − button to bring the view back", "Нажмите кнопку «−», чтобы вернуть вид"),
    "tutorial.play": ("Play", "Играть"),
    "tutorial.ready": ("Ready to search? Press Play", "Готовы искать? Нажмите «Играть»"),
    # Advertising: the watch-ad button, the banner and the house ad.
    "ad.watch": ("Watch an ad", "Смотреть рекламу"),
    "ad.reward": ("+5 clicks, +2 magnifiers", "+5 кликов, +2 лупы"),
    "ad.banner": ("Spyglass: new puzzles every week", "Spyglass: новые загадки каждую неделю"),
    "ad.headline": ("Spyglass: secrets of the old house", "Spyglass: тайны старого дома"),
    "ad.tagline": ("Hundreds of hidden objects are waiting for you", "Сотни спрятанных предметов ждут вас"),
    "ad.tag": ("Ad", "Реклама"),
    "ad.countdown": ("Reward in {0} s", "Награда через {0} с"),
    "ad.complete": ("Reward earned!", "Награда получена!"),
    "ad.close": ("Close ✕", "Закрыть ✕"),
    "ad.skip": ("Skip", "Пропустить"),
}

# Texts first written in one language (the code and its log lines keep that one); the other
# language of each is ours.
FIRST = {"reward.streak": RUSSIAN, "leaderboard.you": ENGLISH}


def pair(key, *args):
    """The (English, Russian) texts of `key`, with "{0}", "{1}", ... filled from `args`."""
    english, russian = TEXTS[key]
    if args:
        english, russian = english.format(*args), russian.format(*args)
    return english, russian


def records(key, *args):
    """The multi-language records of `key`: one per language, in the settings' order."""
    return [{"LanguageKey": language, "Value": text} for language, text in zip(LANGUAGES, pair(key, *args))]


def english(key, *args):
    return pair(key, *args)[0]


def docs():
    """The table as docs/texts.md shows it."""
    lines = ["# Texts", "",
             "Every label of the shipped scenes and panels follows the language chosen in the settings (English",
             "or Russian). This page is written by `tools/make_content.py` from `tools/content/texts.py`, the",
             "one table the scene modules take their texts from: edit the table, not this page.", "",
             "A few texts were first written in one language, which code keeps as its own default (the",
             "column \"First\"); their other language, like both languages of every other text, is ours.",
             "\"{0}\" stands for what code or content fills in (a day, a level number, seconds).",
             "Log lines are not labels: they keep their texts in every language.", "",
             "| Key | English | Russian | First |", "|---|---|---|---|"]
    for key, (en, ru) in TEXTS.items():
        lines.append(f"| `{key}` | {en} | {ru} | {FIRST.get(key, '')} |")
    return "\n".join(lines) + "\n"
