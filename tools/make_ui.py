#!/usr/bin/env python3
"""Writes the game's user interface data files from the description below.

    tools/make_ui.py            write them under data/
    tools/make_ui.py --check    exit 1 when a written file differs from what this makes

Outputs: data/UI/GameCanvas.json (the canvas with every panel, the buff offer
and the managers of the menu flow), data/UI/TrackItem.json (one upgrade-track
item), the animator controllers under data/Animations/ and the seven track
events (data/Events/SawSize ... ShockwaveIncremental, named after the
IncrementalController fields). Canvas units: 1080 x 1920, bottom-left origin.
"""
import json
import pathlib
import sys

DATA = pathlib.Path(__file__).resolve().parent.parent / "data"

# Colours
INK = [0.17, 0.19, 0.24, 1]
WHITE = [1, 1, 1, 1]
BLUE = [0.25, 0.52, 0.95, 1]
GREEN = [0.3, 0.74, 0.42, 1]
YELLOW = [0.98, 0.76, 0.25, 1]
PURPLE = [0.56, 0.36, 0.9, 1]
RED = [0.9, 0.33, 0.3, 1]
ORANGE = [0.97, 0.56, 0.22, 1]
GREY = [0.7, 0.73, 0.78, 1]
DIM = [0.05, 0.07, 0.12, 0.62]

# The seven tracks: scene-object name (their save key), the IncrementalController
# field that holds them (their event is named after it: Events/HoleSizeAmount
# for holeSizeAmount), title, emblem, colour, the values their steps apply, and
# how many prices (N: N - 1 purchases). A purchase from step k applies entry
# k + 1; every entry a purchase reaches exists, so every purchase raises the
# track's event. Each step is felt:
#   blade size   blades grow from the ring's own 2 by 0.3 a step (+15 %, 1.75x at the end);
#   blade speed  one turn per 3 s before any step, then half a turn more per 3 s a step
#                (each step also quickens the character);
#   hole size    the opening widens 1.2x a step (the values say by how much in all);
#   blade power  one blade model a step, four in all (any power kills a block in one hit);
#   bomb, shock wave  the first step starts the skill and later ones would change
#                nothing, so there is one step;
#   drill        the first step starts the skill, each further one adds a drill.
TRACKS = [
    ("SawSize", "sawSize", "BLADE SIZE", "\u2715", [0.93, 0.36, 0.3, 1], [2, 2.3, 2.6, 2.9, 3.2, 3.5], 6),
    ("SawSpeed", "speedIncremental", "BLADE SPEED", "\u2192", [0.25, 0.6, 0.95, 1], [1, 1.5, 2, 2.5, 3, 3.5], 6),
    ("HoleSize", "holeSizeAmount", "HOLE SIZE", "\u2022", [0.22, 0.24, 0.32, 1], [1, 1.2, 1.44, 1.73, 2.07, 2.49], 6),
    ("SawPower", "powerIncremental", "BLADE POWER", "\u2605", [0.98, 0.62, 0.18, 1], [100, 150, 220, 300], 4),
    ("Bomb", "bombIncremental", "BOMB", "!", [0.6, 0.32, 0.85, 1], [1, 1], 2),
    ("Drill", "drillIncremental", "DRILL", "\u2193", [0.2, 0.66, 0.55, 1], [1, 2, 3, 4, 5, 6], 6),
    ("ShockWave", "shockwaveIncremental", "SHOCK WAVE", "~", [0.12, 0.62, 0.86, 1], [1, 1], 2),
]


# Raised when the level caption has been held long enough.
DEVELOPER_HOLD = "OnDeveloperHold"


def event_of(field):
    return "Events/" + field[0].upper() + field[1:]
CARD = (310, 480)


def rect(size, pos=(0, 0), anchor=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
            "pivot": list(pivot), "sizeDelta": list(size), "anchoredPosition": list(pos)}


def stretch(inset=0):
    return rect((-2 * inset, -2 * inset), anchor=(0, 0), anchor_max=(1, 1))


def image(colour, shape="Rectangle", radius=None, raycast=True, **fill):
    c = {"type": "Image", "colour": colour, "shape": shape, "raycastTarget": raycast}
    if radius is not None:
        c["cornerRadius"] = radius
    c.update(fill)
    return c


def text(s, size, colour=INK, align="Centre", valign="Middle"):
    return {"type": "Text", "text": s, "size": size, "colour": colour, "align": align, "valign": valign,
            "raycastTarget": False}


def node(name, *components, children=(), active=True):
    n = {"name": name, "components": list(components)}
    if children:
        n["children"] = list(children)
    if not active:
        n["active"] = False
    return n


def label(name, s, size, rt, colour=INK, **kw):
    return node(name, rt, text(s, size, colour, **kw))


def button(name, rt, colour, caption, size, target, method, radius=None, shape="Rounded", caption_colour=WHITE,
           active=True):
    return node(name, rt, image(colour, shape, radius if radius is not None else rt["sizeDelta"][1] / 2),
                {"type": "Button", "onClick": [{"target": target, "method": method}]},
                children=[label("Caption", caption, size, stretch(), caption_colour)], active=active)


# ---------------------------------------------------------------------------
# One upgrade-track item

def track_item():
    w, h = CARD
    return {"template": node(
        "Track",
        rect(CARD),
        {"type": "Animator", "controller": "Animations/TrackItem", "updateMode": "RealTime"},
        {"type": "UIIncremental", "levelText": "Level", "openSprite": "Open", "firstOpenSprite": "First",
         "secondOpenSprite": "Second", "bottomBufferImage": "Badge", "buyButton": "Buy", "adsUI": "Ads",
         "isCountType": True, "priceAmountList": [0, 0, 0, 0, 0, 0],
         "standartIncremental": {"valueList": [1, 2, 3, 4, 5, 6], "relatedGameEvent": None},
         "_upgradeType": "Buffs"},
        children=[
            node("Card", stretch(), image(WHITE, "Rounded", 40)),
            node("Band", rect((0, 196), anchor=(0, 1), anchor_max=(1, 1), pivot=(0.5, 1)),
                 image(BLUE, "Rounded", 40, raycast=False)),
            node("Icon", rect((150, 150), (0, -112), anchor=(0.5, 1)), image(WHITE, "Circle", raycast=False),
                 children=[label("Glyph", "\u2605", 96, stretch(), BLUE)]),
            label("First", "\u2605", 44, rect((64, 56), (14, -10), anchor=(0, 1), pivot=(0, 1)), WHITE,
                  align="Left"),
            label("Second", "\u2605\u2605", 44, rect((110, 56), (14, -10), anchor=(0, 1), pivot=(0, 1)), WHITE,
                  align="Left"),
            node("Badge", rect((76, 76), (-12, -12), anchor=(1, 1), pivot=(1, 1)),
                 {"type": "FillImage", "openImage": "Badge/On", "closeImage": "Badge/Off",
                  "fillImage": "Badge/Fill", "stepText": "Badge/Steps"},
                 children=[
                     # Not bought yet.
                     node("Off", stretch(), image([0, 0, 0, 0.28], "Circle", raycast=False),
                          children=[label("New", "NEW", 22, stretch(), WHITE)]),
                     node("On", stretch(), image(INK, "Circle", raycast=False)),
                     node("Fill", stretch(), image([0, 0, 0, 0.4], "Circle", raycast=False, fillMethod="Radial",
                                                   fillAmount=0)),
                     label("Steps", "0", 40, stretch(), WHITE),
                 ]),
            label("Title", "TRACK", 34, rect((w - 20, 56), (0, -8))),
            label("Level", "LVL1", 50, rect((190, 64), (-10, -70)), BLUE),
            label("Open", "\u2191", 54, rect((48, 64), (102, -68)), GREEN),
            button("Buy", rect((260, 104), (0, 22), anchor=(0.5, 0), pivot=(0.5, 0)), GREEN, "FREE", 50, ".",
                   "UIIncremental.OnClickButton"),
            button("Ads", rect((260, 104), (0, 22), anchor=(0.5, 0), pivot=(0.5, 0)), PURPLE, "WATCH AD", 38, ".",
                   "UIIncremental.OnClickAddButton", active=False),
        ])}


def track_instance(name, field, title, glyph, colour, values, prices):
    return {"instance": "UI/TrackItem", "name": name, "set": {
        "UIIncremental.priceAmountList": [0] * prices,
        "UIIncremental.standartIncremental": {"valueList": values, "relatedGameEvent": event_of(field)},
        "Band:Image.colour": colour,
        "Icon/Glyph:Text.text": glyph,
        "Icon/Glyph:Text.colour": colour,
        "Title:Text.text": title,
        "Level:Text.colour": colour,
    }}


# ---------------------------------------------------------------------------
# The panels

def switch_row(name, y, method):
    # The switch's image is a clear hit area whose first child, the off mark,
    # covers the "on" look drawn behind it.
    right = (250, y)
    return node(name, rect((760, 120), (0, y)), children=[
        label("Label", name.upper(), 52, rect((400, 110), (-170, 0)), align="Left"),
        node("SwitchBack", rect((230, 104), (250, 0)), image(GREEN, "Rounded", 52, raycast=False), children=[
            node("Knob", rect((84, 84), (-10, 0), anchor=(1, 0.5), pivot=(1, 0.5)), image(WHITE, "Circle", raycast=False)),
            label("On", "ON", 40, rect((120, 104), (16, 0), anchor=(0, 0.5), pivot=(0, 0.5)), WHITE, align="Left"),
        ]),
        node("Switch", rect((230, 104), (250, 0)), image([1, 1, 1, 0], "Rounded", 52),
             {"type": "Button", "pressedColour": [0.85, 0.85, 0.85, 1], "onClick": [
                 {"target": "Settings", "method": "SettingsPanel." + method}]},
             children=[node("OffMark", stretch(), image(GREY, "Rounded", 52, raycast=False), children=[
                 node("Knob", rect((84, 84), (10, 0), anchor=(0, 0.5), pivot=(0, 0.5)),
                      image(WHITE, "Circle", raycast=False)),
                 label("Off", "OFF", 40, rect((120, 104), (-16, 0), anchor=(1, 0.5), pivot=(1, 0.5)), WHITE,
                       align="Right"),
             ], active=False)]),
    ])


def dialog(name, panel, window_size, children, active=False, pop="Animations/PanelPop"):
    return node(name, stretch(), panel,
                {"type": "Animator", "controller": pop, "updateMode": "RealTime"},
                children=[node("Dim", stretch(), image(DIM)),
                          node("Window", rect(window_size), image(WHITE, "Rounded", 56), children=children)],
                active=active)


def game_panel():
    top_h = 230
    items = [track_instance(*t) for t in TRACKS]
    return node("Game", stretch(), {
        "type": "GamePanel", "settingsButton": "Game/TopBar/Settings", "levelIndexText": "Game/TopBar/Caption",
        "levelProgressBar": "Game/TopBar/Progress", "deviceTest": "Game/TopBar/Developer",
        "buffsOpener": "Game/Offer", "collectibleBarText": "Game/Coins/Amount"},
        # Holding the level caption opens the developer panel (its keypad asks
        # for the password) on devices that do not show the developer button.
        {"type": "GameEventListener", "gameEvent": "Events/" + DEVELOPER_HOLD,
         "eventResponse": [{"target": "Game", "method": "GamePanel.EditorButtonTapped"}]}, children=[
        node("TopBar", rect((-48, top_h), (0, -36), anchor=(0, 1), anchor_max=(1, 1), pivot=(0.5, 1)),
             image(WHITE, "Rounded", 48), children=[
            button("Developer", rect((112, 112), (24, -20), anchor=(0, 1), pivot=(0, 1)), ORANGE, "DEV", 34,
                   "Game", "GamePanel.EditorButtonTapped", shape="Circle"),
            label("Caption", "LEVEL 1", 66, rect((560, 112), (0, -20), anchor=(0.5, 1), pivot=(0.5, 1))),
            node("DeveloperHold", rect((560, 112), (0, -20), anchor=(0.5, 1), pivot=(0.5, 1)), image([1, 1, 1, 0]),
                 {"type": "EditorButton", "seconds": 2, "onPressedOverSeconds": "Events/" + DEVELOPER_HOLD}),
            node("Settings", rect((112, 112), (-24, -20), anchor=(1, 1), pivot=(1, 1)), image(BLUE, "Circle"),
                 {"type": "Button", "onClick": [{"target": "Game", "method": "GamePanel.SettingsButtonTapped"}]},
                 children=[node("Bar" + str(i), rect((54, 10), (0, 18 - 18 * i)),
                                image(WHITE, "Rounded", 5, raycast=False)) for i in range(3)]),
            node("Progress", rect((-48, 72), (0, 20), anchor=(0, 0), anchor_max=(1, 0), pivot=(0.5, 0)),
                 {"type": "LevelProgressBar", "currentLevelIndexText": "Game/TopBar/Progress/Current/Number",
                  "nextLevelIndexText": "Game/TopBar/Progress/Next/Number", "slider": "Game/TopBar/Progress/Bar"},
                 children=[
                node("Bar", rect((-180, 30), anchor=(0, 0.5), anchor_max=(1, 0.5)),
                     {"type": "Slider", "value": 0.06, "interactable": False, "disabledColour": WHITE,
                      "fillRect": "Game/TopBar/Progress/Bar/Fill"},
                     children=[node("Track", stretch(), image([0.86, 0.88, 0.92, 1], "Rounded", 15, raycast=False)),
                               node("Fill", stretch(), image(GREEN, "Rounded", 15, raycast=False))]),
                node("Current", rect((72, 72), anchor=(0, 0.5), pivot=(0, 0.5)), image(GREEN, "Circle", raycast=False),
                     children=[label("Number", "1", 38, stretch(), WHITE)]),
                node("Next", rect((72, 72), anchor=(1, 0.5), pivot=(1, 0.5)), image(GREY, "Circle", raycast=False),
                     children=[label("Number", "2", 38, stretch(), WHITE)]),
            ]),
        ]),
        node("Countdown", rect((-260, 52), (0, -36 - top_h - 26), anchor=(0, 1), anchor_max=(1, 1), pivot=(0.5, 1)),
             image([1, 1, 1, 0.88], "Rounded", 26, raycast=False), children=[
            node("Fill", stretch(6), image(YELLOW, "Rounded", 20, raycast=False, fillMethod="Horizontal",
                                           fillAmount=0)),
            label("Label", "NEXT BOOST", 30, stretch()),
        ]),
        # The currency counter (the first currency's amount), under the top bar's left end.
        node("Coins", rect((220, 76), (24, -36 - top_h - 26 - 52 - 24), anchor=(0, 1), pivot=(0, 1)),
             image([1, 1, 1, 0.88], "Rounded", 38, raycast=False), children=[
            node("Coin", rect((52, 52), (12, 0), anchor=(0, 0.5), pivot=(0, 0.5)), image(YELLOW, "Circle", raycast=False)),
            label("Amount", "0", 42, rect((-88, 0), (36, 0), anchor=(0, 0), anchor_max=(1, 1)), INK),
        ]),
        node("OfferBackdrop", stretch(), image(DIM), children=[
            label("Title", "CHOOSE A BOOST", 72, rect((960, 110), (0, 420)), WHITE),
            label("Hint", "one is free, more with an ad", 38, rect((960, 70), (0, 340)), [1, 1, 1, 0.8]),
        ], active=False),
        node("Offer", rect((1040, CARD[1] + 20), (0, 40)),
             {"type": "HorizontalLayoutGroup", "spacing": 30, "childAlignment": "MiddleCentre"},
             {"type": "BuffOpener", "buffList": ["Game/Offer/" + t[0] for t in TRACKS],
              "noThanksButton": "Game/NoThanks", "backGround": "Game/OfferBackdrop",
              "pointsList": ["Game/Point0", "Game/Point1"]},
             children=items),
        node("NoThanks", rect((460, 112), (0, -330)), image([1, 1, 1, 0.95], "Rounded", 56),
             {"type": "Animator", "controller": "Animations/NoThanks", "updateMode": "RealTime"},
             {"type": "Button", "onClick": []},
             children=[label("Caption", "NO, THANKS", 44, stretch())], active=False),
        node("Point0", rect((10, 10), (-(CARD[0] + 30) / 2, 40))),
        node("Point1", rect((10, 10), ((CARD[0] + 30) / 2, 40))),
    ])


def settings_panel():
    return dialog("Settings", {
        "type": "SettingsPanel", "hapticButtonImage": "Settings/Window/Haptics/Switch",
        "soundButtonImage": "Settings/Window/Sound/Switch", "animator": "Settings"}, (880, 700), [
        label("Title", "SETTINGS", 66, rect((700, 110), (0, -40), anchor=(0.5, 1), pivot=(0.5, 1))),
        button("Close", rect((104, 104), (-28, -28), anchor=(1, 1), pivot=(1, 1)), RED, "\u2715", 52, "Settings",
               "SettingsPanel.CloseButtonTapped", shape="Circle"),
        switch_row("Sound", 40, "SoundButtonTapped"),
        switch_row("Haptics", -150, "HapticButtonTapped"),
    ], pop="Animations/SettingsPanel")


def result_panel(name, panel_type, caption, glyph, glyph_size, glyph_colour, action, method, colour):
    return dialog(name, {"type": panel_type, "levelText": name + "/Window/Caption"}, (880, 640), [
        label("Glyph", glyph, glyph_size, rect((700, 200), (0, -30), anchor=(0.5, 1), pivot=(0.5, 1)), glyph_colour),
        label("Caption", caption, 64, rect((820, 110), (0, 30))),
        button("Action", rect((460, 130), (0, 60), anchor=(0.5, 0), pivot=(0.5, 0)), colour, action, 58, name,
               panel_type + "." + method),
    ])


def tutorial_panel():
    # Around the joystick (its own canvas: 220 units of a 720-wide screen, centred
    # 230 above the bottom, that is 330 and 345 here): arrows at its sides, the
    # words above it.
    stick_y, stick_r = 345, 165
    arrow = lambda name, glyph, x: label(name, glyph, 120, rect((160, 160), (x, stick_y), anchor=(0.5, 0)), WHITE)
    return node("Tutorial", rect((0, 760), (0, 0), anchor=(0, 0), anchor_max=(1, 0), pivot=(0.5, 0)),
                {"type": "TutorialPanel"}, {"type": "CanvasGroup", "blocksRaycasts": False}, children=[
        arrow("Left", "\u2190", -(stick_r + 110)),
        arrow("Right", "\u2192", stick_r + 110),
        node("Pill", rect((720, 120), (0, stick_y + stick_r + 24), anchor=(0.5, 0), pivot=(0.5, 0)),
             image([0, 0, 0, 0.5], "Rounded", 60), children=[label("Text", "DRAG TO MOVE", 56, stretch(), WHITE)]),
    ], active=False)


def listener(event, *calls):
    return {"type": "GameEventListener", "gameEvent": "Events/" + event,
            "eventResponse": [{"target": ".", "method": m} for m in calls]}


def game_canvas():
    tracks = {t[1]: "Game/Offer/" + t[0] for t in TRACKS}
    return {"template": {
        "name": "GameCanvas", "layer": "UI",
        "components": [
            {"type": "Canvas", "sortOrder": 0},
            {"type": "MenuManager", "gamePanel": "Game", "settingsPanel": "Settings", "levelFailedPanel": "Failed",
             "levelSucceededPanel": "Succeeded", "tutorialPanel": "Tutorial", "editorPanel": "Editor"},
            {"type": "UIController", "xPImage": "Game/Countdown/Fill"},
            dict({"type": "IncrementalController"}, **tracks),
            listener("OnLevelLoad", "MenuManager.OnLevelLoad", "UIController.OnLevelLoad"),
            listener("OnLevelStart", "MenuManager.OnLevelStart"),
            listener("OnLevelSuccess", "MenuManager.OnLevelSuccess"),
            listener("OnLevelFail", "MenuManager.OnLevelFail"),
        ],
        "children": [
            game_panel(),
            tutorial_panel(),
            settings_panel(),
            result_panel("Succeeded", "LevelSucceededPanel", "LEVEL COMPLETE!", "\u2605\u2605\u2605", 150, YELLOW,
                         "NEXT", "NextButtonTapped", GREEN),
            result_panel("Failed", "LevelFailedPanel", "LEVEL FAILED", "\u2715", 230, RED, "TRY AGAIN",
                         "TryAgainButtonTapped", ORANGE),
            # The developer panel (tools/make_devtools_ui.py writes it).
            {"instance": "UI/EditorPanel", "name": "Editor"},
        ]}}


# ---------------------------------------------------------------------------
# Animations

def key(t, v, ease=None):
    k = {"time": t, "value": v}
    if ease:
        k["ease"] = ease
    return k


def pose(name, tracks=()):
    s = {"name": name}
    if tracks:
        s["clip"] = {"tracks": list(tracks)}
    return s


def controller(entry, states, transitions):
    return {"type": "AnimatorController", "machine": {"entry": entry, "states": states, "transitions": transitions}}


def animations():
    scale = lambda keys, target=None: dict({"property": "scale", "keys": keys}, **({"target": target} if target else {}))
    alpha = lambda keys, target=None: dict({"property": "alpha", "keys": keys}, **({"target": target} if target else {}))
    return {
        "TrackItem": controller("Idle", [
            pose("Idle", [scale([key(0, 1)])]),
            {"name": "Enter", "clip": {"length": 0.3, "tracks": [scale([key(0, 0.6, "OutBack"), key(0.3, 1)])]}},
            {"name": "Exit", "clip": {"length": 0.3, "tracks": [scale([key(0, 1, "InBack"), key(0.3, 0)])]}},
            pose("Gone", [scale([key(0, 0)])]),
        ], [{"from": "Any", "to": "Enter", "trigger": "Enter"}, {"from": "Any", "to": "Exit", "trigger": "Exit"},
            {"from": "Enter", "to": "Idle"}, {"from": "Exit", "to": "Gone"}]),
        # Shown at scale 0 by the offer; its "Enter" brings it into view.
        "NoThanks": controller("Hidden", [
            pose("Hidden", [scale([key(0, 0)])]),
            {"name": "Enter", "clip": {"length": 0.35, "tracks": [scale([key(0, 0, "OutBack"), key(0.35, 1)])]}},
            pose("Shown", [scale([key(0, 1)])]),
        ], [{"from": "Any", "to": "Enter", "trigger": "Enter"}, {"from": "Enter", "to": "Shown"}]),
        # The panel opens on being shown; "Close" plays the closing animation,
        # whose end reports the close to the menu flow.
        "SettingsPanel": controller("Open", [
            {"name": "Open", "clip": {"length": 0.25, "tracks": [
                scale([key(0, 0.8, "OutBack"), key(0.25, 1)], "Window"), alpha([key(0, 0), key(0.2, 1)], "Dim")]}},
            pose("Shown", [scale([key(0, 1)], "Window")]),
            {"name": "Close", "clip": {"length": 0.2, "tracks": [
                scale([key(0, 1, "InQuad"), key(0.2, 0.8)], "Window"), alpha([key(0, 1), key(0.2, 0)], "Window"),
                alpha([key(0, 1), key(0.2, 0)], "Dim")],
                "events": [{"time": 0.2, "method": "SettingsPanel.IsFinishAnimation"}]}},
        ], [{"from": "Open", "to": "Shown"}, {"from": "Any", "to": "Close", "trigger": "Close"},
            {"from": "Any", "to": "Open", "trigger": "Open"}]),
        "PanelPop": controller("Open", [
            {"name": "Open", "clip": {"length": 0.3, "tracks": [
                scale([key(0, 0.7, "OutBack"), key(0.3, 1)], "Window"), alpha([key(0, 0), key(0.2, 1)], "Dim")]}},
            pose("Shown"),
        ], [{"from": "Open", "to": "Shown"}]),
    }


# ---------------------------------------------------------------------------
# The game scene

# Buttons whose own action already plays the click (the settings panel's close
# button clicks when its closing animation ends).
CLICKING = {"GamePanel.SettingsButtonTapped", "SettingsPanel.HapticButtonTapped", "SettingsPanel.SoundButtonTapped",
            "SettingsPanel.CloseButtonTapped"}
CLICK = {"target": "FeedbackManager", "method": "FeedbackManager.PlaySound"}


def outer(root, target):
    """A template's reference `target` as a path of the scene file, the template's root at `root`."""
    return root if target == "." else root + "/" + target


def clicking_buttons(node, templates, here="", root="Canvas", out=None):
    """(path inside the canvas, calls as the scene writes them) of every button at
    or under `node`, whose path inside the canvas is `here` and whose template's
    root is `root` in the scene."""
    out = [] if out is None else out
    if "instance" in node:
        node, root = templates[node["instance"]]["template"], "Canvas/" + here
    for c in node.get("components", []):
        calls = c.get("onClick", []) if c.get("type") == "Button" else None
        if calls is None or any(call["method"] in CLICKING for call in calls):
            continue
        out.append((here, [dict(call, target=outer(root, call["target"])) for call in calls]))
    for child in node.get("children", []):
        clicking_buttons(child, templates, (here + "/" if here else "") + child["name"], root, out)
    return out


def listens(event, target, *methods):
    return {"type": "GameEventListener", "gameEvent": "Events/" + event,
            "eventResponse": [{"target": target, "method": target + "." + m} for m in methods]}


def manager(name, *components):
    return {"name": name, "components": [{"type": name}] + list(components)}


def game_scene(canvas, track):
    editor = json.loads((DATA / "UI" / "EditorPanel.json").read_text(encoding="utf-8"))
    templates = {"UI/TrackItem": track, "UI/EditorPanel": editor}
    # The canvas's own buttons, by their paths in it; the decline button's action
    # is the flow's, outside the canvas.
    overrides = {}
    for path, calls in clicking_buttons(canvas["template"], templates):
        if path == "Game/NoThanks":
            calls = [{"target": "GameManager", "method": "GameManager.NoThanks"}]
        overrides[path + ":Button.onClick"] = calls + [CLICK]
    # Under the game canvas: the panels and the offer's backdrop cover the stick.
    stick = {"name": "StickCanvas", "components": [{"type": "Canvas", "referenceResolution": [720, 1280],
                                                   "sortOrder": -1}], "children": [
        {"name": "Stick", "components": [
            {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "anchoredPosition": [0, 230],
             "sizeDelta": [220, 220]},
            {"type": "Image", "shape": "Circle", "colour": [1, 1, 1, 0.3]},
            {"type": "Joystick", "name": "Movement", "handle": "StickCanvas/Stick/Handle", "floating": False}],
         "children": [{"name": "Handle", "components": [
             {"type": "RectTransform", "sizeDelta": [90, 90]},
             {"type": "Image", "shape": "Circle", "colour": [1, 1, 1, 0.7], "raycastTarget": False}]}]}]}
    # In the order of the start-up: the event system before the game manager,
    # which looks for a second one as it is created; the managers whose first
    # frames the start-up lists, in its order; the canvas (menu flow, tracks,
    # countdown) before the advertising and the analytics.
    return {"scene": [
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        manager("GameManager"),
        manager("PersistManager"),
        manager("SaveSystem"),
        manager("SaveData"),
        manager("LanguageManager"),
        manager("LevelManager"),
        {"name": "InputManager", "components": [
            {"type": "InputManager", "onFirstTouch": "Events/OnFirstTouch"},
            listens("OnLevelLoad", "InputManager", "OnLevelLoad")]},
        manager("GroundController"),
        {"name": "MoneyController", "components": [{"type": "Game::Scripts::Play::MineIdle::MoneyController"}]},
        {"name": "CollectibleManager", "components": [
            {"type": "CollectibleManager", "allCollectableItems": ["Collectibles/None", "Collectibles/Coin"],
             "onCurrencyChange": "Events/OnCurrencyChange"},
            # The coins are saved at every change, which refreshes the counter,
            # and loaded with each level.
            listens("OnCurrencyChange", "CollectibleManager", "SetTotalCollectibleCount"),
            listens("OnLevelLoad", "CollectibleManager", "GetTotalCollectibleCount")]},
        manager("ObstacleManager"),
        {"name": "PoolManager", "components": [{"type": "PoolManager", "poolItems": [
            {"name": "Text", "itemTemplate": "Effects/FloatingText", "amount": 20}]}]},
        {"name": "ParticleManager", "components": [{"type": "ParticleManager", "zoneParticle": "Effects/Zone"}]},
        {"name": "BuffSpawner", "components": [{"type": "BuffSpawner", "fireParticle": "Effects/Bomb",
                                                "laserShorWaveParticle": "Effects/ShockWave",
                                                "drillParticle": "Effects/Drill"}]},
        {"name": "FeedbackManager", "components": [
            {"type": "FeedbackManager"},
            listens("OnLevelSuccess", "FeedbackManager", "OnLevelSuccess"),
            listens("OnLevelFail", "FeedbackManager", "OnLevelFail")]},
        {"name": "SoundManager", "components": [
            {"type": "AudioSource", "output": {"mixer": "sounds/Mixer", "group": "Sfx"}},
            {"type": "SoundManager", "sounds": [{"name": "click", "source": "sounds/Click"}]}]},
        stick,
        {"instance": "UI/GameCanvas", "name": "Canvas", "set": overrides},
        manager("ADManager"),
        manager("SocialSdkManager"),
        {"name": "AnalyticsManager", "components": [
            {"type": "AnalyticsManager"},
            listens("OnLevelLoad", "AnalyticsManager", "OnLevelLoad"),
            listens("OnLevelSuccess", "AnalyticsManager", "OnLevelSuccess"),
            listens("OnLevelFail", "AnalyticsManager", "OnLevelFail")]},
    ]}



# ---------------------------------------------------------------------------
# The splash scene

SKY = [0.55, 0.75, 0.92, 1]


def splash_scene():
    title = lambda name, colour, offset: label(name, "SINKHOLE", 176, rect((1040, 220), (offset, 330 - offset)), colour)
    return {"scene": [
        {"name": "Splash", "components": [{"type": "Splash", "sceneToLoad": 1}]},
        {"name": "LoadAsyncManager", "components": [{"type": "LoadAsyncManager"}]},
        node("Canvas", {"type": "Canvas", "sortOrder": 0}, children=[
            node("Sky", stretch(), image(SKY, raycast=False)),
            node("Ground", rect((0, 820), anchor=(0, 0), anchor_max=(1, 0), pivot=(0.5, 0)),
                 image(GREEN, raycast=False), children=[
                node("Edge", rect((0, 36), anchor=(0, 1), anchor_max=(1, 1), pivot=(0.5, 1)),
                     image([0.42, 0.82, 0.5, 1], raycast=False)),
                # The hole the game is named after, with a block tipping in.
                node("Hole", rect((560, 250), (0, -250), anchor=(0.5, 1)),
                     image([0.06, 0.07, 0.1, 1], "Circle", raycast=False)),
                dict(node("Block", rect((120, 120), (150, -125), anchor=(0.5, 1)),
                          image([0.98, 0.8, 0.38, 1], "Rounded", 14, raycast=False)), rotation=[0, 0, -20]),
            ]),
            title("Shadow", [0.1, 0.12, 0.2, 0.5], 8),
            title("Title", WHITE, 0),
            label("Tagline", "steer the hole, grind the blocks", 52, rect((1000, 80), (0, 190)), INK),
            node("Loading", rect((680, 120), (0, 220), anchor=(0.5, 0), pivot=(0.5, 0)),
                 {"type": "LoadingBar", "fill": "Canvas/Loading/Bar/Fill"}, children=[
                label("Label", "LOADING", 40, rect((680, 56), (0, 0), anchor=(0.5, 1), pivot=(0.5, 1)), WHITE),
                node("Bar", rect((680, 44), (0, 0), anchor=(0.5, 0), pivot=(0.5, 0)),
                     image([1, 1, 1, 0.45], "Rounded", 22, raycast=False), children=[
                    node("Fill", stretch(6), image(YELLOW, "Rounded", 16, raycast=False, fillMethod="Horizontal",
                                                   fillAmount=0)),
                ]),
            ]),
        ]),
    ]}


# ---------------------------------------------------------------------------

def outputs():
    track, canvas = track_item(), game_canvas()
    files = {"UI/TrackItem": track, "UI/GameCanvas": canvas, "Scenes/Game": game_scene(canvas, track),
             "Scenes/Splash": splash_scene()}
    for name, c in animations().items():
        files["Animations/" + name] = c
    out = {DATA / (path + ".json"): json.dumps(doc, indent=1, ensure_ascii=False) + "\n"
           for path, doc in files.items()}
    # The tracks' events, in the one-line form the other generators write too.
    for event in [event_of(t[1]) for t in TRACKS] + ["Events/" + DEVELOPER_HOLD]:
        out[DATA / (event + ".json")] = '{"type": "GameEvent"}\n'
    return out


def write_or_check(files, tool):
    """Writes `files` (path: text), or with --check lists those that differ; 1 when any does."""
    check = "--check" in sys.argv[1:]
    stale = []
    for path, content in files.items():
        if check:
            if not path.exists() or path.read_text(encoding="utf-8") != content:
                stale.append(path)
        else:
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(content, encoding="utf-8")
    for path in stale:
        print(f"{path.relative_to(DATA.parent)} is not what {tool} makes; run it", file=sys.stderr)
    return 1 if stale else 0


def main():
    return write_or_check(outputs(), "tools/make_ui.py")


if __name__ == "__main__":
    sys.exit(main())
