#!/usr/bin/env python3
"""Writes the developer panel's user interface data from the description below.

    tools/make_devtools_ui.py            write it under data/
    tools/make_devtools_ui.py --check    exit 1 when a written file differs from what this makes

Outputs: data/UI/EditorPanel.json, the developer panel as a template: the keypad
login page, and the home page with its tabs and four pages (levels and tuning,
camera, device, console); data/Scenes/DeveloperDemo.json, a small scene around
it (two follow cameras, obstacles that stop while the panel pauses the game)
that its tour plays through. The game canvas (tools/make_ui.py) holds one instance
of it; canvas units and look are the same (1080 x 1920, bottom-left origin).
The camera page has one choice button per entry of CAMERAS, each naming the
virtual camera's object by its path from a scene root, or below the root of the
level it lives in (the game's cameras are inside the level instance).
"""
import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import make_ui as ui  # noqa: E402  (the shared widget helpers and colours)
from make_ui import BLUE, GREEN, GREY, INK, ORANGE, RED, WHITE, button, image, label, node, rect, stretch  # noqa: E402

DATA = ui.DATA

# The camera page's choices: caption, path of the virtual camera's object.
CAMERAS = [("FOLLOW", "Cameras/Follow"), ("TOP VIEW", "Cameras/Top")]

KEY = (220, 150)
KEY_GAP = 28
PALE = [0.93, 0.94, 0.96, 1]
FAINT = [0.45, 0.48, 0.55, 1]

WINDOW_TOP = -40  # offset of a window's title from its top edge


def call(target, method, argument=None):
    c = {"target": target, "method": method}
    if argument is not None:
        c["argument"] = argument
    return c


def tap(name, rt, colour, caption, size, *calls, caption_colour=WHITE, shape="Rounded", radius=None):
    """A button whose click makes the given calls (with their arguments)."""
    b = button(name, rt, colour, caption, size, ".", "", radius=radius, shape=shape, caption_colour=caption_colour)
    b["components"][-1]["onClick"] = list(calls)
    return b


def title_bar(caption):
    return [
        label("Title", caption, 64, rect((700, 100), (0, WINDOW_TOP), anchor=(0.5, 1), pivot=(0.5, 1))),
        tap("Close", rect((104, 104), (-28, -28), anchor=(1, 1), pivot=(1, 1)), RED, "\u2715", 52,
            call(".", "EditorPanel.CloseButtonTapped"), shape="Circle"),
    ]


# ---------------------------------------------------------------------------
# The keypad

def login_page():
    keys = [str(d) for d in range(1, 10)] + ["DEL", "0", "OK"]
    pad = []
    for i, k in enumerate(keys):
        row, col = divmod(i, 3)
        pos = ((col - 1) * (KEY[0] + KEY_GAP), -row * (KEY[1] + KEY_GAP))
        rt = rect(KEY, pos, anchor=(0.5, 1), pivot=(0.5, 1))
        if k == "DEL":
            pad.append(tap("Delete", rt, ORANGE, "DEL", 56, call("Login", "EditorLogin.OnRemoveButton")))
        elif k == "OK":
            pad.append(tap("Okay", rt, GREEN, "OK", 60, call("Login", "EditorLogin.OnOkayButton")))
        else:
            pad.append(tap("Key" + k, rt, PALE, k, 72, call("Login", "EditorLogin.OnPressedKey", k),
                           caption_colour=INK))
    pad_h = 4 * KEY[1] + 3 * KEY_GAP
    return node("Login", stretch(), {"type": "EditorLogin", "virtualPassword": "Login/Window/Entry/Stars",
                                     "wrongEffect": "Login/Window/Wrong"}, children=[
        node("Window", rect((880, 1200)), image(WHITE, "Rounded", 56), children=title_bar("DEVELOPER") + [
            label("Hint", "enter the developer password", 38,
                  rect((760, 60), (0, -150), anchor=(0.5, 1), pivot=(0.5, 1)), FAINT),
            node("Entry", rect((740, 150), (0, -230), anchor=(0.5, 1), pivot=(0.5, 1)), image(PALE, "Rounded", 30),
                 children=[label("Stars", "", 96, stretch(), INK)]),
            node("Wrong", rect((740, 150), (0, -230), anchor=(0.5, 1), pivot=(0.5, 1)),
                 image([0.9, 0.33, 0.3, 0.92], "Rounded", 30, raycast=False),
                 children=[label("Text", "WRONG PASSWORD", 54, stretch(), WHITE)], active=False),
            node("Keys", rect((3 * KEY[0] + 2 * KEY_GAP, pad_h), (0, 60), anchor=(0.5, 0), pivot=(0.5, 0)),
                 children=pad),
        ]),
    ])


# ---------------------------------------------------------------------------
# The home page

PAGE = (920, 960)  # the page area under the tabs
TABS = ["LEVELS", "CAMERA", "DEVICE", "CONSOLE"]


def section(name, caption, y):
    return label(name, caption, 40, rect((PAGE[0] - 80, 60), (40, y), anchor=(0, 1), pivot=(0, 1)), FAINT,
                 align="Left")


def stepper(path, y):
    """A stepper row (minus, value, plus) at `path`, its top `y` below the page's."""
    return node("Stepper", rect((PAGE[0] - 80, 130), (0, y), anchor=(0.5, 1), pivot=(0.5, 1)),
                {"type": "EditorInputField", "title": "STEP", "value": 1, "changeRatio": 0.5,
                 "minValue": 0, "maxValue": 5, "titleTxtMesh": path + "/Title", "valueTxtMesh": path + "/Value/Text"},
                children=[
        label("Title", "", 44, rect((300, 130), anchor=(0, 0.5), pivot=(0, 0.5)), INK, align="Left"),
        tap("Minus", rect((120, 120), (-300, 0), anchor=(1, 0.5), pivot=(1, 0.5)), BLUE, "\u2212", 64,
            call(path, "EditorInputField.OnDecreaseButtonTapped0"), shape="Circle"),
        node("Value", rect((140, 110), (-140, 0), anchor=(1, 0.5), pivot=(1, 0.5)), image(PALE, "Rounded", 20),
             children=[label("Text", "", 48, stretch(), INK)]),
        tap("Plus", rect((120, 120), (0, 0), anchor=(1, 0.5), pivot=(1, 0.5)), BLUE, "+", 64,
            call(path, "EditorInputField.OnIncreaseButtonTapped0"), shape="Circle"),
    ])


def range_field(path, y):
    """A slider with its text field and reset button at `path`."""
    return node("Range", rect((PAGE[0] - 80, 230), (0, y), anchor=(0.5, 1), pivot=(0.5, 1)),
                {"type": "RangeInputField", "title": "RANGE", "initialValue": 0.5, "sliderMinValue": 0,
                 "sliderMaxValue": 1, "titleText": path + "/Title", "slider": path + "/Slider",
                 "inputField": path + "/Field", "resetButton": path + "/Reset"}, children=[
        label("Title", "RANGE", 44, rect((300, 80), anchor=(0, 1), pivot=(0, 1)), INK, align="Left"),
        node("Field", rect((220, 90), (-210, 0), anchor=(1, 1), pivot=(1, 1)), image(PALE, "Rounded", 20),
             {"type": "InputField", "contentType": "DecimalNumber", "textComponent": path + "/Field/Text",
              "onEndEdit": [call(path, "RangeInputField.OnInputFieldChanged")]},
             children=[label("Text", "", 44, stretch(16), INK)]),
        tap("Reset", rect((190, 90), (0, 0), anchor=(1, 1), pivot=(1, 1)), GREY, "RESET", 40,
            call(path, "RangeInputField.OnResetButtonClick")),
        node("Slider", rect((0, 50), (0, 30), anchor=(0, 0), anchor_max=(1, 0), pivot=(0.5, 0)),
             {"type": "Slider", "fillRect": path + "/Slider/Fill", "handleRect": path + "/Slider/Handle",
              "onValueChanged": [call(path, "RangeInputField.OnSliderChanged")]}, children=[
            node("Track", rect((0, 16), anchor=(0, 0.5), anchor_max=(1, 0.5)),
                 image([0.86, 0.88, 0.92, 1], "Rounded", 8, raycast=False)),
            # The slider stretches these two over its height: their sizes are what they add to it.
            node("Fill", rect((0, 16 - 50), anchor=(0, 0), anchor_max=(1, 1)), image(BLUE, "Rounded", 8, raycast=False)),
            node("Handle", rect((56, 56 - 50)), image(BLUE, "Circle")),
        ]),
    ])


def levels_page():
    p = "Home/Window/Pages/Levels"
    return node("Levels", stretch(), {"type": "EditorGameSettings", "levelsDropdown": p + "/Choice"}, children=[
        section("LevelsCaption", "LEVEL", -20),
        node("Choice", rect((560, 120), (40, -90), anchor=(0, 1), pivot=(0, 1)), image(PALE, "Rounded", 24),
             {"type": "Dropdown", "captionText": p + "/Choice/Caption", "itemHeight": 100}, children=[
            label("Caption", "", 48, rect((-60, 0), (-20, 0), anchor=(0, 0), anchor_max=(1, 1)), INK, align="Left"),
            label("Arrow", "\u2193", 44, rect((60, 120), (-10, 0), anchor=(1, 0.5), pivot=(1, 0.5)), INK),
        ]),
        tap("Load", rect((260, 120), (-40, -90), anchor=(1, 1), pivot=(1, 1)), GREEN, "LOAD", 52,
            call(".", "EditorPanel.LoadLevelButtonTapped")),
        section("TuningCaption", "TUNING (kept on this page only)", -280),
        stepper(p + "/Stepper", -350),
        range_field(p + "/Range", -510),
    ])


def camera_page():
    p = "Home/Window/Pages/Camera"
    axes = []
    for i, axis in enumerate("XYZ"):
        row = p + "/" + axis
        axes.append(node(axis, rect((PAGE[0] - 80, 130), (0, -390 - 160 * i), anchor=(0.5, 1), pivot=(0.5, 1)),
                         children=[
            label("Axis", axis, 56, rect((100, 130), anchor=(0, 0.5), pivot=(0, 0.5)), INK, align="Left"),
            tap("Minus", rect((120, 120), (-380, 0), anchor=(1, 0.5), pivot=(1, 0.5)), BLUE, "\u2212", 64,
                call(p, "CameraSettings.OnOffsetDecrease", i), shape="Circle"),
            node("Value", rect((220, 110), (-140, 0), anchor=(1, 0.5), pivot=(1, 0.5)), image(PALE, "Rounded", 20),
                 children=[label("Text", "", 48, stretch(), INK)]),
            tap("Plus", rect((120, 120), (0, 0), anchor=(1, 0.5), pivot=(1, 0.5)), BLUE, "+", 64,
                call(p, "CameraSettings.OnOffsetIncrease", i), shape="Circle"),
        ]))
    width = (PAGE[0] - 80 - 30 * (len(CAMERAS) - 1)) / len(CAMERAS)
    choices = [tap("Choose" + str(i), rect((width, 110), (40 + i * (width + 30), -90), anchor=(0, 1), pivot=(0, 1)),
                   BLUE, caption, 44, call(p, "CameraSettings.SetVirtualCamera", target))
               for i, (caption, target) in enumerate(CAMERAS)]
    return node("Camera", stretch(), {
        "type": "CameraSettings", "rateOfChange": 0.5, "smootherSpeed": 4, "activeCameraText": p + "/Active",
        "offsets": [{"offsetName": a, "text": p + "/" + a + "/Value/Text"} for a in "XYZ"]}, children=[
        section("ChooseCaption", "CAMERA", -20), *choices,
        label("Active", "no camera chosen", 44, rect((PAGE[0] - 80, 70), (40, -220), anchor=(0, 1), pivot=(0, 1)),
              INK, align="Left"),
        section("OffsetCaption", "FOLLOW OFFSET", -320), *axes,
    ], active=False)


def device_page():
    p = "Home/Window/Pages/Device"
    rows = [("Model", "MODEL", "deviceModelText"), ("Type", "TYPE", "deviceTypeText"),
            ("Name", "NAME", "deviceNameText"), ("Memory", "GRAPHICS MEMORY (MB)", "graphicsMemorySizeText"),
            ("Scene", "SCENE", "currentSceneText"), ("Fps", "FRAMES PER SECOND", "fpsText")]
    children, fields = [], {}
    for i, (name, caption, field) in enumerate(rows):
        y = -20 - 150 * i
        children.append(section(name + "Caption", caption, y))
        children.append(label(name, "", 50, rect((PAGE[0] - 80, 70), (40, y - 56), anchor=(0, 1), pivot=(0, 1)), INK,
                              align="Left"))
        fields[field] = p + "/" + name
    return node("Device", stretch(), dict({"type": "EditorProfiler"}, **fields), children=children, active=False)


def console_page():
    return node("Console", stretch(), {"type": "DebugWindow"}, children=[
        label("Text", "The log window is open below.", 44,
              rect((PAGE[0] - 80, 70), (40, -20), anchor=(0, 1), pivot=(0, 1)), INK, align="Left"),
        label("Hint", "It stays open until its own \u2715 closes it.", 40,
              rect((PAGE[0] - 80, 70), (40, -100), anchor=(0, 1), pivot=(0, 1)), FAINT, align="Left"),
    ], active=False)


def home_page():
    tab_w = (PAGE[0] - 30 * (len(TABS) - 1)) / len(TABS)
    tabs = [tap("Tab" + str(i), rect((tab_w, 100), (i * (tab_w + 30), 0), anchor=(0, 0.5), pivot=(0, 0.5)), GREY,
                caption, 36, call("Home", "EditorHome.OnPageChange", i)) for i, caption in enumerate(TABS)]
    pages = ["Levels", "Camera", "Device", "Console"]
    built = [levels_page(), camera_page(), device_page(), console_page()]
    # Each page carries its own tab in the chosen colour over the grey one, so
    # the tab of the page shown stands out; it lets presses through to the tab.
    for i, page in enumerate(built):
        page["children"].insert(0, node("Chosen", rect((tab_w, 100), (i * (tab_w + 30), 110), anchor=(0, 1),
                                                       pivot=(0, 0.5)),
                                        image(BLUE, "Rounded", 50, raycast=False),
                                        children=[label("Caption", TABS[i], 36, stretch(), WHITE)]))
    return node("Home", stretch(), {"type": "EditorHome",
                                    "views": [{"viewName": v, "view": "Home/Window/Pages/" + v} for v in pages]},
                children=[
        node("Window", rect((1000, PAGE[1] + 360)), image(WHITE, "Rounded", 56), children=title_bar("DEVELOPER") + [
            node("Tabs", rect((PAGE[0], 100), (0, -160), anchor=(0.5, 1), pivot=(0.5, 1)), children=tabs),
            node("Pages", rect(PAGE, (0, 40), anchor=(0.5, 0), pivot=(0.5, 0)),
                 children=built),
        ]),
    ], active=False)


def editor_panel():
    return {"template": node("Editor", stretch(), {
        "type": "EditorPanel", "loginPage": "Login", "homePage": "Home", "gameSettings": "Home/Window/Pages/Levels"},
        children=[node("Dim", stretch(), image([0.05, 0.07, 0.12, 0.7])), login_page(), home_page()],
        active=False)}


# ---------------------------------------------------------------------------
# The demo scene

def shape(name, primitive, colour, position=(0, 0, 0), scale=1, rotation=None, children=()):
    n = {"name": name, "position": list(position), "scale": scale if isinstance(scale, (int, float)) else list(scale),
         "components": [{"type": "MeshRenderer", "primitive": primitive, "colour": colour}]}
    if rotation:
        n["rotation"] = list(rotation)
    if children:
        n["children"] = list(children)
    return n


def developer_demo():
    bar = lambda name, pos, colour: shape(name, "Cube", colour, pos, (3, 0.6, 0.6))
    return {"scene": [
        {"name": "Main Camera", "tag": "MainCamera", "position": [0, 8, -10], "rotation": [35, 0, 0],
         "components": [{"type": "Camera", "fieldOfView": 60, "background": [0.55, 0.75, 0.92, 1]},
                        {"type": "CameraBrain", "blendSeconds": 0.6}]},
        {"name": "Sun", "rotation": [50, 30, 0], "components": [
            {"type": "DirectionalLight", "colour": [1, 0.96, 0.88, 1], "intensity": 0.8,
             "ambient": [0.38, 0.4, 0.46, 1]}]},
        shape("Ground", "Plane", [0.42, 0.62, 0.38, 1], scale=(2, 1, 2)),
        shape("Player", "Cube", [0.96, 0.58, 0.16, 1], (0, 0.5, 0)),
        {"name": "Spinner", "position": [-4, 0.5, 3], "components": [
            {"component": "Obstacle", "type": "Rotating", "speed": 1.5, "easeType": "Linear", "model": "Spinner/Bar",
             "rotating": {"angles": "Y"}}], "children": [bar("Bar", (0, 0, 0), [0.93, 0.36, 0.3, 1])]},
        {"name": "Mover", "position": [4, 0.5, 3], "components": [
            {"component": "Obstacle", "type": "Moving", "speed": 1.2, "easeType": "InOutSine", "model": "Mover/Block",
             "moving": {"waypoints": [[0, 0, -3], [0, 0, 3]]}}],
         "children": [shape("Block", "Cube", [0.3, 0.56, 0.9, 1])]},
        {"name": "Cameras", "children": [
            {"name": "Follow", "components": [
                {"type": "VirtualCamera", "priority": 10, "follow": "Player", "lookAt": "Player"},
                {"type": "FollowOffsetBody", "followOffset": [0, 6, -8]}]},
            {"name": "Top", "components": [
                {"type": "VirtualCamera", "priority": 5, "follow": "Player", "lookAt": "Player"},
                {"type": "FollowOffsetBody", "followOffset": [0, 16, -2]}]},
        ]},
        {"name": "GameManager", "components": [{"type": "GameManager"}]},
        {"name": "MenuManager", "components": [{"type": "MenuManager", "editorPanel": "Canvas/Editor"}]},
        {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
        {"name": "Canvas", "layer": "UI", "components": [{"type": "Canvas", "sortOrder": 0}],
         "children": [{"instance": "UI/EditorPanel", "name": "Editor"}]},
        {"name": "Tour", "components": [{"type": "DeveloperTour"}]},
    ]}


def outputs():
    files = {"UI/EditorPanel": editor_panel(), "Scenes/DeveloperDemo": developer_demo()}
    return {DATA / (path + ".json"): json.dumps(doc, indent=1, ensure_ascii=False) + "\n"
            for path, doc in files.items()}


def main():
    return ui.write_or_check(outputs(), "tools/make_devtools_ui.py")


if __name__ == "__main__":
    sys.exit(main())
